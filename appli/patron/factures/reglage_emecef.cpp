/*
 * Builds the state behind the e-MECeF settings card. It reads the venue's settings through a keyed
 * read, copies them into the text controllers and choices on the first build, and rebuilds the
 * card from the controllers on every change. Saving (PATCH) and the connection test (a write to
 * ".../tester") run as coroutines in the navigation scope. Both set `occupe`, which makes a second
 * tap return early and disables the switch and buttons, and both touch the state after the await
 * only while its guard holds. Settings that an answer returns are kept in `reglages`, and the card
 * is built from them instead of the read.
 */
#include "patron/factures/reglage_emecef.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/saisie/controleur.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>

using namespace moteur;
namespace P = CouleursPatron;

// Worked example for the 21 px box used below: c = 11. Closed gives (1.4, 6.8), (8.6, 11), (1.4,
// 15.2); open gives (0.4, 7.8), (8.8, 7.8), (4.6, 15).
PointsTriangle pointsTriangle(bool ouvert, double hauteur) {
    const double c = hauteur / 2 + 0.5;
    if (ouvert) return {{0.4, 8.8, 4.6}, {c - 3.2, c - 3.2, c + 4}};
    return {{1.4, 8.6, 1.4}, {c - 4.2, c, c + 4.2}};
}

namespace {

// Fills the triangle from `pointsTriangle` with the ink colour, at the height of the box it is
// given.
class PeintreTriangle : public Peintre {
public:
    explicit PeintreTriangle(bool ouvert) : ouvert(ouvert) {}
    void peindre(ContextePeinture& ctx, Taille taille) const override {
        QPainter& p = ctx.peintre();
        const PointsTriangle t = pointsTriangle(ouvert, taille.hauteur);
        QPainterPath chemin;
        chemin.moveTo(t.x[0], t.y[0]);
        chemin.lineTo(t.x[1], t.y[1]);
        chemin.lineTo(t.x[2], t.y[2]);
        chemin.closeSubpath();
        // Saving and restoring around the fill keeps the antialiasing hint from reaching later
        // painting done with the same painter.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(chemin, P::encre);
        p.restore();
    }
    // Each build makes a new painter, so this repaints only when the old one is of another type or
    // its `ouvert` differs.
    bool doitRepeindre(const Peintre& ancien) const override {
        const auto* a = dynamic_cast<const PeintreTriangle*>(&ancien);
        return !a || a->ouvert != ouvert;
    }
    bool ouvert;
};

// The empty key comes first, so a venue with no regime shows "Choisir"; `corps` leaves
// `regime_fiscal` out while it is empty.
const patron::Options kRegimes{{"", "Choisir"},
                               {"tps", "TPS (taxe professionnelle synthétique) : groupe E"},
                               {"reel", "Réel, assujetti à la TVA : groupe B (18 %)"}};
const patron::Options kModes{{"test", "Test (spécimens)"}, {"production", "Production (factures réelles)"}};

class EtatReglageEmecef : public StateDe<ReglageEmecef> {
public:
    ControleurTexte ifu, rccm, adresse, telephone, jetonTest, jetonProduction;
    // `mode` starts at "test", and `remplir` puts it back to "test" when the answer has none, so a
    // fresh card never sends an empty mode.
    std::string regime, mode = "test";
    // `rempli` makes the fields load from the server once only, so the owner's edits survive
    // rebuilds and later answers. `occupe` is set while a request runs; `groupesOuverts` unfolds
    // the tax-group list.
    bool rempli = false, occupe = false, groupesOuverts = false;
    std::optional<Json> reglages; // the last settings a save or a test answered

    // Example: venue "x" gives "/patron/x/facture-normalisee", the venue passing through
    // `chemins::segment` first. The test appends "/tester".
    std::string chemin() const { return "/patron/" + chemins::segment(element().etablissement) + "/facture-normalisee"; }

