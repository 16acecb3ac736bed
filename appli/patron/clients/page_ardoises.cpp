/*
 * Lists the venue's customer tabs and holds the helpers shared by the tab screens: paths, digit
 * parsing, the 30-day age test, the write call with its toasts, and the main button and field
 * styles. EtatArdoises watches the open venue and reads the list under a key built from the search
 * text. It then filters and draws the rows. Through its Occupation it opens either a tab's detail
 * sheet or the new-customer sheet, and each of these leads to the list being read again once
 * closed. The new-customer form posts to the tabs path and returns the server's answer; when that
 * answer names an id, the new tab's detail opens.
 */
#include "patron/clients/page_ardoises.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/clients/fiche_ardoise.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"
#include "noyau/format.h"

#include <QString>

using namespace moteur;
namespace P = CouleursPatron;

namespace ardoises {

// The venue-wide ceiling from the venue JSON, or 25000 when the field is absent.
int64_t plafondDefaut(const Json& etablissement) {
    return lecture::entier(etablissement, "ardoise_plafond_defaut").value_or(25000);
}

// List path. The search is added as a "q" query only when its trimmed text is not empty. A
// different search gives a different path, and so a different read key.
std::string cheminListe(const std::string& etablissement, const std::string& recherche) {
    const std::string chemin = "/patron/" + chemins::segment(etablissement) + "/ardoises";
    const std::string q = QString::fromStdString(recherche).trimmed().toStdString();
    if (q.empty()) return chemin;
    return chemins::avecRequete(chemin, {{"q", q}});
}

// A phone counts as given when the text holds more than three digits anywhere. "+229 " alone holds
// three, so the prefilled prefix counts as no number and is never sent.
bool numeroDonne(const std::string& texte) {
    int chiffres = 0;
    for (char c : texte) chiffres += c >= '0' && c <= '9';
    return chiffres > 3;
}

// True when the oldest debt is more than 30 whole days old. A missing or unparsable date gives
// false, and so does a date in the future.
bool ancienne(const Json& ardoise, format::Instant maintenant) {
    const std::string depuis = lecture::texte(ardoise, "plus_ancienne_dette");
    if (depuis.empty()) return false;
    format::Instant debut;
    try {
        debut = format::lireInstant(depuis);
    } catch (const std::exception&) {
        return false;
    }
    using namespace std::chrono;
    const auto ecart = time_point_cast<microseconds>(maintenant) - time_point_cast<microseconds>(debut);
    // Example: 30 days and 23 hours gives 30, which is not old; 31 days gives true.
    const long long jours = ecart.count() / 86'400'000'000LL; // truncated toward zero
    return jours > 30;
}

// Keeps only the digits, so spaces and letters are ignored, and no digit gives nothing. Leading
// zeros are stripped but one digit is always kept: "000" becomes 0 and "0045" becomes 45.
std::optional<int64_t> nombreSaisi(const std::string& texte) {
    std::string chiffres;
    for (char c : texte)
        if (c >= '0' && c <= '9') chiffres += c;
    if (chiffres.empty()) return std::nullopt;
    chiffres.erase(0, std::min(chiffres.find_first_not_of('0'), chiffres.size() - 1));
    // The fields hold at most 9 digits; a longer text (pasted) is held at the largest amount.
    if (chiffres.size() > 18) return 999'999'999'999'999'999LL;
    // At most 18 digits reach this point, which always fits in int64.
    return std::stoll(chiffres);
}

// Makes one call through the patron API and shows the matching toast. It returns false with the
// API error's message, or true with the success text. Only ErreurApi is caught; any other
// exception leaves the task.
QCoro::Task<bool> ecrire(Conteneur& conteneur, std::string methode, std::string chemin, std::optional<Json> corps,
                         std::string succes) {
    const Annonces annonces = annoncesDe(conteneur);
    const std::shared_ptr<Api> api = conteneur.lire(apiPatronProvider);
    try {
        co_await api->appeler(std::move(methode), std::move(chemin), std::move(corps));
    } catch (const ErreurApi& e) {
        annonces.erreur(e.message);
        co_return false;
    }
    annonces.succes(std::move(succes));
    co_return true;
}

// Main button with the default variant; an empty action leaves it untappable.
PtrElement principal(std::string libelle, std::function<void()> action, Cle cle) {
    return cree<Bouton>(ChampsBouton{.libelle = std::move(libelle), .onTap = std::move(action)}, std::move(cle));
}

StyleTexte saisie() {
    return jetons::texte(jetons::t(16, 24), {.couleur = P::encre});
}

} // namespace ardoises

