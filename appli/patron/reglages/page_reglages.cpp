/*
 * Edits the settings of the open venue and saves them in one PATCH. The state fills text
 * controllers and a list of choices from the venue's JSON once per venue id, so rebuilds keep what
 * the user typed; the form reads and writes those same controllers and choices. The palette is one
 * of three named sets or one taken from the logo, whose upload reports its colours back. Saving
 * trims texts, turns number fields back into integers, resolves the palette to hex colours, sends
 * the merchant numbers that are filled, then reloads the owner session on success.
 */
#include "patron/reglages/page_reglages.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/carte/champ_photo.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/occupation.h"
#include "ui/champs.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <map>
#include <memory>
#include <string_view>

using namespace moteur;
namespace P = CouleursPatron;

namespace reglages {

// Turns a stored number into field text: missing or null gives the default, a string is used as it
// is, an integer is written in decimal, anything else gives the default.
std::string texteEntier(const Json* v, const std::string& defaut) {
    if (!v || v->is_null()) return defaut;
    if (v->is_string()) return v->get<std::string>();
    if (const auto n = lecture::entier(*v)) return std::to_string(*n);
    return defaut;
}

// Reads typed text as an integer from its digits only; a minus counts only before the first digit.
// Example: "-0042" keeps "0042", drops the leading zeros and gives -42; "12-3" gives 123; "abc" or
// "000" gives 0. More than 18 digits give 999999999999999999, so stoll cannot overflow.
int64_t entierSaisi(const std::string& texte) {
    std::string chiffres;
    bool negatif = false;
    for (char c : texte)
        if (c >= '0' && c <= '9')
            chiffres += c;
        else if (c == '-' && chiffres.empty())
            negatif = true;
    // When every digit is a zero, find_first_not_of returns npos, and the min with the size erases
    // them all.
    chiffres.erase(0, std::min(chiffres.find_first_not_of('0'), chiffres.size()));
    if (chiffres.empty()) return 0;
    const int64_t n = chiffres.size() > 18 ? 999999999999999999 : std::stoll(chiffres);
    return negatif ? -n : n;
}

// Writes a colour as #RRGGBB in upper case, two hex digits per channel; red 255, green 10, blue 0
// gives "#FF0A00". Alpha is dropped.
std::string hex(const QColor& c) {
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper()
        .toStdString();
}

// Builds the logo palette from the principale, fond and accent members, in that order. Any one
// missing, not a string, or not # followed by six hex digits makes the whole result empty.
std::optional<Palette> tuileLogo(const Json& couleurs) {
    static const QRegularExpression motif(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    QColor c[3];
    int i = 0;
    for (const char* cle : {"principale", "fond", "accent"}) {
        const Json* v = lecture::membre(couleurs, cle);
        if (!v || !v->is_string() || !motif.match(QString::fromStdString(v->get<std::string>())).hasMatch())
            return std::nullopt;
        const uint rgb = QString::fromStdString(v->get<std::string>()).mid(1).toUInt(nullptr, 16);
        // The six digits give 0xRRGGBB; setting the top byte makes the colour fully opaque.
        c[i++] = QColor::fromRgb(rgb | 0xFF000000u);
    }
    return Palette{"Votre logo", c[0], c[1], c[2]};
}

// Shown after the venue's short name in the page subtitle.
const std::string& suffixeCarte() {
    static const std::string s = ".menu.brasto.bj";
    return s;
}

} // namespace reglages

namespace {

using reglages::Palette;

Palette palette(std::string nom, const PalettesEtablissement::Tons& t) {
    return {std::move(nom), t.principale, t.fond, t.accent};
}

// The first entry is the fallback when the chosen palette name matches none; the keys are the
// names stored in palette.nom.
const std::vector<std::pair<std::string, Palette>>& palettes() {
    static const std::vector<std::pair<std::string, Palette>> p{
        {"maquis", palette("Maquis", PalettesEtablissement::maquis)},
        {"lagune", palette("Lagune", PalettesEtablissement::lagune)},
        {"nuit", palette("Nuit", PalettesEtablissement::nuit)}};
    return p;
}

// Settings saved as trimmed text, each bound to the text controller of the same key.
const char* const kTextes[] = {"nom", "quartier", "whatsapp_patron", "lien_avis_google", "logo_url", "phrase_carte",
                               "heure_bascule"};
// Whole-number settings, shown as text and sent back as integers.
const char* const kEntiers[] = {"seuil_ecart_validation", "ardoise_plafond_defaut", "emporter_seuil_confirmation",
                                "retard_cuisine_min", "retard_bar_min"};
// The one whole-number setting that may be below 0: its field takes a leading minus sign. The
// others (a ceiling, an amount to confirm, delays) are digits only; a negative value stored in one
// still keeps its sign when the form is saved.
const char* const kEntierSigne = "seuil_ecart_validation";
// Operators whose merchant numbers are read from and written to numeros_marchands.
const char* const kOperateurs[] = {"mtn_momo", "moov_money", "celtiis_cash"};
const char* const kInterrupteurs[] = {"caisse_peut_commander_pour_table", "comptoir_payer_avant_envoi",
                                      "pourboires_dans_attendu", "emporter_actif"};
// Choices with their defaults, in the order they are filled; a null default marks a switch, filled
// true only when the stored value is the boolean true.
const std::pair<const char*, const char*> kChoixDefaut[] = {{"type_commerce", "restaurant"},
                                                            {"gamme", "restaurant"},
                                                            {"palette", "maquis"},
                                                            {"mode_encaissement", "serveur_encaisse"},
                                                            {"prise_commande", "serveur"},
                                                            {"caisse_peut_commander_pour_table", nullptr},
                                                            {"comptoir_payer_avant_envoi", nullptr},
                                                            {"pourboires_dans_attendu", nullptr},
                                                            {"emporter_actif", nullptr},
                                                            {"emporter_mode", "confirmer_au_dela_seuil"},
                                                            {"rapport_soir_canal", "whatsapp"}};

// Labels of each selection; every key passed to selection must be here, since at() throws
// otherwise.
const std::map<std::string, patron::Options>& options() {
    static const std::map<std::string, patron::Options> o{
        {"type_commerce",
         {{"restaurant", "Restaurant, maquis ou bar"}, {"boutique", "Boutique ou supérette (sans tables ni cuisine)"}}},
        {"gamme", {{"maquis", "Maquis ou bar"}, {"restaurant", "Restaurant"}, {"haut_de_gamme", "Haut de gamme"}}},
        {"prise_commande",
         {{"serveur", "Le serveur (le client regarde la carte)"},
          {"client_valide", "Le client, le serveur valide"},
          {"client", "Le client, ça part en cuisine"}}},
        {"mode_encaissement", {{"serveur_encaisse", "Le serveur encaisse"}, {"caisse_centrale", "Caisse centrale"}}},
        {"emporter_mode",
         {{"confirmer_au_dela_seuil", "Confirmer au-delà d’un montant"},
          {"preparer_a_arrivee", "Préparer à l’arrivée du client"}}},
        {"rapport_soir_canal", {{"whatsapp", "WhatsApp"}, {"sms", "SMS"}, {"email", "E-mail"}}}};
    return o;
}

PtrElement bande(const QColor& c) {
    return cree<Etendu>(boite({.couleur = c.rgba(), .hauteur = 40}));
}

class EtatReglages : public StateDe<PageReglages> {
public:
    // Id of the venue the fields were last filled from; empty until the first fill.
    std::optional<std::string> rempliPour;
    // Controllers are held by pointer, so the address a shown field keeps stays valid as the map
    // grows.
    std::map<std::string, std::unique_ptr<ControleurTexte>> textes;
    std::vector<std::pair<std::string, Json>> choix; // insertion order
    std::optional<Palette> logo;
    // The save runs as a plain task: its outcome is told, and the venue read again, even once the
    // page is left.
    Occupation enregistrement{*this};
    bool envoiLogo = false; // the logo uploads: nothing is saved meanwhile
    // The whole numbers as stored and the texts they filled: a field nobody typed in sends back
    // what was stored (a negative threshold keeps its sign), a typed one its digits.
    std::map<std::string, std::pair<std::string, int64_t>> entiersLus;

