// The owner kit's day and date pickers and their fields. Days travel as "YYYY-MM-DD" (the empty
// text stands for today where the day picker is used) and are shown as "DD/MM/YYYY"; "today" is
// always the Benin day (see noyau/jours.h).
#pragma once

#include "noyau/jours.h"

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace patron {

using jours::isoDuJour;
using jours::jourCourt;

// Today and the 13 days before it in a sheet "Quelle journée ?": the empty text for today, the
// ISO day for another, nothing when closed without a choice.
QCoro::Task<std::optional<std::string>> choisirJour(moteur::Contexte& ctx, std::string valeur);

// A month calendar in a sheet (days after `max` cannot be chosen): the ISO day tapped, or nothing.
// The title defaults to "Quel jour ?" (overloads: see `ouvrirFeuille`).
QCoro::Task<std::optional<std::string>> choisirDate(moteur::Contexte& ctx, std::string valeur,
                                                    std::optional<std::string> max, std::string titre);
QCoro::Task<std::optional<std::string>> choisirDate(moteur::Contexte& ctx, std::string valeur,
                                                    std::optional<std::string> max);
QCoro::Task<std::optional<std::string>> choisirDate(moteur::Contexte& ctx, std::string valeur);

// The compact day field: "jj/mm/aaaa" parts and a small calendar; `libelle` is not shown.
class ChampJour : public moteur::ElementSansEtat {
public:
    ChampJour(std::string valeur, std::string libelle, std::function<void()> onTap,
              std::optional<double> largeur = {}, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), valeur(std::move(valeur)), libelle(std::move(libelle)),
          onTap(std::move(onTap)), largeur(largeur) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    // What a value that is not a day shows.
    static const std::array<std::string, 3> vide;
    // The day's three parts, or `vide`.
    static std::array<std::string, 3> parties(const std::string& valeur);
    std::string valeur;
    std::string libelle;
    std::function<void()> onTap;
    std::optional<double> largeur;
};

// The labelled date field, 174 px wide unless `etire`.
class ChampDate : public moteur::ElementSansEtat {
public:
    ChampDate(std::string libelle, std::string valeur, std::function<void()> onTap, bool etire = false,
              moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), libelle(std::move(libelle)), valeur(std::move(valeur)),
          onTap(std::move(onTap)), etire(etire) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string libelle;
    std::string valeur;
    std::function<void()> onTap;
    bool etire;
};

// The month calendar of `choisirDate`: its only state is the month on show.
class Calendrier2 : public moteur::ElementAvecEtat {
public:
    Calendrier2(std::string valeur, std::optional<std::string> max, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), valeur(std::move(valeur)), max(std::move(max)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string valeur;
    std::optional<std::string> max;
};

} // namespace patron
