/*
 * Shows this device's ticket printers as a dialog with one card per printer, each offering a test
 * page and its edit form, plus a button to add one. The list rebuilds from the printer and app
 * providers it watches. One Occupation, made by AvecOccupation, is shared by every card and the
 * add button, so a test page or an open form blocks the other actions until it ends. Opening a
 * form awaits its dialog, so the list stays busy until that form closes.
 */
#include "ecrans/imprimantes/imprimantes.h"

#include "ecrans/commun/occupation.h"
#include "ecrans/imprimantes/fiche_imprimante.h"
#include "etat/appli_notifier.h"
#include "etat/impression.h"
#include "etat/imprimantes.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"
#include "noyau/impression/tickets_caisse.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/bouton.h"
#include "ui/dialogue.h"
#include "ui/icone.h"
#include "ui/petits_elements.h"
#include "ui/texte.h"
#include "ui/vide.h"

using namespace moteur;
using impression::Imprimante;
using impression::Liaison;
using impression::Usage;

namespace {

const char* const traceImprimante =
    R"(<path d="M6 9V3h12v6"/><path d="M6 18H4a2 2 0 0 1-2-2v-5a2 2 0 0 1 2-2h16a2 2 0 0 1 2 2v5a2 2 0 0 1-2 2h-2"/>)"
    R"(<path d="M6 14h12v7H6z"/>)";

// "192.168.1.50 · papier 80 mm · Cuisine, Caisse · tiroir-caisse"
std::string resume(const Imprimante& i) {
    std::vector<std::string> parties;
    // A network printer is summarized by its address, the others by their connection label.
    parties.push_back(i.liaison == Liaison::reseau ? i.adresse : libelleLiaison(i.liaison));
    parties.push_back(i.colonnes < 48 ? "papier 58 mm" : "papier 80 mm");
    std::string usages;
    // Uses are listed in this fixed order whatever their stored order, e.g. Bluetooth, 32 columns,
    // bar only and no drawer give "Bluetooth · papier 58 mm · Bar".
    for (Usage u : {Usage::cuisine, Usage::bar, Usage::caisse})
        if (i.sert(u)) usages += (usages.empty() ? "" : ", ") + libelleUsage(u);
    parties.push_back(usages);
    if (i.tiroir) parties.push_back("tiroir-caisse");
    std::string texte;
    for (const auto& p : parties) {
        // Empty parts, such as a printer with no use, are skipped along with their separator.
        if (p.empty()) continue;
        if (!texte.empty()) texte += " · ";
        texte += p;
    }
    return texte;
}

QCoro::Task<> ficheImprimantes(Contexte& ctx, std::optional<Imprimante> imprimante) {
    // An existing printer's name titles the form; a new one gets "Nouvelle imprimante".
    std::string titre = imprimante ? imprimante->nom : "Nouvelle imprimante";
    auto ouverture = ouvrirDialogue<bool>(
        ctx, [imprimante](Contexte&) { return cree<FicheImprimante>(imprimante); }, std::move(titre));
    // Completes only when the form closes; its bool result is not used.
    co_await std::move(ouverture);
}

// Prints the test page on one printer; says how it went.
QCoro::Task<> essayer(Annonces annonces, std::shared_ptr<const Impression> service, Imprimante imprimante, std::string lieu) {
    const impression::Ticket ticket = impression::ticketEssai(imprimante.colonnes, imprimante.nom, lieu);
    // A returned message means the test failed and is shown as an error; no message means success.
    const std::optional<std::string> message = co_await service->surImprimante(imprimante, ticket);
    if (message)
        annonces.erreur(*message);
    else
        annonces.succes("Ticket d’essai envoyé à « " + imprimante.nom + " ».");
}

// One action at a time on the list: a test page, or the form of one printer.
PtrElement carte(Contexte& ctx, Occupation& occupation, const Imprimante& i, const std::string& lieu) {
    Conteneur& conteneur = PorteeEtat::de(ctx);
    auto titre =
        rangee(Enfants{cree<Icone>(traceImprimante, 20),
                       cree<Etendu>(texte(i.nom, {.style = jetons::texte(jetons::t16, {.graisse = 700})}))},
               10);
    auto ligne = texte(resume(i), {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})});
    auto boutons = rangee(
        Enfants{cree<Bouton>(ChampsBouton{.libelle = "Imprimer un essai",
                                          .variante = Variante::secondaire,
                                          .onTap = occupation.sur([&conteneur, i, lieu] {
                                              return essayer(annoncesDe(conteneur), conteneur.lire(impressionProvider), i, lieu);
                                          })},
                             Cle("essai:" + i.id)),
                cree<Bouton>(ChampsBouton{.libelle = "Modifier",
                                          .variante = Variante::secondaire,
                                          .onTap = occupation.sur([&ctx, i] { return ficheImprimantes(ctx, i); })},
                             Cle("modifier:" + i.id))},
        8);
    return cree<Carte>(colonne(Enfants{titre, ligne, boutons}, 8, AlignementTransversal::debut), Couleurs::blanc.rgba(),
                       Cle(i.id));
}

PtrElement listeImprimantes(Contexte& ctx, Surveillant& s, Occupation& occupation) {
    const auto& valeur = s.surveiller(imprimantesProvider);
    const std::vector<Imprimante> vide;
    // A list not yet read, or whose read failed, shows as empty, so the "Aucune imprimante"
    // placeholder appears.
    const std::vector<Imprimante>& imprimantes = valeur.donnee() ? *valeur.donnee() : vide;
    std::string lieu;
    // The venue name goes on the test page; it stays empty until the app is ready.
    if (const Pret* pret = pretDe(s.surveiller(appliProvider))) lieu = pret->configuration.nomEtablissement();

    Enfants enfants;
    if (imprimantes.empty())
        enfants.push_back(cree<::Vide>(
            "Aucune imprimante", "Sans imprimante, tout marche quand même : la cuisine lit ses commandes à "
                                 "l’écran."));
    for (const auto& i : imprimantes)
        enfants.push_back(carte(ctx, occupation, i, lieu));
    enfants.push_back(
        cree<Bouton>(ChampsBouton{.libelle = "Ajouter une imprimante",
                                  .pleineLargeur = true,
                                  .onTap = occupation.sur([&ctx] { return ficheImprimantes(ctx, std::nullopt); })},
                     Cle("ajouter")));
    return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
}

} // namespace

QCoro::Task<> ouvrirImprimantes(Contexte& ctx) {
    auto ouverture = ouvrirDialogue<bool>(
        ctx,
        [](Contexte&) {
            // AvecOccupation owns the Occupation; the Consommateur inside rebuilds the list from
            // what it watches without recreating it.
            return cree<AvecOccupation>([](Contexte&, Occupation& occupation) {
                return cree<Consommateur>([&occupation](Contexte& ctx, Surveillant& s) {
                    return listeImprimantes(ctx, s, occupation);
                });
            });
        },
        "Imprimantes",
        OptionsDialogue{.description = "Imprimantes de tickets de cet appareil : sur le réseau du lieu, en "
                                       "Bluetooth ou par câble."});
    // Wraps the dialog's task to drop its optional result and give the promised Task<>.
    return [](QCoro::Task<std::optional<bool>> t) -> QCoro::Task<> {
        co_await std::move(t);
    }(std::move(ouverture));
}