    // Creates a controller on the first use of a key, so a field can be built before remplir has
    // filled it.
    ControleurTexte& texteDe(const std::string& cle) {
        auto& c = textes[cle];
        if (!c) c = std::make_unique<ControleurTexte>();
        return *c;
    }
    // Linear search in insertion order; an unknown key is appended with a null value rather than
    // failing.
    Json& choixDe(const std::string& cle) {
        for (auto& [k, v] : choix)
            if (k == cle) return v;
        choix.emplace_back(cle, Json());
        return choix.back().second;
    }

    void remplir(const Json& etab) {
        // Recording the id first is what stops construire from refilling, and so wiping edits, on
        // later rebuilds for the same venue.
        rempliPour = lecture::texte(etab, "id");
        // The logo palette comes from palette_logo, failing that from the saved palette when it is
        // named logo; if neither holds three valid colours there is no logo tile.
        logo = reglages::tuileLogo(lecture::objet(etab, "palette_logo"));
        if (!logo && lecture::texte(lecture::objet(etab, "palette"), "nom") == "logo")
            logo = reglages::tuileLogo(lecture::objet(etab, "palette"));
        // The fields keep their controllers (the shown fields hold them); only their texts change.
        for (const char* cle : kTextes) texteDe(cle).definirTexte(lecture::texte(etab, cle));
        entiersLus.clear();
        for (const char* cle : kEntiers) {
            // A missing plafond shows 25000 and other missing numbers 0, but only a stored integer
            // is remembered in entiersLus.
            const std::string texte = reglages::texteEntier(
                lecture::membre(etab, cle), std::string(cle) == "ardoise_plafond_defaut" ? "25000" : "0");
            texteDe(cle).definirTexte(texte);
            if (const Json* v = lecture::membre(etab, cle))
                if (const auto n = lecture::entier(*v)) entiersLus[cle] = {texte, *n};
        }
        for (const char* op : kOperateurs) {
            std::string numero;
            // The first entry for an operator wins; none leaves its field empty.
            for (const Json& n : lecture::objets(etab, "numeros_marchands"))
                if (lecture::texte(n, "operateur") == op) {
                    numero = lecture::texte(n, "numero");
                    break;
                }
            texteDe(op).definirTexte(numero);
        }
        // Choices are rebuilt from scratch in kChoixDefaut order, dropping any picked before a
        // venue change.
        choix.clear();
        for (const auto& [cle, defaut] : kChoixDefaut) {
            const Json* v = lecture::membre(etab, cle);
            if (!defaut) {
                choix.emplace_back(cle, Json(v && v->is_boolean() && v->get<bool>()));
            } else if (std::string(cle) == "palette") {
                const std::string nom = lecture::texte(lecture::objet(etab, "palette"), "nom");
                choix.emplace_back(cle, Json(v ? nom : std::string(defaut)));
            } else {
                choix.emplace_back(cle, Json(v && v->is_string() ? v->get<std::string>() : std::string(defaut)));
            }
        }
    }