namespace {

// The status line of a row: how old the debt is, then the ceiling.
std::string ligneEtat(const Json& a) {
    // No oldest-debt date means nothing is owed. The relative wording from format::depuis is
    // rephrased when it reads "à l’instant".
    const std::string depuis = lecture::texte(a, "plus_ancienne_dette");
    std::string age;
    if (depuis.empty()) {
        age = "Rien à payer";
    } else {
        const std::string d = format::depuis(depuis);
        age = d == "à l’instant" ? "Dette d’à l’instant" : "Doit depuis " + d;
    }
    return age + " · plafond " + format::montant(lecture::entier(a, "plafond").value_or(0));
}

// One row card: the name with its badges, the status line, and the balance on the right. The whole
// card is tappable and is marked as a button labelled with the customer's name.
PtrElement ligne(const Json& a, std::function<void()> ouvrir) {
    const int64_t solde = lecture::entier(a, "solde").value_or(0);
    const int64_t plafond = lecture::entier(a, "plafond").value_or(0);
    const Json* actif = lecture::membre(a, "actif");
    const std::string nom = lecture::texte(a, "nom");
    Enfants tete{texte(nom, {.style = jetons::texteEn(jetons::t16, P::encre, 800)})};
    // The closed badge shows unless "actif" is a boolean true, so a missing field counts as
    // closed.
    if (!(actif && actif->is_boolean() && actif->get<bool>()))
        tete.push_back(cree<patron::BadgePatron>("Fermée", patron::TonBadge::gris));
    // The over-ceiling badge shows only when the balance strictly exceeds the ceiling; a balance
    // equal to the ceiling is not over.
    if (plafond < solde) tete.push_back(cree<patron::BadgePatron>("Au-dessus du plafond", patron::TonBadge::alerte));
    if (ardoises::ancienne(a, format::horloge()))
        tete.push_back(cree<patron::BadgePatron>("Plus de 30 jours", patron::TonBadge::attente));
    PtrElement gauche = patron::pile({cree<RangeeRepliee>(8, std::move(tete), 0.5, false, std::nullopt, std::nullopt),
                                      patron::espace(0, 4),
                                      texte(ligneEtat(a), {.style = jetons::texteEn(jetons::t14, P::attenue)})});
    // The balance is dark red from 1 up and muted at 0 or below.
    PtrElement montant = texte(format::montant(solde),
                               {.style = jetons::texte(jetons::t(20, 28), {.couleur = solde >= 1 ? P::rougeFonce : P::attenue,
                                                                           .titre = true})});
    PtrElement carte = cree<patron::CartePatron>(patron::ChampsCartePatron{
        .contenu = rangee({cree<Etendu>(gauche), patron::espace(12, 0), montant}, 0, AlignementTransversal::centre)});
    const std::string id = lecture::texte(a, "id");
    return Semantique::bouton(nom, tape(carte, ouvrir), ouvrir);
}

// ---- New tab ---------------------------------------------------------------------------------

class Nouvelle : public ElementAvecEtat {
public:
    // New-customer form element. `plafond` is the venue's default ceiling, shown only in help
    // text.
    Nouvelle(std::string etablissement, int64_t plafond, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), plafond(plafond) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    int64_t plafond;
};

class EtatNouvelle : public StateDe<Nouvelle> {
public:
    // The phone field starts with the "+229 " prefix, which on its own is not sent.
    ControleurTexte nom, telephone{"+229 "}, plafondPropre, dette, note;
    bool envoi = false;

