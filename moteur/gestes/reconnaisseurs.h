// Gesture recognisers: tap (down, up, cancel) and drags (immediate in any direction, or along one
// axis once the pointer travelled past the slop). Each callback runs behind the engine's error hook.
#pragma once

#include "moteur/gestes/arene.h"
#include "moteur/gestes/evenement.h"

#include <functional>

namespace moteur {

class GestionnaireGestes;
class RenduBoite;

class Reconnaisseur : public MembreArene {
public:
    ~Reconnaisseur() override;
    // A pointer went down on `cible` (the listener box that holds this recogniser).
    virtual void ajouterPointeur(const EvenementPointeur& e, GestionnaireGestes& g, RenduBoite* cible) = 0;
    virtual void gererEvenement(const EvenementPointeur& e) = 0;

protected:
    void rejoindre(const EvenementPointeur& e, GestionnaireGestes& g);
    void resoudre(bool accepte);
    GestionnaireGestes* m_gestionnaire = nullptr;
    int m_pointeur = -1;
    bool m_suivi = false;
};

class ReconnaisseurTape : public Reconnaisseur {
public:
    std::function<void(Decalage local)> surBas;
    std::function<void(Decalage local)> surHaut;
    std::function<void()> surTape;
    std::function<void()> surAnnulation;

    void ajouterPointeur(const EvenementPointeur& e, GestionnaireGestes& g, RenduBoite* cible) override;
    void gererEvenement(const EvenementPointeur& e) override;
    void accepterGeste(int p) override;
    void rejeterGeste(int p) override;

private:
    void finir();
    RenduBoite* m_cible = nullptr;
    Decalage m_depart, m_fin;
    bool m_gagne = false, m_haut = false;
};

enum class AxeGlissement { libre, vertical, horizontal };

class ReconnaisseurGlissement : public Reconnaisseur {
public:
    explicit ReconnaisseurGlissement(AxeGlissement axe) : m_axe(axe) {}
    std::function<void(Decalage global)> surDebut;
    // The movement since the last update (only along the axis for an axis drag) and the position.
    std::function<void(Decalage delta, Decalage global)> surMiseAJour;
    std::function<void()> surFin;
    std::function<void()> surAnnulation;

    void ajouterPointeur(const EvenementPointeur& e, GestionnaireGestes& g, RenduBoite* cible) override;
    void gererEvenement(const EvenementPointeur& e) override;
    void accepterGeste(int p) override;
    void rejeterGeste(int p) override;

private:
    Decalage surAxe(Decalage d) const;
    void finir();
    AxeGlissement m_axe;
    Decalage m_depart, m_derniere, m_enAttente;
    bool m_gagne = false;
};

} // namespace moteur