    std::string choixTexte(const std::string& cle) { return lecture::texte(choixDe(cle)); }

    QCoro::Task<> enregistrer() {
        // Saving is refused while the logo uploads; formulaire also leaves the buttons without a
        // handler then.
        if (envoiLogo) co_return;
        const auto* ouvert = std::get_if<PatronOuvert>(&PorteeEtat::de(contexte()).lire(patronProvider));
        if (!ouvert) co_return;
        const auto trim = [](const std::string& t) { return QString::fromStdString(t).trimmed().toStdString(); };
        // The name is the one required field; an empty or blank name stops the save with a
        // message.
        if (trim(texteDe("nom").texte()).empty()) {
            annoncesDe(contexte()).erreur("Donnez le nom du lieu.");
            co_return;
        }
        // Every text, number, choice, the palette and the number list are sent each time, not only
        // what changed.
        Json corps = Json::object();
        for (const char* cle : kTextes) corps[cle] = trim(texteDe(cle).texte());
        for (const char* cle : kEntiers) {
            const std::string texte = texteDe(cle).texte();
            const auto lu = entiersLus.find(cle);
            // Example: a stored -500 shows "-500"; left untouched, -500 is sent from entiersLus,
            // while a retyped "750" is parsed to 750.
            corps[cle] = lu != entiersLus.end() && lu->second.first == texte ? lu->second.second : reglages::entierSaisi(texte);
        }
        // Every choice but palette goes as stored: switches as booleans, selections as strings.
        for (const char* cle : {"type_commerce", "gamme", "mode_encaissement", "prise_commande",
                                "caisse_peut_commander_pour_table", "comptoir_payer_avant_envoi",
                                "pourboires_dans_attendu", "emporter_actif", "emporter_mode", "rapport_soir_canal"})
            corps[cle] = choixDe(cle);
        const std::string nomPalette = choixTexte("palette");
        // Order of resolution: logo takes the logo palette if there is one, then a named palette
        // matching the key, then maquis. The name sent stays the chosen one, with the colours of
        // the palette found.
        std::optional<Palette> resolue = nomPalette == "logo" ? logo : std::nullopt;
        for (const auto& [cle, p] : palettes())
            if (!resolue && cle == nomPalette) resolue = p;
        if (!resolue) resolue = palettes().front().second;
        corps["palette"] = Json{{"nom", nomPalette},
                                {"principale", reglages::hex(resolue->principale)},
                                {"fond", reglages::hex(resolue->fond)},
                                {"accent", reglages::hex(resolue->accent)}};
        Json numeros = Json::array();
        // Blank numbers are left out of the list sent.
        for (const char* op : kOperateurs)
            if (const std::string n = trim(texteDe(op).texte()); !n.empty())
                numeros.push_back(Json{{"operateur", op}, {"numero", n}});
        corps["numeros_marchands"] = numeros;
        // The settings path is built from the venue chosen at the time of saving.
        const std::string chemin = "/patron/" + chemins::segment(ouvert->choisi) + "/reglages";
        Conteneur& c = PorteeEtat::de(contexte());
        const Annonces annonces = annoncesDe(c);
        // Only ErreurApi carries a message for the user; any other failure shows the generic
        // unknown-error text. The session is reloaded only after a successful PATCH.
        try {
            co_await c.lire(apiPatronProvider)->appeler("PATCH", chemin, corps);
            annonces.succes("Réglages enregistrés.");
            co_await c.notifier(patronProvider).recharger();
        } catch (const ErreurApi& e) {
            annonces.erreur(e.message);
        } catch (...) {
            annonces.erreur(textes::erreurInconnue);
        }
    }

