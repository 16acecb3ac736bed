/*
 * Holds the operation catalogue as one static table built on first use and answers lookups by type
 * with a linear scan over it. A lookup that misses gives no roles and the lowest level, so callers
 * need not test for an unknown type first.
 */
#include "noyau/niveaux.h"

#include <algorithm>

namespace operations {

const std::vector<EntreeOperation>& catalogue() {
    // A function-local static is built once, on the first call, and lives to the end of the
    // program; every string_view in it points at a string literal, so none dangles. Each entry is
    // the type, its accepted actors, then its level text.
    static const std::vector<EntreeOperation> entrees = {
        {"appareil.lier_local", {"systeme"}, "aucune"},
        {"appel.creer", {"client"}, "aucune"},
        {"appel.traiter", {"serveur", "gerant", "patron", "caissier"}, "aucune"},
        {"ardoise.rembourser", {"serveur", "caissier", "gerant", "patron"}, "aucune"},
        {"ardoise.remettre", {"gerant", "patron"}, "pin"},
        {"autorite.prendre", {"caissier", "gerant", "patron"}, "pin+validateur"},
        {"caisse.cloturer", {"caissier", "gerant", "patron"}, "pin|pin+validateur"},
        {"caisse.comptage_tardif", {"gerant", "patron"}, "pin+validateur"},
        {"caisse.depense", {"caissier", "gerant", "patron", "serveur"}, "pin|pin+validateur"},
        {"caisse.expliquer_ecart", {"caissier", "gerant", "patron"}, "pin|pin+validateur"},
        {"caisse.ouvrir", {"serveur", "gerant", "patron", "caissier"}, "pin"},
        {"cloture.corriger", {"gerant", "patron"}, "pin+validateur"},
        {"commande.envoyer", {"client", "serveur", "gerant", "patron", "caissier"}, "aucune"},
        {"commande.non_retiree", {"systeme"}, "aucune"},
        {"commande.refuser", {"serveur", "gerant", "patron"}, "pin"},
        {"commande.valider", {"serveur", "gerant", "patron"}, "pin"},
        {"emporter.confirmer", {"serveur", "gerant", "patron", "caissier", "systeme"}, "aucune"},
        {"emporter.recevoir", {"systeme"}, "aucune"},
        {"emporter.refuser", {"serveur", "gerant", "patron", "caissier"}, "aucune"},
        {"emporter.retirer", {"serveur", "gerant", "patron", "caissier"}, "aucune"},
        {"facture.avoir", {"gerant", "patron"}, "pin"},
        {"facture.demander", {"serveur", "caissier", "gerant", "patron"}, "aucune"},
        {"journee.basculer", {"systeme"}, "aucune"},
        {"journee.cloturer", {"gerant", "patron"}, "pin"},
        {"ligne.annuler", {"serveur", "gerant", "patron", "caissier"}, "pin+validateur"},
        {"ligne.confirmer_epuisee", {"serveur", "gerant", "patron"}, "pin"},
        {"ligne.remise", {"serveur", "gerant", "patron", "caissier"}, "pin+validateur"},
        {"ligne.remise_annuler", {"gerant", "patron"}, "pin+validateur"},
        {"ligne.servir", {"serveur", "gerant", "patron", "caissier", "cuisine", "bar"}, "aucune"},
        {"ligne.signaler_epuisee", {"cuisine", "bar"}, "aucune"},
        {"lignes.deplacer", {"serveur", "gerant", "patron"}, "pin"},
        {"livraison.preparer", {"serveur", "caissier", "gerant", "patron"}, "aucune"},
        {"livraison.statut", {"serveur", "caissier", "gerant", "patron"}, "aucune"},
        {"message.envoyer", {"client", "serveur", "caissier", "gerant", "patron"}, "aucune"},
        {"message.lire", {"serveur", "caissier", "gerant", "patron"}, "aucune"},
        {"paiement.enregistrer", {"serveur", "gerant", "patron", "caissier"}, "aucune|pin+validateur"},
        {"paiement.inverser", {"serveur", "gerant", "patron", "caissier"}, "pin+validateur"},
        {"pin.blocage", {"systeme"}, "aucune"},
        {"plat.disponible", {"cuisine", "bar", "gerant", "patron"}, "aucune"},
        {"plat.epuise", {"cuisine", "bar", "gerant", "patron"}, "aucune"},
        {"pointage.corriger", {"gerant", "patron"}, "pin+validateur"},
        {"pointage.enregistrer", {"serveur", "gerant", "patron", "caissier", "employe"}, "pin"},
        {"remise_caisse.accepter", {"caissier", "gerant", "patron"}, "pin"},
        {"remise_caisse.creer", {"serveur"}, "pin"},
        {"reservation.enregistrer", {"serveur", "caissier", "gerant", "patron"}, "aucune"},
        {"reservation.statut", {"serveur", "caissier", "gerant", "patron"}, "aucune"},
        {"session.demander_addition", {"client", "serveur", "gerant", "patron", "caissier"}, "aucune"},
        {"session.deplacer", {"serveur", "gerant", "patron"}, "pin"},
        {"session.expirer", {"systeme"}, "aucune"},
        {"session.fusionner", {"serveur", "gerant", "patron"}, "pin"},
        {"session.liberer", {"serveur", "gerant", "patron", "caissier"}, "aucune|pin+validateur"},
        {"session.ouvrir", {"serveur", "gerant", "patron", "caissier"}, "aucune"},
        {"session.rejoindre", {"client"}, "aucune"},
        {"stock.inventaire", {"gerant", "patron"}, "pin"},
        {"stock.mouvement", {"gerant", "patron", "caissier"}, "aucune"},
        {"stock.reception", {"gerant", "patron", "caissier"}, "pin"},
        {"ticket.statut", {"cuisine", "bar", "gerant", "patron"}, "aucune"},
    };
    // Returns a reference to the static table, so no copy is made per call and the addresses of
    // its entries stay stable, which trouver and roles rely on.
    return entrees;
}

namespace {

// Finds the entry whose type equals the argument exactly, character for character; the first match
// wins, so a type listed twice would hide its later entry.
const EntreeOperation* trouver(std::string_view type) {
    const auto& entrees = catalogue();
    const auto it = std::find_if(entrees.begin(), entrees.end(),
                                 [&](const EntreeOperation& e) { return e.type == type; });
    // A pointer into the static table, or nullptr on a miss; the pointer stays valid for the life
    // of the program.
    return it == entrees.end() ? nullptr : &*it;
}

} // namespace

std::string_view niveau(std::string_view type) {
    const EntreeOperation* entree = trouver(type);
    // niveau("ligne.remise") finds its entry and gives "pin+validateur"; niveau("ligne.inconnue")
    // misses and gives "aucune", the same answer as an operation that needs no proof, so this call
    // cannot tell a miss from a real "aucune". A combined level such as "pin|pin+validateur" is
    // returned whole; this file never splits it.
    return entree ? entree->niveau : "aucune";
}

std::span<const std::string_view> roles(std::string_view type) {
    const EntreeOperation* entree = trouver(type);
    // An empty span on a miss: roles("x") has size 0.
    if (!entree) return {};
    // The span views the entry's vector inside the static table, so it stays valid after the call;
    // roles("remise_caisse.creer") gives one actor, "serveur".
    return entree->roles;
}

} // namespace operations