    // The two token controllers are not touched here; a stored token shows only as the hint text
    // built in `carte`.
    void remplir(const Json& r) {
        rempli = true;
        ifu.definirTexte(lecture::texte(r, "ifu"));
        rccm.definirTexte(lecture::texte(r, "rccm"));
        adresse.definirTexte(lecture::texte(r, "adresse"));
        telephone.definirTexte(lecture::texte(r, "telephone"));
        regime = lecture::texte(r, "regime_fiscal");
        const std::string m = lecture::texte(r, "mode");
        mode = m.empty() ? "test" : m;
    }

    // rccm, adresse, telephone and mode are sent even when empty, so they can be cleared. ifu,
    // regime and the trimmed tokens are sent only when non-empty, so a blank token field sends no
    // token key. `actif` comes from the switch and is absent for the Enregistrer button.
    Json corps(std::optional<bool> actif) const {
        Json c{{"rccm", rccm.texte()}, {"adresse", adresse.texte()}, {"telephone", telephone.texte()}, {"mode", mode}};
        if (!ifu.texte().empty()) c["ifu"] = ifu.texte();
        if (!regime.empty()) c["regime_fiscal"] = regime;
        if (const std::string j = format::rogne(jetonTest.texte()); !j.empty()) c["jeton_test"] = j;
        if (const std::string j = format::rogne(jetonProduction.texte()); !j.empty()) c["jeton_production"] = j;
        if (actif) c["actif"] = *actif;
        return c;
    }

    // The coroutine gets copies of the announcer, path and body as parameters, because it outlives
    // this call. It reaches `self` only while the guard `g` holds.
    void enregistrer(std::optional<bool> actif) {
        const Annonces annonces = annoncesDe(contexte());
        // A tap while a save or test is running is ignored.
        if (occupe) return;
        modifier([&] { occupe = true; });
        // The path and body are computed now, so edits made during the request do not change what
        // is sent.
        PorteeEtat::de(contexte()).lancer([](Annonces annonces, EtatReglageEmecef* self, Garde g, Conteneur& c, std::string chemin,
                                             Json corps) -> QCoro::Task<> {
            try {
                auto tache = c.lire(apiPatronProvider)->appeler(std::string("PATCH"), chemin, corps);
                const Json reponse = co_await std::move(tache);
                corps = Json(); // the tokens leave memory with the request
                // The token fields are emptied only after an answer arrives; after an error they
                // keep their text for another try.
                if (g) {
                    self->jetonTest.vider();
                    self->jetonProduction.vider();
                }
                // A warning in the answer is shown as an error even though the request succeeded,
                // and it replaces the success message.
                const std::string avertissement = lecture::texte(reponse, "avertissement");
                if (!avertissement.empty())
                    annonces.erreur(avertissement);
                else
                    annonces.succes(lecture::vrai(reponse, "actif") ? "Facture normalisée active : le bouton apparaît en caisse."
                                                           : "Réglage enregistré.");
                // Only settings replace the settings shown.
                if (g && reponse.is_object()) self->modifier([&] { self->reglages = reponse; });
            } catch (const ErreurApi& e) {
                annonces.erreur(e.message);
            } catch (...) {
                annonces.erreur(textes::erreurInconnue);
            }
            // `occupe` is reset after success and failure alike, but only while the state still
            // exists.
            if (g) self->modifier([&] { self->occupe = false; });
        }(annonces, this, garde(), PorteeEtat::de(contexte()), chemin(), corps(actif)));
    }