    // Called by the photo field with the new address. An empty address drops the logo palette, and
    // a form still set to logo falls back to maquis, so the choice names a tile that is shown.
    void adresseLogo(const std::string& adresse) {
        texteDe("logo_url").definirTexte(adresse);
        if (adresse.empty()) logo.reset();
        if (!logo && choixTexte("palette") == "logo") choixDe("palette") = "maquis";
    }

    // Number fields get a numeric keyboard whatever clavier says; the others use clavier and
    // longueur as given.
    PtrElement champ(const char* cle, std::string libelle, std::optional<std::string> aide = {}, bool chiffres = false,
                     std::optional<TypeClavier> clavier = {}, std::optional<int> longueur = {}) {
        // Only seuil_ecart_validation gets the signed numeric keyboard.
        const bool signe = chiffres && std::string_view(cle) == kEntierSigne;
        return cree<Champ>(ChampsChamp{.libelle = std::move(libelle),
                                       .controleur = &texteDe(cle),
                                       .aide = std::move(aide),
                                       .clavier = chiffres ? std::optional(signe ? TypeClavier::nombreSigne : TypeClavier::nombre)
                                                           : clavier,
                                       .longueurMax = longueur,
                                       .chiffres = chiffres,
                                       .signe = signe},
                           Cle(std::string("champ:") + cle));
    }

    // The new value is stored inside modifier so the form rebuilds with it.
    PtrElement selection(const char* cle, std::string libelle) {
        const std::string k = cle;
        return cree<patron::SelectionPatron>(
            patron::ChampsSelectionPatron{.libelle = std::move(libelle),
                                          .options = options().at(k),
                                          .valeur = choixTexte(k),
                                          .onChanged = [this, k](const std::string& v) { modifier([&] { choixDe(k) = v; }); }},
            Cle("choix:" + k));
    }

    // onChanged ignores the value it receives and stores the opposite of the value shown at build
    // time.
    PtrElement interrupteur(const char* cle, std::string libelle, std::optional<std::string> aide = {}) {
        const std::string k = cle;
        const bool valeur = choixDe(k).is_boolean() && choixDe(k).get<bool>();
        return cree<patron::Interrupteur>(
            patron::ChampsInterrupteur{.libelle = std::move(libelle),
                                       .aide = std::move(aide),
                                       .valeur = valeur,
                                       .onChanged = [this, k, valeur](bool) { modifier([&] { choixDe(k) = !valeur; }); }},
            Cle("interrupteur:" + k));
    }

