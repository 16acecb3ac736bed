/*
 * Runs seeded random walks over a test screen and shrinks any failing walk. `marcher` draws steps
 * from a `mt19937_64` on one terrain and runs each through `pasVerifie`; the first check that
 * differs ends the walk. `reduire` then tests shorter sequences through `rejouer`, each replay on
 * a freshly made terrain, within a budget of `rejeuxMax` replays. `pasDEcran` supplies generic
 * step kinds that drive a `Testeur`. `parametresMarche` lets the environment override the seed and
 * length, and `decrirePas` writes the steps for the report.
 */
#include "moteur/essai/marche.h"

#include "moteur/elements/noeud.h"
#include "moteur/essai/testeur.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/integration/vue.h"
#include "moteur/saisie/editable.h"
#include "moteur/saisie/focus.h"

#include <QFile>
#include <QtGlobal>
#include <array>
#include <random>
#include <sstream>

namespace moteur {

namespace {
// One step run, then checked when it says so; the check that differs, if any.
std::optional<Comparaison> pasVerifie(TerrainMarche& terrain, const std::vector<GenrePas>& genres,
                                      const PasMarche& pas) {
    // `at` throws when the kind index is out of range. The step always settles before any check,
    // so the comparison sees a stable frame.
    genres.at(pas.genre).faire(pas.alea);
    terrain.laisser();
    if (!pas.verifie) return std::nullopt;
    Comparaison c = terrain.verifier();
    if (c.egales()) return std::nullopt;
    return c;
}

// Shrinks a failing sequence: drops chunks (halves, quarters… single steps) while the rest still
// differs, and the checks of the steps before the last one when the difference stays without them.
std::vector<PasMarche> reduire(const FabriqueTerrain& fabrique, std::vector<PasMarche> seq, Comparaison& derniere,
                               int rejeuxMax) {
    // One replay budget covers both the chunk removal and the dropping of checks.
    int rejeux = 0;
    // A shorter sequence that differs, at its last step or before (then cut there).
    const auto echoue = [&](std::vector<PasMarche>& essai) {
        // An empty candidate, or a spent budget, counts as not failing and costs no replay.
        if (essai.empty() || rejeux >= rejeuxMax) return false;
        ++rejeux;
        auto r = rejouer(fabrique, essai);
        if (!r) return false;
        // A check that differs earlier than the end cuts the candidate right after that step.
        // `derniere` always holds the comparison of the latest kept failure.
        essai.resize(r->first + 1);
        derniere = std::move(r->second);
        return true;
    };
    // Chunk sizes halve down to single steps: 9 steps try chunks of 4, 2, then 1.
    for (size_t morceau = std::max<size_t>(1, seq.size() / 2); morceau >= 1 && rejeux < rejeuxMax; morceau /= 2) {
        // The last step is never removed. After a successful removal, `debut` stays put because
        // the later steps have shifted into place; otherwise it moves past the chunk. `seq.size()`
        // is re-read because a kept candidate may be shorter.
        for (size_t debut = 0; debut + 1 < seq.size() && rejeux < rejeuxMax;) {
            // The last step, whose check differs, stays.
            const size_t fin = std::min(debut + morceau, seq.size() - 1);
            std::vector<PasMarche> essai(seq.begin(), seq.begin() + long(debut));
            essai.insert(essai.end(), seq.begin() + long(fin), seq.end());
            if (echoue(essai))
                seq = std::move(essai);
            else
                debut = fin;
        }
        if (morceau == 1) break;
    }
    // Turning a check off keeps the step but skips its comparison. This is kept only when the
    // difference still shows at or before the end.
    for (size_t i = 0; i + 1 < seq.size() && rejeux < rejeuxMax; ++i) {
        if (!seq[i].verifie) continue;
        auto essai = seq;
        essai[i].verifie = false;
        if (echoue(essai)) seq = std::move(essai);
    }
    return seq;
}
} // namespace

// Stops at the first differing check and reports that step's index; no value means every check
// held.
std::optional<std::pair<size_t, Comparaison>> rejouer(const FabriqueTerrain& fabrique,
                                                      const std::vector<PasMarche>& pas) {
    std::optional<std::pair<size_t, Comparaison>> ecart;
    fabrique([&](TerrainMarche& terrain) {
        const std::vector<GenrePas> genres = terrain.genres();
        for (size_t i = 0; i < pas.size() && !ecart; ++i)
            if (auto c = pasVerifie(terrain, genres, pas[i])) ecart = std::pair{i, std::move(*c)};
    });
    return ecart;
}

namespace {
// The nodes of element type E whose centre lies in the view and that `garder` keeps, in tree order.
template <class E>
std::vector<Noeud*> visibles(Testeur& t, const std::function<bool(const E&)>& garder) {
    // A node qualifies when its element has type E, passes `garder`, has a sized render box, and
    // has its centre inside the view rectangle.
    const Rect vue = Rect::de({}, t.vue().tailleLogique());
    return t.trouverTous([&](Noeud& n) {
        const auto* e = dynamic_cast<const E*>(&n.element());
        return e && garder(*e) && t.renduDe(&n) && t.renduDe(&n)->aUneTaille() && vue.contient(t.rectDe(&n).centre());
    });
}
} // namespace

std::vector<GenrePas> pasDEcran(Testeur& t) {
    const auto taper = [&t](uint32_t a) {
        auto cibles = visibles<DetecteurGestes>(t, [](const DetecteurGestes& d) { return bool(d.surTape); });
        // `a` picks among the visible tap targets modulo their count; nothing happens when there
        // are none.
        if (!cibles.empty()) t.taper(cibles[a % cibles.size()]);
    };
    // If a visible field already holds the focus, one of six texts chosen by `a` is typed.
    // Otherwise a field chosen by `a` asks for the focus, and a later step types into it.
    const auto ecrire = [&t](uint32_t a) {
        auto champs = visibles<TexteEditable>(t, [](const TexteEditable& e) { return e.focus && e.controleur; });
        for (Noeud* n : champs)
            if (static_cast<const TexteEditable&>(n->element()).focus->aLeFocus()) {
                static const std::array<const char*, 6> textes{"a", "Table 4", "12", " é", "Poulet braisé", "0"};
                t.ecrire(QString::fromUtf8(textes[a % textes.size()]));
                return;
            }
        if (!champs.empty()) {
            static_cast<const TexteEditable&>(champs[a % champs.size()]->element()).focus->demanderFocus();
            t.pomper();
        }
    };
    const auto effacer = [&t](uint32_t a) {
        // Presses backspace 1 to 4 times (`a % 4 + 1`).
        for (uint32_t i = 0; i <= a % 4; ++i)
            t.toucher(Qt::Key_Backspace);
    };
    const auto redimensionner = [&t](uint32_t a) {
        static const std::array<double, 6> largeurs{640, 767, 768, 1023, 1024, 390};
        static const std::array<double, 3> hauteurs{600, 800, 844};
        // `a = 25` gives width 767 (25 % 6 = 1), height 800 ((25 / 6) % 3 = 1) and ratio 1.5 ((25
        // / 18) % 2 = 1).
        t.definirGeometrie({largeurs[a % largeurs.size()], hauteurs[(a / 6) % hauteurs.size()]}, (a / 18) % 2 ? 1.5 : 1);
    };
    const auto defiler = [&t](uint32_t a) {
        const Taille v = t.vue().tailleLogique();
        // The wheel is placed on a quarter grid of the view. Its vertical delta is `((a / 9) % 7 -
        // 3) * 90`, from -270 to 270. For example, `a = 0` gives (w/4, h/4) and -270.
        t.molette({v.largeur * (1 + a % 3) / 4, v.hauteur * (1 + (a / 3) % 3) / 4}, {0, double(int((a / 9) % 7) - 3) * 90});
    };
    return {
        {"toucher", taper},
        {"écrire", ecrire},
        {"effacer", effacer},
        {"focus suivant", [&t](uint32_t a) { t.toucher(a % 2 ? Qt::Key_Tab : Qt::Key_Backtab); }},
        {"taille", redimensionner},
        {"défilement", defiler},
        {"retour", [&t](uint32_t) { t.revenir(); }},
        {"temps", [&t](uint32_t a) { t.avancer(Duree(a % 2 ? 300 : 20000)); }},
    };
}

std::pair<uint64_t, int> parametresMarche(uint64_t graine, int pas) {
    bool ok = false;
    if (const qulonglong g = qEnvironmentVariable("BRASTO_MARCHE_GRAINE").toULongLong(&ok); ok) graine = g;
    // The step count is overridden only by a positive value.
    if (const int n = qEnvironmentVariableIntValue("BRASTO_MARCHE_PAS", &ok); ok && n > 0) pas = n;
    return {graine, pas};
}

std::string decrirePas(const std::vector<GenrePas>& genres, const std::vector<PasMarche>& pas) {
    std::ostringstream s;
    // Steps are numbered from 1; an unknown kind index prints "?".
    for (size_t i = 0; i < pas.size(); ++i)
        s << i + 1 << ". " << (pas[i].genre < genres.size() ? genres[pas[i].genre].nom : "?") << " (" << pas[i].alea
          << ")" << (pas[i].verifie ? ", vérifié" : "") << "\n";
    return s.str();
}

IssueMarche marcher(const FabriqueTerrain& fabrique, uint64_t graine, int nombre, const QString& traces,
                    int rejeuxMax) {
    IssueMarche issue;
    // The seed alone fixes every drawn kind, `alea` and check flag, so a walk can be replayed from
    // it.
    std::mt19937_64 alea(graine);
    std::vector<PasMarche> faits;
    std::vector<GenrePas> genres;
    fabrique([&](TerrainMarche& terrain) {
        genres = terrain.genres();
        // With no kinds, no step runs.
        if (genres.empty()) return;
        std::uniform_int_distribution<size_t> genre(0, genres.size() - 1);
        for (int i = 0; i < nombre; ++i) {
            // About one step in two is checked: the others let caches made step by step live on.
            PasMarche pas{genre(alea), uint32_t(alea()), (alea() & 1) != 0 || i + 1 == nombre};
            faits.push_back(pas);
            ++issue.pas;
            if (auto c = pasVerifie(terrain, genres, pas)) {
                issue.comparaison = std::move(*c);
                break;
            }
        }
    });
    // A walk without a difference is returned as is: `ecart` stays empty and no replay runs.
    if (issue.comparaison.egales()) return issue;
    // The shrinking replaces `issue.comparaison` with the last differing check of the shortened
    // sequence, while `issue.pas` keeps the original count.
    issue.ecart = reduire(fabrique, faits, issue.comparaison, rejeuxMax);
    std::ostringstream s;
    s << "graine " << graine << ", écart après " << issue.pas << " pas, réduit à " << issue.ecart->size() << " :\n"
      << decrirePas(genres, *issue.ecart) << issue.comparaison.miseEnPage << "\n"
      << issue.comparaison.pixels << " pixels diffèrent";
    issue.rapport = s.str();
    if (!traces.isEmpty()) {
        // The images and the step list are saved only when a trace path is given; a failed open
        // skips the step file silently.
        issue.comparaison.enregistrer(traces);
        QFile f(traces + "-pas.txt");
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::fromStdString(issue.rapport + "\n"));
    }
    return issue;
}

} // namespace moteur
