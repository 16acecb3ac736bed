// What the tabs of the purchasing page share: the pieces taken from the offers page, a product's
// name with its unit, the text controllers of a form's rows and the digit box of a row. Private to
// this folder.
#pragma once

#include "noyau/json.h"
#include "patron/kit/elements.h"
#include "patron/offres/page_offres.h"

#include "moteur/elements/composants.h"
#include "moteur/saisie/controleur.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace achats {

using offres::Choix;
using offres::gris;
using offres::nombre;
using offres::Options;
using offres::principal;
using offres::titreChamp;
using patron::espace;
using patron::pile;

// "Flag 65 cl (bouteille)", "unité" when the unit is missing.
std::string nomProduit(const Json& produit);

// A text controller per key, made the first time the key is asked and kept in insertion order.
class Controleurs {
public:
    moteur::ControleurTexte& operator[](const std::string& cle) {
        auto it = m_parCle.find(cle);
        if (it == m_parCle.end()) {
            m_ordre.push_back(cle);
            it = m_parCle.emplace(cle, std::make_unique<moteur::ControleurTexte>()).first;
        }
        return *it->second;
    }
    const std::vector<std::string>& ordre() const { return m_ordre; }
    bool contient(const std::string& cle) const { return m_parCle.count(cle) != 0; }

private:
    std::map<std::string, std::unique_ptr<moteur::ControleurTexte>> m_parCle;
    std::vector<std::string> m_ordre;
};

// `libelle`: what a screen reader says of the box (its hint alone says nothing).
moteur::PtrElement boite(moteur::ControleurTexte& c, const std::string& indication, double largeur,
                         moteur::Cle cle, std::string libelle);

} // namespace achats
