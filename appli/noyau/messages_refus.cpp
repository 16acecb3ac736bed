/*
 * Translates the server's refusal codes into French sentences for staff. The table is built once,
 * on first use, and is searched in order, so the first entry with a given code wins. Its
 * string_views point at literals that live for the whole program. `messageRefus` tries the table
 * first, then the server's own message, then a generic sentence.
 */
#include "noyau/messages_refus.h"

namespace messages {

const std::vector<std::pair<std::string_view, std::string_view>>& textesRefus() {
    // Adding a code means adding one pair here. The position of an entry matters only if a code
    // appears twice.
    static const std::vector<std::pair<std::string_view, std::string_view>> textes = {
        {"plafond_ardoise_depasse", "Plafond de l’ardoise dépassé : il faut le code du patron."},
        {"prix_a_saisir", "Indiquez le prix de ce plat (prix selon la taille)."},
        {"emecef_inactif",
         "La facture normalisée n’est pas activée ou son réglage est incomplet (espace patron)."},
        {"facture_deja_emise", "Cette addition a déjà sa facture normalisée."},
        {"facture_deja_annulee", "Cette facture a déjà un avoir."},
        {"addition_non_reglee", "Encaissez toute l’addition avant la facture normalisée."},
        {"addition_vide", "Rien à facturer sur cette addition."},
        {"regime_fiscal_manquant", "Le patron doit indiquer le régime fiscal (TPS ou réel)."},
        {"groupe_taxation_invalide", "Un plat a un groupe de taxation inconnu."},
        {"ifu_client_invalide", "L’IFU du client compte 13 chiffres."},
        {"reference_invalide", "Code MECeF/DGI de la facture d’origine invalide."},
        {"ecart_total", "Le total de la facture ne correspond pas à l’addition."},
        {"droits_insuffisants", "Votre rôle ne permet pas cette action."},
        {"pin_faux", "Code incorrect."},
        {"pin_bloque", "Trop de codes faux : réessayez dans 5 minutes."},
        {"validateur_requis", "Il faut le code d’un gérant ou du patron."},
        {"validateur_invalide", "Le code du gérant est incorrect."},
        {"motif_obligatoire", "Indiquez un motif."},
        {"etat_invalide", "Ce n’est plus possible dans l’état actuel. Rafraîchissez l’écran."},
        {"introuvable", "Introuvable : l’écran n’est peut-être plus à jour."},
        {"plat_epuise", "Ce plat est épuisé."},
        {"option_invalide", "Choisissez les options demandées."},
        {"deja_paye", "C’est déjà payé."},
        {"montant_invalide", "Montant invalide."},
        {"reference_sms_invalide", "La référence du SMS doit avoir au moins 6 caractères."},
        {"reference_sms_deja_utilisee", "Cette référence de SMS a déjà servi."},
        {"pas_de_monnaie_en_mobile_money", "Pas de monnaie sur un paiement Mobile Money."},
        {"explication_obligatoire", "Expliquez l’écart pour clôturer."},
        {"caisse_fermee", "Votre caisse n’est pas ouverte."},
        {"signature_invalide", "Signature de l’appareil refusée. Liez à nouveau cet appareil."},
        {"appareil_revoque", "Cet appareil a été retiré par le patron."},
        {"delai_depasse", "Délai dépassé."},
        {"donnees_invalides", "Données invalides."},
        {"validation_patron_demandee", "Demande envoyée au patron : il valide depuis son téléphone."},
        {"hors_ligne", "Hors ligne : utilisez l’appli Brasto pour continuer sans internet."},
        {"reseau", "Connexion impossible. Vérifiez le réseau et réessayez."},
        {"code_promo_invalide", "Code promo inconnu, expiré ou déjà utilisé."},
    };
    return textes;
}

std::string messageRefus(std::optional<std::string_view> code, std::optional<std::string_view> message) {
    // Code "pin_faux" gives "Code incorrect.". An unknown code "xyz" with the message "Stock bas"
    // gives "Stock bas".
    if (code) {
        for (const auto& [cle, texte] : textesRefus()) {
            if (cle == *code) return std::string(texte);
        }
    }
    // An empty message is treated like a missing one, so the generic sentence is used instead of a
    // blank.
    if (message && !message->empty()) return std::string(*message);
    return "Action refusée.";
}

} // namespace messages
