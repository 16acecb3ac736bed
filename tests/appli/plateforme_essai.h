// The engine's test doubles of the platform services, under a temporary folder, given to the
// application's provider while this object lives.
#pragma once

#include "etat/plateforme.h"

#include "moteur/plateforme/selecteur_factice.h"

#include <QTemporaryDir>

namespace essai_appli {

// Members are built in declaration order, so dossier exists before dossiers takes its path. Every
// double is held by a shared pointer, so tests can inspect what the platform code received.
struct PlateformeFactice {
    QTemporaryDir dossier;
    std::shared_ptr<moteur::RetourHaptiqueFactice> haptique =
        std::make_shared<moteur::RetourHaptiqueFactice>();
    std::shared_ptr<moteur::OuvreurLiensFactice> liens = std::make_shared<moteur::OuvreurLiensFactice>();
    std::shared_ptr<moteur::PartageFactice> partage = std::make_shared<moteur::PartageFactice>();
    std::shared_ptr<moteur::SelecteurFactice> selecteur = std::make_shared<moteur::SelecteurFactice>();
    std::shared_ptr<moteur::PleinEcranFactice> pleinEcran = std::make_shared<moteur::PleinEcranFactice>();
    std::shared_ptr<moteur::DossiersFactices> dossiers =
        std::make_shared<moteur::DossiersFactices>(dossier.path());

    // The constructor installs these doubles as the platform services. The destructor installs an
    // empty set, so later code does not reach doubles that no longer exist. Copying is deleted so
    // only one object installs and clears them.
    PlateformeFactice() { poserServicesPlateforme(services()); }
    ~PlateformeFactice() { poserServicesPlateforme({}); }
    PlateformeFactice(const PlateformeFactice&) = delete;
    PlateformeFactice& operator=(const PlateformeFactice&) = delete;

    // Builds a service set that points to the same doubles this object holds.
    moteur::ServicesPlateforme services() const {
        moteur::ServicesPlateforme s;
        s.selecteur = selecteur;
        s.partage = partage;
        s.liens = liens;
        s.haptique = haptique;
        s.dossiers = dossiers;
        s.pleinEcran = pleinEcran;
        return s;
    }
};

} // namespace essai_appli
