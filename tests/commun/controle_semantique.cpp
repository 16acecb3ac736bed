#include "controle_semantique.h"

#include "parcours.h"

#include "moteur/elements/noeud.h"
#include "moteur/elements/semantique.h"
#include "moteur/essai/testeur.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/saisie/editable.h"

#include <cmath>
#include <map>
#include <set>

using namespace moteur;

namespace {

bool estControle(const InfosSemantiques& s) {
    switch (s.role) {
    case RoleSemantique::bouton:
    case RoleSemantique::caseACocher:
    case RoleSemantique::onglet:
    case RoleSemantique::champTexte:
        return true;
    default:
        return false;
    }
}

bool reagitAuTap(const Noeud& n) {
    const auto* d = dynamic_cast<const DetecteurGestes*>(&n.element());
    return d && d->surTape;
}

bool visible(const Testeur& t, const Noeud& n) {
    const Rect r = t.rectDe(&n);
    return r.largeur > 0 && r.hauteur > 0;
}

void parcourirSous(const Noeud& n, const std::function<bool(const Noeud&)>& f) {
    n.visiterEnfants([&](Noeud& e) {
        if (f(e)) parcourirSous(e, f);
    });
}

// How a fault names an element: its key, else the first text shown at or under it, else the first
// key under it.
std::string designation(const Noeud& n) {
    if (!n.element().cle().vide()) return "[" + n.element().cle().texte() + "]";
    if (auto a = n.element().texteAffiche(); a && !a->empty()) return "« " + *a + " »";
    std::string texte, cle;
    parcourirSous(n, [&](const Noeud& e) {
        if (auto a = e.element().texteAffiche(); a && !a->empty()) texte = *a;
        if (cle.empty() && !e.element().cle().vide()) cle = e.element().cle().texte();
        return texte.empty();
    });
    if (!texte.empty()) return "« " + texte + " »";
    return cle.empty() ? "(sans texte)" : "[" + cle + "]";
}

// Where a target without text or key lies, to find it on the picture.
std::string lieu(const Rect& r) {
    auto n = [](double v) { return std::to_string(int(std::lround(v))); };
    return " à (" + n(r.x) + ", " + n(r.y) + ") " + n(r.largeur) + " × " + n(r.hauteur);
}

// The entry a screen reader gives for `n`: the one that covers it, or the control hiding it.
EntreeSemantique* entreeExposee(const Noeud& n) {
    EntreeSemantique* e = n.semantiqueEnglobante();
    while (e && e->exclue())
        e = e->parent();
    return e;
}

// Whether a tap on the control does something: its press action, or a live tap target at or under it.
bool agit(const EntreeSemantique& e) {
    if (e.infos().surAppui || reagitAuTap(e.noeud())) return true;
    bool trouve = false;
    parcourirSous(e.noeud(), [&](const Noeud& n) {
        if (trouve) return false;
        if (reagitAuTap(n)) trouve = true;
        return !trouve;
    });
    return trouve;
}

// The row, column or stack the control is one item of: the nearest node above it that holds more than
// one child, and never above the entry that holds the control.
const Noeud* rangeeDe(const EntreeSemantique& e) {
    const Noeud* borne = e.parent() ? &e.parent()->noeud() : nullptr;
    for (const Noeud* p = e.noeud().parent(); p; p = p->parent()) {
        int enfants = 0;
        p->visiterEnfants([&](Noeud&) { ++enfants; });
        if (enfants > 1 || p == borne) return p;
    }
    return nullptr;
}

const char* nomRole(RoleSemantique r) {
    switch (r) {
    case RoleSemantique::bouton:
        return "bouton";
    case RoleSemantique::caseACocher:
        return "case";
    case RoleSemantique::onglet:
        return "onglet";
    case RoleSemantique::champTexte:
        return "champ";
    default:
        return "élément";
    }
}

} // namespace