    // Sends an empty object to the test path. The success or error announcement carries the
    // server's `message` according to `reussi`.
    void tester() {
        if (occupe) return;
        modifier([&] { occupe = true; });
        PorteeEtat::de(contexte()).lancer([](EtatReglageEmecef* self, Garde g, Conteneur& c, std::string chemin) -> QCoro::Task<> {
            // Unlike `enregistrer`, this takes its announcer from the container inside the
            // coroutine.
            const Annonces annonces = annoncesDe(c);
            try {
                auto tache = c.lire(apiPatronProvider)->ecrire(chemin + "/tester", Json::object());
                const Json reponse = co_await std::move(tache);
                if (lecture::vrai(reponse, "reussi"))
                    annonces.succes(lecture::texte(reponse, "message"));
                else
                    annonces.erreur(lecture::texte(reponse, "message"));
                // Returned settings replace `reglages`. Without them `reglages` is reset, so
                // `construire` goes back to the keyed read.
                if (g) {
                    const Json* r = lecture::membre(reponse, "reglages");
                    self->modifier([&] {
                        if (r && r->is_object()) self->reglages = *r;
                        else self->reglages.reset();
                    });
                }
            } catch (const ErreurApi& e) {
                annonces.erreur(e.message);
            } catch (...) {
                annonces.erreur(textes::erreurInconnue);
            }
            if (g) self->modifier([&] { self->occupe = false; });
        }(this, garde(), PorteeEtat::de(contexte()), chemin()));
    }

    // Each field gets the key "emecef:" + `cle`, which keeps its identity across rebuilds. `base`
    // brings per-field options such as the keyboard, maximum length or masking.
    PtrElement champ(const char* cle, std::string libelle, ControleurTexte& c, std::optional<std::string> aide,
                     ChampsChamp base = {}) {
        base.libelle = std::move(libelle);
        base.controleur = &c;
        base.aide = std::move(aide);
        base.styleAide = jetons::texteEn(jetons::t(13, 18), P::attenue);
        base.style = jetons::texte(jetons::t16, {.couleur = P::encre});
        return cree<Champ>(std::move(base), Cle(std::string("emecef:") + cle));
    }