    // Three preset tiles, plus a fourth for the logo when its colours are known; each shows three
    // 40 px bands and the name, with an ink border when chosen.
    PtrElement tuiles() {
        std::vector<std::pair<std::string, Palette>> liste = palettes();
        if (logo) liste.emplace_back("logo", *logo);
        Enfants t;
        const std::string choisie = choixTexte("palette");
        for (const auto& [cle, p] : liste) {
            const bool active = cle == choisie;
            const std::string k = cle;
            // One button per palette, selected when it is the chosen one.
            t.push_back(cree<Semantique>(
                InfosSemantiques{.role = RoleSemantique::bouton, .selectionne = active},
                tape(boite({.decoration = DecorationBoite{.couleur = P::blanc.rgba(),
                                                          .bordure = Bordure::toutes(
                                                              (active ? P::encre : P::ligne).rgba(), 2),
                                                          .rayons = Rayons::tous(12)},
                            .enfant = cree<Decoupe>(
                                suivi::pile({rangee({bande(p.principale), bande(p.accent), bande(p.fond)}),
                                             cree<Rembourrage>(
                                                 Marges::symetriques(10, 8),
                                                 texte(p.nom, {.style = jetons::texte(jetons::t(14, 20),
                                                                                      {.couleur = P::encre,
                                                                                       .graisse = 800})}))}),
                                FormeDecoupe::arrondi, Rayons::tous(10))},
                           Cle("palette:" + cle)),
                     [this, k] { modifier([&] { choixDe("palette") = k; }); })));
        }
        // Two columns with the logo tile (four tiles in two rows), three without it (one row).
        return cree<Grille>(logo ? 2 : 3, 8, std::move(t), true, Cle("palettes"));
    }

    // The logo is the shared photo field's: it uploads at once and reports the colours of the
    // picture, then its address; the form saves neither until "Enregistrer".
    PtrElement champLogo(const std::string& etablissement) {
        return cree<carte::ChampPhoto>(
            carte::ChampsChampPhoto{
                .titre = "Logo",
                .aide = "Il s’affiche sur la carte de vos clients et sur vos cartes de table. Votre carte prend ses "
                        "couleurs ; vous pouvez en choisir d’autres ci-dessus.",
                .url = texteDe("logo_url").texte(),
                .surUrl = [g = garde(), this](const std::string& adresse) {
                    // The guard drops reports that arrive after the state is gone.
                    if (g) modifier([&] { adresseLogo(adresse); });
                },
                .chemin = "/patron/" + chemins::segment(etablissement) + "/logo",
                .surPalette = [g = garde(), this](std::optional<Json> palette) {
                    if (!g) return;
                    // A photo with no readable colours clears the logo tile; one with colours
                    // selects it at once.
                    modifier([&] {
                        logo = palette ? reglages::tuileLogo(*palette) : std::nullopt;
                        if (logo) choixDe("palette") = "logo";
                    });
                },
                .surEnvoi = [g = garde(), this](bool envoi) {
                    // envoiLogo follows the upload so the save stays off until it ends.
                    if (g) modifier([&] { envoiLogo = envoi; });
                }},
            Cle("champ:logo_url"));
    }