namespace essai {

std::vector<std::string> fautesSemantiques(Testeur& t) {
    std::vector<std::string> fautes;

    // Every tap target on screen is a control, or the box of a field it focuses (a detector that only
    // listens to the pointer going down or up is no control). A live region that a tap closes (a toast)
    // is read out as it shows, and assistive tools close it by its press action.
    for (const Cible& c : cibles(t)) {
        if (c.genre != Cible::Genre::tape || !reagitAuTap(*c.noeud)) continue;
        const EntreeSemantique* e = entreeExposee(*c.noeud);
        if (e && estControle(e->infos())) continue;
        if (e && e->infos().regionVivante && e->infos().surAppui) continue;
        bool champ = false;
        parcourirSous(*c.noeud, [&](const Noeud& s) {
            if (const EntreeSemantique* es = s.entreeSemantique();
                es && es->infos().role == RoleSemantique::champTexte)
                champ = true;
            return !champ;
        });
        if (champ) continue;
        const std::string qui = designation(*c.noeud);
        fautes.push_back("cible sans rôle : " + qui + (qui == "(sans texte)" ? lieu(c.rect) : ""));
    }

    // Every control has a name, and one said enabled acts. (A disabled one may keep a tap handler that
    // does nothing while it is disabled, as the PIN pad's keys while a code is checked: what a handler
    // would do cannot be told from the tree.)
    std::map<const Noeud*, std::vector<const EntreeSemantique*>> parRangee;
    for (const EntreeSemantique* e : t.semantique().toutes()) {
        const InfosSemantiques& s = e->infos();
        if (!estControle(s) || !visible(t, e->noeud())) continue;
        parRangee[rangeeDe(*e)].push_back(e);
        const std::string qui = std::string(nomRole(s.role)) + " " + designation(e->noeud());
        if (e->nom().empty()) fautes.push_back(qui + " sans nom");
        if (s.role == RoleSemantique::champTexte) continue;
        const bool action = agit(*e);
        if (s.actif && !action) fautes.push_back(qui + " dit actif mais ne fait rien");
    }
    // Among the controls side by side in one row or column (a set of tabs, pills, choice tiles), a
    // selected or checked state told by one is told by each. Controls further apart are no set: an
    // action button beside a row of tabs tells no choice.
    for (const auto& [rangee, controles] : parRangee) {
        std::map<RoleSemantique, std::pair<int, int>> selection,
            coche; // role: how many tell it, how many in all
        for (const EntreeSemantique* e : controles) {
            auto& [s, ns] = selection[e->infos().role];
            s += e->infos().selectionne.has_value();
            ++ns;
            auto& [c, nc] = coche[e->infos().role];
            c += e->infos().coche.has_value();
            ++nc;
        }
        for (const EntreeSemantique* e : controles) {
            const auto [s, ns] = selection[e->infos().role];
            const auto [c, nc] = coche[e->infos().role];
            const std::string qui = std::string(nomRole(e->infos().role)) + " " + designation(e->noeud());
            if (s > 0 && s < ns && !e->infos().selectionne)
                fautes.push_back(qui + " ne dit pas s’il est choisi");
            if (c > 0 && c < nc && !e->infos().coche) fautes.push_back(qui + " ne dit pas s’il est coché");
        }
    }

    // A secret being typed is never read out, whole or in part of a name or a value.
    std::set<std::string> secrets;
    for (const Noeud* n : t.tousParType<TexteEditable>())
        if (const auto* ed = dynamic_cast<const TexteEditable*>(&n->element());
            ed && ed->masque && ed->controleur)
            if (std::string s = ed->controleur->texte(); !s.empty()) secrets.insert(std::move(s));
    for (const EntreeSemantique* e : t.semantique().toutes())
        for (const std::string& s : secrets)
            if (e->nom().find(s) != std::string::npos || e->valeur().find(s) != std::string::npos)
                fautes.push_back("un code saisi se lit dans " + designation(e->noeud()));
    return fautes;
}

void inscrireControleSemantique() {
    ajouterControle("semantique", [](PointGalerie& p) {
        for (const std::string& f : fautesSemantiques(p.t))
            ADD_FAILURE() << f;
    });
}

} // namespace essai