    PtrElement carte(const Json& r, bool large) {
        // Only the first build copies `r` into the fields; later builds keep what the owner typed.
        if (!rempli) remplir(r);
        const bool actif = lecture::vrai(r, "actif");
        const bool production = lecture::vrai(r, "production_autorisee");
        // A missing mode counts as test, matching the default in `remplir`.
        const bool test = lecture::texte(r, "mode").empty() || lecture::texte(r, "mode") == "test";
        // Flipping the switch saves at once with the new `actif` value. It is disabled while a
        // request runs.
        Enfants blocs{cree<patron::Interrupteur>(
            patron::ChampsInterrupteur{.libelle = "Proposer la facture normalisée en caisse",
                                       .aide = actif ? "Active · mode " + std::string(test ? "test (spécimens)" : "production")
                                                     : "Inactive",
                                       .valeur = actif,
                                       .onChanged = [this](bool v) { enregistrer(v); },
                                       .desactive = occupe},
            Cle("emecef:actif"))};
        // Example: ["ifu", "jeton_test"] gives "ifu, jeton_test". Non-string entries are skipped,
        // and a missing or non-array `manques` adds no alert.
        std::string manques;
        for (const Json& m : lecture::membre(r, "manques") && lecture::membre(r, "manques")->is_array()
                                 ? *lecture::membre(r, "manques")
                                 : Json::array())
            if (m.is_string()) manques += (manques.empty() ? "" : ", ") + m.get<std::string>();
        if (!manques.empty())
            blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                .texte = "Pour activer, il manque : " + manques + ".", .ton = patron::TonAlerte::attente}));
        // Without production approval, an info notice steers the owner to test mode. The
        // production fields below stay hidden.
        if (!production)
            blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                .texte = "Le mode production s’ouvrira dès que l’approbation de Brasto par la DGI sera confirmée. En "
                         "attendant, utilisez le mode test : les factures sont des spécimens sans valeur fiscale.",
                .ton = patron::TonAlerte::info}));
        // The software name and publisher are printed even when empty, while an empty version or
        // reference is left out. Example: logiciel "A", editeur "B" and no version or reference
        // give "Logiciel A · Éditeur B".
        const Json& ap = lecture::objet(r, "approbation");
        std::string logiciel = "Logiciel " + lecture::texte(ap, "logiciel");
        if (!lecture::texte(ap, "version").empty()) logiciel += ", version " + lecture::texte(ap, "version");
        logiciel += " · Éditeur " + lecture::texte(ap, "editeur");
        if (!lecture::texte(ap, "reference").empty()) logiciel += " · Lettre d’approbation n° " + lecture::texte(ap, "reference");
        blocs.push_back(boite(
            {.remplissage = Marges::toutes(14),
             .decoration = DecorationBoite{.couleur = P::fondBleu.rgba(),
                                           .bordure = Bordure::toutes(P::bleu.rgba(), 2),
                                           .rayons = Rayons::tous(12)},
             .enfant = patron::pile({texte("Pour obtenir votre jeton, demandez l’activation e-MECeF sur la plateforme de la "
                                           "DGI, choisissez « e-MCF (J’ai un SFE) » et indiquez :",
                                           {.style = jetons::texteEn(jetons::t14, P::encre)}),
                                     texte(logiciel, {.style = jetons::texteEn(jetons::t14, P::encre, 800)})},
                                    4)}));

        // `jetons` gives the stored token texts shown in the hints, e.g. "Enregistré (…" + test +
        // ")". An empty one shows the paste prompt instead.
        const Json& jetons = lecture::objet(r, "jetons");
        const std::string finTest = lecture::texte(jetons, "test"), finProduction = lecture::texte(jetons, "production");
        Enfants champs{
            champ("ifu", "IFU du restaurant", ifu, "13 chiffres, tel qu’il figure sur votre attestation.",
                  {.clavier = TypeClavier::nombre, .longueurMax = 13, .chiffres = true}),
            cree<patron::SelectionPatron>(
                patron::ChampsSelectionPatron{.libelle = "Régime fiscal",
                                              .options = kRegimes,
                                              .valeur = regime,
                                              .onChanged = [this](const std::string& v) { modifier([&] { regime = v; }); }},
                Cle("emecef:regime")),
            champ("rccm", "RCCM (facultatif)", rccm, std::nullopt, {.longueurMax = 40}),
            champ("telephone", "Téléphone imprimé (facultatif)", telephone, std::nullopt,
                  {.clavier = TypeClavier::telephone, .longueurMax = 20}),
            champ("adresse", "Adresse imprimée", adresse, "Vide : quartier et ville du restaurant.", {.longueurMax = 200}),
            champ("jeton-test", "Jeton e-MECeF de test", jetonTest, "Gardé chiffré, jamais réaffiché.",
                  {.indication = finTest.empty() ? "Collez le jeton remis par la DGI" : "Enregistré (…" + finTest + ")",
                   .masque = true})};
        // The production token and the mode choice are offered only when production is allowed.
        // Otherwise `mode` keeps the value read from the server.
        if (production) {
            champs.push_back(champ("jeton-production", "Jeton e-MECeF de production", jetonProduction, std::nullopt,
                                   {.indication = finProduction.empty() ? "Jeton de production"
                                                                        : "Enregistré (…" + finProduction + ")",
                                    .masque = true}));
            champs.push_back(cree<patron::SelectionPatron>(
                patron::ChampsSelectionPatron{.libelle = "Mode",
                                              .options = kModes,
                                              .valeur = mode,
                                              .onChanged = [this](const std::string& v) { modifier([&] { mode = v; }); }},
                Cle("emecef:mode")));
        }
        // On a wide screen the fields go into a two-column grid, otherwise into a single column.
        blocs.push_back(large ? PtrElement(cree<Grille>(2, 12, std::move(champs), false, Cle("emecef:champs")))
                              : patron::pile(std::move(champs), 12));

        // This line appears only after a test has been recorded. `substr(0, 10)` keeps the first
        // ten characters of the validity date.
        if (const std::string le = lecture::texte(r, "dernier_test_le"); !le.empty()) {
            std::string ligne = "Dernier test " + format::ilYa(le) + " : " + lecture::texte(r, "dernier_test_resultat");
            if (const std::string nim = lecture::texte(r, "nim"); !nim.empty()) ligne += " · machine " + nim;
            if (const std::string fin = lecture::texte(r, "jeton_valide_jusqu"); !fin.empty())
                ligne += " · jeton valable jusqu’au " + fin.substr(0, 10);
            blocs.push_back(texte(ligne, {.style = jetons::texteEn(jetons::t14, P::attenue)}, Cle("emecef:dernier-test")));
        }
        // The test button works only when the answer lists stored tokens and no request is
        // running. Enregistrer is disabled only while busy.
        const bool jetonStocke = !lecture::objet(r, "jetons").empty();
        blocs.push_back(cree<RangeeRepliee>(
            12, Enfants{cree<Bouton>(ChampsBouton{.libelle = "Enregistrer",
                                                  .onTap = occupe ? std::function<void()>()
                                                                  : [this] { enregistrer(std::nullopt); }},
                                     Cle("emecef:enregistrer")),
                        cree<Bouton>(ChampsBouton{.libelle = "Tester la connexion à la DGI",
                                                  .variante = Variante::secondaire,
                                                  .hauteur = 44,
                                                  .onTap = occupe || !jetonStocke ? std::function<void()>()
                                                                                  : [this] { tester(); }},
                                     Cle("emecef:tester"))},
            0.5, false, std::nullopt, std::nullopt));

        // The tap on the header and the semantic press action share this one toggle.
        auto basculer = [this] { modifier([&] { groupesOuverts = !groupesOuverts; }); };
        PtrElement entete = rangee({cree<Dessin>(std::make_shared<PeintreTriangle>(groupesOuverts), Taille{14.6, 21}),
                                    patron::espace(6, 0),
                                    texte("Groupes de taxation", {.style = jetons::texteEn(jetons::t14, P::encre, 800)})},
                                   0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min);
        // The header is exposed as a button whose `deplie` follows `groupesOuverts`.
        Enfants groupes{cree<Semantique>(InfosSemantiques{.libelle = "Groupes de taxation",
                                                          .role = RoleSemantique::bouton,
                                                          .deplie = groupesOuverts,
                                                          .surAppui = basculer},
                                         tape(entete, basculer), Cle("emecef:groupes"))};
        // Folded, only the header is shown. Unfolded, it adds the explanation and one indented
        // bullet per group.
        if (groupesOuverts) {
            groupes.push_back(texte("Chaque plat prend le groupe de votre régime. Pour un plat différent (boisson taxée, "
                                    "article exonéré), choisissez son groupe dans la carte.",
                                    {.style = jetons::texteEn(jetons::t14, P::attenue)}));
            for (const Json& g : lecture::objets(r, "groupes"))
                groupes.push_back(cree<Rembourrage>(Marges{20, 0, 0, 0},
                                                    texte("• " + lecture::texte(g, "libelle"), {.style = jetons::texteEn(jetons::t14, P::encre)})));
        }
        blocs.push_back(patron::pile(std::move(groupes), 6));
        return cree<patron::CartePatron>(
            patron::ChampsCartePatron{.titre = "Réglage e-MECeF", .contenu = patron::pile(std::move(blocs), 12)});
    }

    // Settings from a save or test answer take precedence. Otherwise the card waits on the keyed
    // read of `chemin()`.
    PtrElement construire(Contexte& ctx) override {
        const bool large = patron::ecranLarge(ctx);
        if (reglages) return carte(*reglages, large);
        return controle::selonLecture({chemin(), 0}, [this, large](const Json& r) {
            // An answer that is not an object throws instead of building a card from it.
            if (!r.is_object()) throw std::runtime_error("réglages illisibles");
            return carte(r, large);
        });
    }
};

} // namespace

// Each element gets a fresh state, with empty fields, test mode and the group list folded.
std::unique_ptr<State> ReglageEmecef::creerEtat() const {
    return std::make_unique<EtatReglageEmecef>();
}
