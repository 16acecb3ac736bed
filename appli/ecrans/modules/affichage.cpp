/*
 * Drawing helpers shared by the staff module screens; lireListe turns a watched JSON read into
 * either a list or the text to show instead.
 */
#include "ecrans/modules/affichage.h"

#include "etat/lectures.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/navigation/portee_etat.h"
#include "noyau/textes.h"

using namespace moteur;

namespace modules {

ListeLue lireListe(Surveillant& s, const std::string& chemin) {
    const ValeurAsync<Json>& lecture = s.surveiller(lectureProvider(chemin));
    ListeLue lue;
    try {
        // Returns as soon as a list is available, even while a new read is pending.
        lue.liste = LectureJson::liste(lecture);
        if (lue.liste) return lue;
    } catch (const std::exception&) {
        // A value that LectureJson::liste rejects counts as a failure with the generic connection
        // message.
        lue.echec = true;
        lue.attente = textes::connexionImpossible;
        return lue;
    }
    if (lecture.estErreur()) {
        lue.echec = true;
        // Uses the read's own error message when it has one, else the connection message.
        lue.attente = LectureJson::messageErreur(lecture).value_or(textes::connexionImpossible);
    } else {
        // No list and no error means the first read is still running.
        lue.attente = "Chargement…";
    }
    return lue;
}

PtrElement gris(std::string t, Cle cle) {
    return texte(std::move(t), {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}, std::move(cle));
}

PtrElement gras(std::string t, Cle cle) {
    return texte(std::move(t), {.style = jetons::texte(jetons::t16, {.graisse = 800})}, std::move(cle));
}

PtrElement enRouge(std::string t, Cle cle) {
    return texte(std::move(t), {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::rougeFonce, .graisse = 600})},
                 std::move(cle));
}

PtrElement carte(PtrElement enfant, Couleur bordure, Cle cle) {
    DecorationBoite d;
    d.couleur = Couleurs::blanc.rgba();
    d.bordure = Bordure::toutes(bordure, 2);
    d.rayons = Rayons::tous(16);
    return boite({.remplissage = Marges::symetriques(14, 12), .decoration = d, .enfant = std::move(enfant)},
                 std::move(cle));
}

PtrElement rangeeBoutons(Enfants boutons) {
    return cree<RangeeRepliee>(8, std::move(boutons));
}

// Same joining rule as the printer summary: e.g. {"A", "", "B"} gives "A · B", and all-empty parts
// give "".
std::string joindre(const std::vector<std::string>& parties) {
    std::string t;
    for (const std::string& p : parties) {
        if (p.empty()) continue;
        if (!t.empty()) t += " · ";
        t += p;
    }
    return t;
}

} // namespace modules
