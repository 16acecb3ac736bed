#include "parcours.h"

#include "moteur/elements/element.h"
#include "moteur/elements/noeud.h"
#include "moteur/elements/vide.h"
#include "moteur/essai/testeur.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/integration/vue.h"
#include "moteur/rendu/boites.h"
#include "moteur/rendu/rendu.h"
#include "moteur/rendu/resultat_impact.h"
#include "moteur/saisie/editable.h"

#include <QFileInfo>

#include <map>
#include <memory>

namespace essai {

namespace {

struct Galerie {
    std::string nom;
    void (*corps)();
};

std::vector<Galerie>& registreGaleries() {
    static std::vector<Galerie> v;
    return v;
}

std::vector<std::pair<std::string, std::function<void(PointGalerie&)>>>& registreControles() {
    static std::vector<std::pair<std::string, std::function<void(PointGalerie&)>>> v;
    return v;
}

std::vector<Propriete>& registreProprietes() {
    static std::vector<Propriete> v;
    return v;
}

ContexteGalerie*& contexteCourant() {
    static ContexteGalerie* c = nullptr;
    return c;
}

// Thrown at the point a property acted on, to stop the rest of the gallery's run.
struct FinDuParcours {};

// The run in progress: the gallery being run (its own test or a property's run) and, for a property,
// which of its kept points to act on.
struct Course {
    std::string galerie;
    int rang = 0;              // points met so far
    const Propriete* propriete = nullptr;
    int cible = 0;             // the kept point to act on (a property's run)
    int retenus = 0;           // kept points met so far
    bool atteinte = false;
};
Course*& courseCourante() {
    static Course* c = nullptr;
    return c;
}

void auPoint(moteur::Testeur& t, const QString& chemin) {
    Course* c = courseCourante();
    if (!c) return; // a picture saved outside a gallery's run
    PointGalerie p{t, c->galerie, QFileInfo(chemin).completeBaseName().toStdString(), c->rang++, t.vue().ratio()};
    if (!c->propriete) {
        for (auto& [nom, controle] : registreControles()) {
            SCOPED_TRACE("contrôle " + nom + " au point " + p.nom);
            controle(p);
        }
        return;
    }
    if (c->propriete->retenir && !c->propriete->retenir(p)) return;
    if (c->retenus++ != c->cible) return;
    c->atteinte = true;
    {
        SCOPED_TRACE(c->propriete->nom + " au point " + p.nom + " de " + c->galerie);
        c->propriete->agir(p);
    }
    throw FinDuParcours{};
}

// Installs the walk's observer on the harness for the life of one run. A property's run writes no
// picture: they are the gallery's own test's, and encoding them is most of what a run costs beside
// drawing.
class Observation {
public:
    explicit Observation(Course& c)
        : m_precedente(courseCourante()), m_ecrirePng(moteur::Testeur::ecrirePng()) {
        courseCourante() = &c;
        moteur::Testeur::observateurPng() = auPoint;
        moteur::Testeur::ecrirePng() = !c.propriete;
    }
    ~Observation() {
        courseCourante() = m_precedente;
        moteur::Testeur::ecrirePng() = m_ecrirePng;
        if (!m_precedente) moteur::Testeur::observateurPng() = {};
    }

private:
    Course* m_precedente;
    bool m_ecrirePng;
};

void (*corpsDe(const std::string& nom))() {
    for (const Galerie& g : registreGaleries())
        if (g.nom == nom) return g.corps;
    return nullptr;
}

std::string textesSous(moteur::Noeud& n) {
    std::string s, dernier;
    std::function<void(moteur::Noeud&)> visiter = [&](moteur::Noeud& m) {
        // (A text's element and the element it builds may both show it: said once.)
        if (auto t = m.element().texteAffiche(); t && !t->empty() && *t != dernier) {
            if (!s.empty()) s += " ";
            s += *t;
            dernier = *t;
        }
        if (s.size() < 60) m.visiterEnfants(visiter);
    };
    visiter(n);
    return s;
}

} // namespace

void PointGalerie::quitter() {
    if (ContexteGalerie* c = contexteCourant(); c && c->quitter) {
        c->quitter();
        return;
    }
    t.monter(moteur::cree<moteur::Vide>());
}

bool PointGalerie::changerLieu() {
    ContexteGalerie* c = contexteCourant();
    if (!c || !c->changerLieu) return false;
    c->changerLieu();
    return true;
}

ContexteGalerie::ContexteGalerie(std::function<void()> q, std::function<void()> l)
    : quitter(std::move(q)), changerLieu(std::move(l)), m_precedent(contexteCourant()) {
    contexteCourant() = this;
}

ContexteGalerie::~ContexteGalerie() {
    contexteCourant() = m_precedent;
}

std::vector<Cible> cibles(moteur::Testeur& t) {
    using namespace moteur;
    std::vector<Cible> v;
    const Taille vue = t.vue().tailleLogique();
    for (Noeud* n : t.trouverTous([](Noeud& n) {
             if (auto* d = dynamic_cast<const DetecteurGestes*>(&n.element()))
                 return bool(d->surTape || d->surTapeHaut || d->surTapeBas);
             return dynamic_cast<const TexteEditable*>(&n.element()) != nullptr;
         })) {
        RenduBoite* r = t.renduDe(n);
        const Rect rect = t.rectDe(n);
        if (!r || rect.largeur <= 0 || rect.hauteur <= 0) continue;
        const Decalage centre = rect.centre();
        if (!vue.contient(centre)) continue;
        ResultatImpact impact;
        t.vue().rendu()->testerImpact(impact, centre);
        if (!impact.contient(r)) continue;
        const bool saisie = dynamic_cast<const TexteEditable*>(&n->element()) != nullptr;
        const Cle& cle = n->element().cle();
        v.push_back({saisie ? Cible::Genre::saisie : Cible::Genre::tape, n, rect,
                     cle.vide() ? textesSous(*n) : cle.texte()});
    }
    return v;
}

bool ajouterControle(std::string nom, std::function<void(PointGalerie&)> controle) {
    registreControles().emplace_back(std::move(nom), std::move(controle));
    return true;
}

bool ajouterPropriete(Propriete p) {
    registreProprietes().push_back(std::move(p));
    return true;
}

void inscrireRejeu(const char* nom, void (*rejouer)()) {
    registreGaleries().push_back({nom, rejouer});
}

std::vector<std::string> galeries() {
    std::vector<std::string> v;
    for (const Galerie& g : registreGaleries())
        v.push_back(g.nom);
    return v;
}

void lancerGalerie(const char* nom, const std::function<void()>& corps) {
    Course c{nom};
    {
        Observation o(c);
        corps();
    }
    // A gallery that saves no picture is never walked: no check would see it.
    ::testing::Test::RecordProperty("points", c.rang);
    if (c.rang == 0 && !::testing::Test::HasFailure() && !::testing::Test::IsSkipped())
        ADD_FAILURE() << nom << " n’a dessiné aucun point : aucun contrôle ne l’a vue";
}

int parcourir(const std::string& galerie, const Propriete& p) {
    void (*corps)() = corpsDe(galerie);
    if (!corps) {
        ADD_FAILURE() << "galerie inconnue : " << galerie;
        return 0;
    }
    for (int cible = 0;; ++cible) {
        Course c{galerie, 0, &p, cible};
        {
            Observation o(c);
            try {
                corps();
            } catch (const FinDuParcours&) {
            }
        }
        if (!c.atteinte) return cible;
        // A gallery that failed on its way stops the walk there: its own test says why.
        if (::testing::Test::HasFatalFailure()) return cible + 1;
    }
}

void inscrireParcours() {
    for (const Propriete& p : registreProprietes())
        for (const Galerie& g : registreGaleries()) {
            const auto point = g.nom.find('.');
            const std::string suite = p.nom + "_" + g.nom.substr(0, point);
            const std::string cas = g.nom.substr(point + 1);
            ::testing::RegisterTest(suite.c_str(), cas.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                    [&p, nom = g.nom]() -> ::testing::Test* {
                                        struct Parcours : ::testing::Test {
                                            const Propriete& p;
                                            std::string nom;
                                            Parcours(const Propriete& p, std::string n) : p(p), nom(std::move(n)) {}
                                            void TestBody() override {
                                                const int n = parcourir(nom, p);
                                                RecordProperty("points", n);
                                            }
                                        };
                                        return new Parcours(p, nom);
                                    });
        }
}

} // namespace essai