    // POST body. The trimmed name and note are always sent; phone, own ceiling and paper debt only
    // when given. Example: an empty ceiling and a debt of "12 000" give no "plafond" and a
    // "dette_cahier" of 12000.
    Json corps() const {
        Json c{{"nom", format::rogne(nom.texte())}, {"note", format::rogne(note.texte())}};
        if (ardoises::numeroDonne(telephone.texte())) c["telephone"] = telephone.texte();
        if (const auto p = ardoises::nombreSaisi(plafondPropre.texte())) c["plafond"] = *p;
        if (const auto d = ardoises::nombreSaisi(dette.texte())) c["dette_cahier"] = *d;
        return c;
    }

    // Ignored while sending or when the trimmed name is empty, the same test that enables the
    // button.
    void enregistrer() {
        if (envoi || format::rogne(nom.texte()).empty()) return;
        modifier([&] { envoi = true; });
        Conteneur& conteneur = PorteeEtat::de(contexte());
        const std::string chemin = "/patron/" + chemins::segment(element().etablissement) + "/ardoises";
        // Catches the API error and any other failure, each with its toast. The success toast is
        // shown before the guard check, so it appears even if the form is gone. Closing hands the
        // server's answer back to the caller.
        conteneur.lancer([](EtatNouvelle* self, Garde g, Conteneur& c, std::string chemin, Json corps) -> QCoro::Task<> {
            const Annonces annonces = annoncesDe(c);
            std::optional<Json> reponse;
            try {
                reponse = co_await c.lire(apiPatronProvider)->ecrire(chemin, corps);
            } catch (const ErreurApi& e) {
                annonces.erreur(e.message);
            } catch (...) {
                annonces.erreur(textes::erreurInconnue);
            }
            if (reponse) annonces.succes("Client ajouté.");
            if (!g) co_return;
            if (reponse) {
                patron::fermerFeuille(self->contexte(), *reponse);
                co_return;
            }
            // On failure the flag goes down so the button works again.
            self->modifier([&] { self->envoi = false; });
        }(this, garde(), conteneur, chemin, corps()));
    }

    PtrElement construire(Contexte&) override {
        const auto aide = jetons::texteEn(jetons::t(13, 18), P::attenue);
        std::function<void()> ajouter;
        // The button has an action only with a name and nothing sending; the name field rebuilds
        // on every change to keep this current.
        if (!envoi && !format::rogne(nom.texte()).empty()) ajouter = [this] { enregistrer(); };
        return patron::pile(
            {cree<Champ>(ChampsChamp{.libelle = "Nom connu au restaurant",
                                     .controleur = &nom,
                                     .indication = "Tonton Béni",
                                     .style = ardoises::saisie(),
                                     .longueurMax = 80,
                                     .onChange = [this](const std::string&) { modifier(); }},
                         Cle("nouvelle:nom")),
             cree<Champ>(ChampsChamp{.libelle = "WhatsApp (pour le rappel)",
                                     .controleur = &telephone,
                                     .indication = "+229 01 97 00 00 00",
                                     .style = ardoises::saisie(),
                                     .clavier = TypeClavier::telephone},
                         Cle("nouvelle:telephone")),
             cree<Champ>(ChampsChamp{.libelle = "Plafond propre (F)",
                                     .controleur = &plafondPropre,
                                     .aide = "Vide : celui du restaurant (" + format::montant(element().plafond) + ").",
                                     .styleAide = aide,
                                     .style = ardoises::saisie(),
                                     .clavier = TypeClavier::nombre,
                                     .chiffres = true},
                         Cle("nouvelle:plafond")),
             cree<Champ>(ChampsChamp{.libelle = "Ce qu’il doit déjà (cahier), en F",
                                     .controleur = &dette,
                                     .aide = "Pour reprendre les dettes notées sur papier. Inscrit au journal.",
                                     .styleAide = aide,
                                     .style = ardoises::saisie(),
                                     .clavier = TypeClavier::nombre,
                                     .chiffres = true},
                         Cle("nouvelle:dette")),
             cree<patron::ZoneTextePatron>(
                 patron::ChampsZoneTextePatron{.libelle = "Note", .controleur = &note, .longueurMax = 200, .hauteurMin = 80},
                 Cle("nouvelle:note")),
             ardoises::principal("Ajouter", ajouter, Cle("nouvelle:ajouter"))},
            12);
    }
};

std::unique_ptr<State> Nouvelle::creerEtat() const {
    return std::make_unique<EtatNouvelle>();
}

// ---- The page --------------------------------------------------------------------------------

class EtatArdoises : public StateDe<PageArdoises> {
public:
    ControleurTexte recherche;
    bool soldees = false;
    bool dejaLu = false; // a list was shown: the search field stays while another search loads
    Occupation occupation{*this};