    PtrElement formulaire(bool large, const PatronOuvert& ouvert) {
        // While saving or uploading, both Enregistrer buttons get no tap handler.
        const bool inerte = enregistrement.active() || envoiLogo;
        auto bouton = [&](const char* cle) {
            return cree<Bouton>(
                ChampsBouton{.libelle = "Enregistrer", .onTap = inerte ? std::function<void()>() : enregistrement.sur([this] { return enregistrer(); })},
                Cle(cle));
        };
        const std::string nomCourt = lecture::texte(ouvert.etab(), "nom_court");
        // Each card gets the key "carte:" plus its name and stacks its content with 12 px gaps.
        const auto carte = [](const char* titre, Enfants contenu, const char* cle) {
            return cree<patron::CartePatron>(patron::ChampsCartePatron{.titre = titre, .contenu = suivi::pile(std::move(contenu), 12)},
                                             Cle(std::string("carte:") + cle));
        };
        Enfants cartes{
            carte("Le lieu",
                  {champ("nom", "Nom"), champ("quartier", "Quartier"),
                   champ("whatsapp_patron", "WhatsApp du patron", {}, false, TypeClavier::telephone),
                   selection("type_commerce", "Type de commerce"), selection("gamme", "Gamme"),
                   champ("lien_avis_google", "Lien vers votre avis Google", {}, false, TypeClavier::url)},
                  "lieu"),
            carte("Couleurs de votre carte",
                  {tuiles(), champLogo(ouvert.choisi),
                   champ("phrase_carte", "Votre phrase sur les cartes de table (facultatif)",
                         "Exemple : « Poisson braisé tous les soirs ». Elle s’imprime sous « Le menu est ici. »", false,
                         std::nullopt, 40)},
                  "couleurs"),
            carte("Commande et encaissement",
                  {selection("prise_commande", "À table, qui prend la commande ?"),
                   selection("mode_encaissement", "Qui encaisse ?"),
                   interrupteur("caisse_peut_commander_pour_table", "La caisse peut commander pour une table"),
                   interrupteur("comptoir_payer_avant_envoi", "Au comptoir : payé avant d’aller en cuisine", "Conseillé"),
                   interrupteur("pourboires_dans_attendu", "Pourboires en espèces dans la caisse"),
                   champ("seuil_ecart_validation", "Écart de caisse qui demande un gérant (F)", {}, true),
                   champ("ardoise_plafond_defaut", "Plafond d’ardoise par client (F)",
                         "Au-delà, mettre sur l’ardoise demande votre accord. Un client peut avoir son propre plafond "
                         "(page Ardoises).",
                         true),
                   champ("mtn_momo", "Numéro marchand MTN MoMo", {}, false, TypeClavier::telephone),
                   champ("moov_money", "Numéro marchand Moov Money", {}, false, TypeClavier::telephone),
                   champ("celtiis_cash", "Numéro marchand Celtiis Cash", {}, false, TypeClavier::telephone)},
                  "encaissement"),
            carte("À emporter",
                  {interrupteur("emporter_actif", "Commandes à emporter"),
                   selection("emporter_mode", "Sans paiement à l’avance"),
                   champ("emporter_seuil_confirmation", "Montant à confirmer (F)", {}, true)},
                  "emporter"),
            carte("Service et cuisine",
                  {champ("heure_bascule", "Fin de la journée (heure de bascule)",
                         "Une vente après minuit compte dans la soirée de la veille.", false, TypeClavier::dateHeure),
                   champ("retard_cuisine_min", "Ticket cuisine en retard après (minutes)", {}, true),
                   champ("retard_bar_min", "Ticket bar en retard après (minutes)", {}, true)},
                  "service"),
            carte("Rapport du soir",
                  {selection("rapport_soir_canal", "Recevoir le rapport par"),
                   texte("Envoyé à la clôture de la journée : ventes, encaissé, offerts, annulations, écarts de caisse.",
                         {.style = jetons::texte(jetons::t(14, 20), {.couleur = P::attenue})})},
                  "rapport")};
        // Wide screens put the cards in two columns with 16 px gaps; narrow ones stack them.
        PtrElement grille = large ? PtrElement(cree<Grille>(2, 16, std::move(cartes), false)) : suivi::pile(std::move(cartes), 16);
        // The save button appears twice, in the header and right-aligned at the bottom, under
        // distinct keys.
        return suivi::pile(
            {cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                 .titre = "Réglages",
                 .sousTitre = nomCourt.empty() ? std::nullopt
                                               : std::optional<std::string>("Votre carte : " + nomCourt + reglages::suffixeCarte()),
                 .action = bouton("enregistrer")}),
             grille, suivi::vide(16), cree<Aligner>(Alignement::centreDroite(), bouton("enregistrer-bas"), 1.0)});
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            // The chosen venue, or the first one when no id matches.
            const Json* etab = &ouvert->etablissements.front();
            for (const Json& e : ouvert->etablissements)
                if (lecture::texte(e, "id") == ouvert->choisi) etab = &e;
            // Refilling only on a new venue id keeps unsaved edits through rebuilds; a reloaded
            // session for the same venue leaves the fields as typed.
            if (!rempliPour || *rempliPour != lecture::texte(*etab, "id")) remplir(*etab);
            return formulaire(patron::ecranLarge(ctx), *ouvert);
        });
    }
};

} // namespace

std::unique_ptr<State> PageReglages::creerEtat() const {
    return std::make_unique<EtatReglages>();
}
