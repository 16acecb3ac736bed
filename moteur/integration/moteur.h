// The engine as the application sees it from its entry point: the folders the host gave, the
// platform services, and where to mount the application's root.
#pragma once

#include "moteur/elements/element.h"
#include "moteur/execution/garde.h"
#include "moteur/integration/embarquement.h"
#include "moteur/plateforme/services.h"

#include <QLibrary>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace moteur {

class Fenetre;

class Moteur {
public:
    // Throws std::runtime_error (French text) when the library or its entry point is missing.
    explicit Moteur(const moteur_projet& projet);
    ~Moteur();
    Moteur(const Moteur&) = delete;
    Moteur& operator=(const Moteur&) = delete;

    // The engine behind the handle the entry point receives.
    static Moteur& depuis(moteur_moteur* poignee) { return *reinterpret_cast<Moteur*>(poignee); }
    moteur_moteur* poignee() { return reinterpret_cast<moteur_moteur*>(this); }

    const QString& dossierAssets() const { return m_assets; }
    // Empty when the host gave no text data file or it does not exist.
    const QString& donneesTexte() const { return m_donneesTexte; }
    const std::vector<std::string>& arguments() const { return m_arguments; }
    // The path of the application library, as loaded.
    QString bibliothequeAppli() const { return m_bibliotheque.fileName(); }
    // Full screen acts on every view of this engine (and does nothing once it is released).
    ServicesPlateforme& services() { return m_services; }

    // Called by the application's entry point: the root shown in every view; `etat` (the
    // application's state container and services) is kept until the engine is released, after
    // the views.
    void executer(PtrElement racine, std::shared_ptr<void> etat = {});
    const PtrElement& racine() const { return m_racine; }

    // The first call runs the entry point.
    Fenetre& creerVue(int largeur, int hauteur);
    void libererVue(Fenetre* fenetre);
    void surImageSuivante(std::function<void()> rappel);
    void rechargerPolicesSysteme();

    struct Registraire {
        Moteur* moteur;
        std::string nom;
    };
    Registraire* registraire(std::string_view nom);

private:
    void imageProduite();
    QString m_assets, m_donneesTexte;
    std::vector<std::string> m_arguments;
    QLibrary m_bibliotheque;
    moteur_point_entree m_entree = nullptr;
    bool m_entreeAppelee = false;
    ServicesPlateforme m_services;
    PtrElement m_racine;
    std::shared_ptr<void> m_etat;
    std::vector<std::unique_ptr<Fenetre>> m_vues;
    std::vector<std::function<void()>> m_rappelsImage;
    std::vector<std::unique_ptr<Registraire>> m_registraires;
    Vie m_vie;              // for the services that act on the views (full screen)
    std::jthread m_polices; // reads the system's font configuration until the first frame
};

} // namespace moteur