    // Read key of the list: the path for the current search text, paired with 0. Each keystroke
    // rebuilds the page, which then watches the new key.
    CleLecture cle(const std::string& etablissement) const {
        return {ardoises::cheminListe(etablissement, recherche.texte()), 0};
    }

    // Opens a tab's detail sheet; the list is read again once it closes, whatever its result.
    QCoro::Task<> ouvrirTache(Json tab, std::string etablissement, bool patron, int64_t plafond) {
        // The container and guard are taken before the sheet opens. After it closes, the list is
        // reread only while the page's state still exists.
        Conteneur* conteneur = &PorteeEtat::de(contexte());
        const Garde g = garde();
        const std::string telephone = lecture::texte(tab, "telephone");
        // The title is the name, or "Ardoise" when the tab has no name member. The subtitle is the
        // phone, or a line saying there is no number.
        const std::string nom = lecture::membre(tab, "nom") ? lecture::texte(tab, "nom") : "Ardoise";
        auto contenu = ardoises::fiche(etablissement, lecture::texte(tab, "id"), patron, plafond);
        auto tache = patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), nom,
                                                 telephone.empty() ? "Pas de numéro WhatsApp" : telephone, true);
        co_await std::move(tache);
        if (g) relirePatron(*conteneur, cle(etablissement));
    }

    // Runs through the occupation, so no other sheet can open while this one is shown.
    void ouvrir(Json tab, std::string etablissement, bool patron, int64_t plafond) {
        occupation.lancer([this, tab, etablissement, patron, plafond]() -> moteur::TacheLiee {
            co_await ouvrirTache(tab, etablissement, patron, plafond);
        });
    }

    void nouvelle(std::string etablissement, bool patron, int64_t plafond) {
        // Opens the new-customer form. Once it closes, the list is reread whether or not a tab was
        // created.
        occupation.lancer([this, etablissement, patron, plafond]() -> moteur::TacheLiee {
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            const Garde g = garde();
            auto tache = patron::ouvrirFeuille<Json>(
                contexte(), [etablissement, plafond](Contexte&) { return cree<Nouvelle>(etablissement, plafond); },
                "Nouveau client à crédit",
                "Un habitué à qui vous faites confiance. La caisse peut aussi l’ouvrir au moment de la vente.");
            const std::optional<Json> creee = co_await std::move(tache);
            if (!g) co_return;
            relirePatron(*conteneur, cle(etablissement));
            // Only an answer that names the new tab opens it.
            if (!creee || lecture::texte(*creee, "id").empty()) co_return;
            // The new tab's detail opens within the same occupation, and the list is read once
            // more when that sheet closes.
            co_await ouvrirTache(*creee, etablissement, patron, plafond);
        });
    }

    // Rows of the list. With the switch off and no search, tabs with a balance below 1 are hidden;
    // a search also shows settled tabs. Each row is keyed by its tab id.
    PtrElement corps(const Json& valeur, const std::string& etablissement, bool patron, int64_t plafond) {
        const std::string q = format::rogne(recherche.texte());
        Enfants lignes;
        for (const Json& a : lecture::objets(valeur, "ardoises")) {
            if (!soldees && q.empty() && lecture::entier(a, "solde").value_or(0) < 1) continue;
            const Json tab = a;
            lignes.push_back(cree<BoiteTaillee>(
                std::nullopt, std::nullopt,
                ligne(a, [this, tab, etablissement, patron, plafond] { ouvrir(tab, etablissement, patron, plafond); }),
                Cle("ardoise:" + lecture::texte(a, "id"))));
        }
        // The empty-list message depends on whether a search is typed.
        if (lignes.empty())
            return cree<patron::VidePatron>(q.empty() ? "Personne ne doit rien" : "Aucun client trouvé",
                                            "Une vente mise sur l’ardoise en caisse apparaît ici.", Cle("vide"));
        return listeParesseuse(std::move(lignes), 8);
    }

    // Totals: the amount owed and the number of customers, with the singular wording only for
    // exactly 1.
    PtrElement chiffres(const Json& valeur) {
        const int64_t clients = lecture::entier(valeur, "clients").value_or(0);
        return cree<Grille>(2, 8,
                            Enfants{cree<patron::Chiffre>(format::montant(lecture::entier(valeur, "total_du").value_or(0)),
                                                          "dû au restaurant"),
                                    cree<patron::Chiffre>(std::to_string(clients),
                                                          clients == 1 ? "client doit" : "clients doivent")},
                            false, Cle("chiffres"));
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            // Nothing is drawn until a venue is open.
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            const std::string etablissement = ouvert->choisi;
            // Only the "patron" role gets the new-customer button and, through the sheets it
            // opens, the settings and write-off.
            const bool patron = ouvert->role() == "patron";
            const int64_t plafond = ardoises::plafondDefaut(ouvert->etab());
            const CleLecture c = cle(etablissement);
            const ValeurAsync<Json>& lecture = s.surveiller(lecturePatronProvider(c));
            Conteneur* conteneur = &PorteeEtat::de(ctx);

            PtrElement action;
            if (patron)
                action = ardoises::principal("Nouveau client",
                                             occupation.active() ? std::function<void()>()
                                                                 : [this, etablissement, patron, plafond] {
                                                                       nouvelle(etablissement, patron, plafond);
                                                                   },
                                             Cle("nouveau-client"));
            Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                .titre = "Ardoises",
                .sousTitre = "Les clients qui paient plus tard. La caisse met sur l’ardoise et encaisse les "
                             "remboursements ; ici, vous suivez.",
                .action = action})};

            const Json* valeur = lecture.donnee();
            // A value that is not a JSON object counts as not read.
            if (valeur && !valeur->is_object()) valeur = nullptr;
            PtrElement attente;
            // Before any list has been shown, only the header and the loader or error appear.
            // After one has, the search field and the switch stay, the loader or error takes the
            // totals' place, and the list is left out, so typing a search never removes the field.
            if (!valeur) {
                // The error here offers a retry, which invalidates the read for the current key.
                if (lecture.erreur())
                    attente = cree<patron::ErreurPatron>(messageDErreur(lecture.erreur()),
                                                         [conteneur, c] { conteneur->invalider(lecturePatronProvider(c)); },
                                                         Cle("erreur"));
                else
                    attente = cree<patron::ChargementPatron>(Cle("chargement"));
                if (!dejaLu) {
                    blocs.push_back(attente);
                    return patron::pile(std::move(blocs));
                }
            } else {
                dejaLu = true;
            }
            blocs.push_back(valeur ? chiffres(*valeur) : attente);
            blocs.push_back(cree<Champ>(ChampsChamp{.libelle = "Chercher",
                                                    .controleur = &recherche,
                                                    .indication = "Nom ou numéro",
                                                    .style = ardoises::saisie(),
                                                    .onChange = [this](const std::string&) { modifier(); }},
                                        Cle("chercher")));
            blocs.push_back(cree<Aligner>(
                Alignement::centreGauche(),
                cree<patron::Interrupteur>(patron::ChampsInterrupteur{
                    .libelle = "Voir aussi les ardoises soldées",
                    .valeur = soldees,
                    .onChanged = [this](bool v) { modifier([&] { soldees = v; }); },
                    .compact = true}),
                std::nullopt, std::nullopt, Cle("soldees")));
            if (valeur) blocs.push_back(corps(*valeur, etablissement, patron, plafond));
            return patron::pile(std::move(blocs), 12);
        });
    }
};

} // namespace

std::unique_ptr<State> PageArdoises::creerEtat() const {
    return std::make_unique<EtatArdoises>();
}
