// Cash: registers and waiters' cash opened with a float, payments against what is left to pay, and
// the blind closing that compares the counted cash with what the venue expects.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <algorithm>
#include <array>

namespace essai::lieu {
namespace {

// This is the shared refusal text when the state no longer allows an operation, such as a reused
// id, an already-corrected payment or a closed session.
const char* const kEtatInvalide = "Ce n’est plus possible dans l’état actuel. Rafraîchissez l’écran.";
// Payments made by these means need an SMS reference and are totalled per means in vue.
const std::array<const char*, 3> kMobileMoney{"mtn_momo", "moov_money", "celtiis_cash"};

// The limit of a tab opened at the register.
constexpr long long kPlafondNouvelleArdoise = 10000;

// Returns the role of a team member by id. An empty id or an unknown member gives an empty string,
// so an empty result also means "not a member".
std::string roleDe(const Json& etat, const std::string& membre) {
    const Json* m = membre.empty() ? nullptr : parId(etat["equipe"]["membres"], membre);
    return m ? texte(*m, "role") : std::string();
}

// Creates the movements array on first use so callers can search it and append to it without
// checking first.
Json& mouvements(Json& etat) {
    if (!etat.contains("mouvements")) etat["mouvements"] = Json::array();
    return etat["mouvements"];
}

bool mobileMoney(const std::string& moyen) {
    return std::find(kMobileMoney.begin(), kMobileMoney.end(), moyen) != kMobileMoney.end();
}

// A register awaiting a gap explanation still counts as open here. That lets it be counted again
// and blocks a second register for the same member. Payments, repayments and cash-outs, however,
// require the status "ouverte" exactly.
bool ouverte(const Json& caisse) {
    return texte(caisse, "statut") == "ouverte" || texte(caisse, "statut") == "ecart_a_expliquer";
}

// Finds the open register of a member, and is used both to refuse a second open register and to
// answer "/equipe/ma-caisse". An empty member gives none, so registers with no member never
// conflict.
const Json* caisseDeMembre(const Json& etat, const std::string& membre) {
    if (membre.empty()) return nullptr;
    for (const Json& caisse : etat["caisses"])
        if (texte(caisse, "membre") == membre && ouverte(caisse)) return &caisse;
    return nullptr;
}

// What the venue expects in the drawer: the float, the cash taken (tips included), less cash-outs.
long long especesAttendues(const Json& etat, const Json& caisse) {
    // Example: a float of 20 000, cash-outs of 5 000, one cash payment of 3 000 with a 500 tip and
    // one cash repayment of 2 000 give 20 000 − 5 000 + 3 500 + 2 000 = 20 500. Corrections carry
    // negative amounts on the same register, so they subtract.
    long long attendu = entier(caisse, "fond_declare") - entier(caisse, "depenses");
    for (const Json& paiement : etat["paiements"])
        if (texte(paiement, "caisse") == texte(caisse, "id") && texte(paiement, "moyen") == "especes")
            attendu += entier(paiement, "montant") + entier(paiement, "pourboire");
    // A const state cannot create the array, so a missing one reads as empty.
    for (const Json& mouvement : etat.value("mouvements", Json::array()))
        if (texte(mouvement, "caisse") == texte(caisse, "id") && texte(mouvement, "type") == "remboursement" &&
            texte(mouvement, "moyen") == "especes")
            attendu += entier(mouvement, "montant");
    return attendu;
}

// The register as "/equipe/ma-caisse" and the closing results describe it.
Json vue(const Json& etat, const Json& caisse) {
    // Every payment on the register is counted, corrections included. Mobile money is totalled per
    // means and tab payments as credit.
    Json mobile = Json::object();
    long long nombre = 0;
    long long credit = 0;
    for (const Json& paiement : etat["paiements"]) {
        if (texte(paiement, "caisse") != texte(caisse, "id")) continue;
        ++nombre;
        const std::string moyen = texte(paiement, "moyen");
        if (mobileMoney(moyen)) mobile[moyen] = entier(mobile, moyen.c_str()) + entier(paiement, "montant");
        if (moyen == "ardoise") credit += entier(paiement, "montant");
    }
    Json v{{"id", caisse["id"]},
           {"type", caisse["type"]},
           {"membre", caisse["membre"]},
           {"statut", caisse["statut"]},
           {"ouverte_le", caisse["ouverte_le"]},
           {"fond_declare", entier(caisse, "fond_declare")},
           {"nombre_encaissements", nombre},
           {"mobile_money", std::move(mobile)},
           {"a_credit", credit},
           {"depenses", entier(caisse, "depenses")},
           {"remises_en_attente", entier(caisse, "remises_en_attente")}};
    // These fields exist only once the register has been counted, so they appear only after a
    // closing attempt.
    for (const char* cle : {"ecart", "especes_comptees", "cloturee_le"})
        if (caisse.contains(cle)) v[cle] = caisse[cle];
    return v;
}

// Opens a register or a waiter's cash with a declared float.
Json ouvrir(Operation& op) {
    const std::string id = texte(op.donnees, "caisse");
    const std::string type = texte(op.donnees, "type");
    const std::string membre = texte(op.donnees, "membre");
    // A missing float reads as −1 and is refused, while a float of 0 is accepted.
    const long long fond = entier(op.donnees, "fond", -1);
    if (id.empty() || (type != "caisse" && type != "serveur") || fond < 0)
        return refusee("donnees_invalides", "Données invalides.");
    // Refuses a reused register id, and a member who already has an open register, including one
    // awaiting an explanation.
    if (parId(op.etat["caisses"], id) || caisseDeMembre(op.etat, membre))
        return refusee("etat_invalide", kEtatInvalide);
    op.etat["caisses"].push_back({{"id", id},
                                  {"type", type},
                                  {"membre", membre.empty() ? Json() : Json(membre)},
                                  {"statut", "ouverte"},
                                  {"ouverte_le", op.maintenant},
                                  {"fond_declare", fond},
                                  {"depenses", 0}});
    return acceptee();
}

// Records a payment against a table session or a single order after validating it. It can charge a
// tab, and it settles the bill when the amount clears what is left.
Json payer(Operation& op) {
    const Json& d = op.donnees;
    const std::string id = texte(d, "paiement");
    const std::string moyen = texte(d, "moyen");
    const std::string session = texte(d, "session");
    const std::string commande = texte(d, "commande");
    const long long montant = entier(d, "montant");
    const long long pourboire = entier(d, "pourboire");
    // Exactly one of session or order must be named.
    if (id.empty() || moyen.empty() || (session.empty() == commande.empty()))
        return refusee("donnees_invalides", "Données invalides.");
    // A reused payment id is refused, so a repeated request cannot pay twice.
    if (parId(op.etat["paiements"], id)) return refusee("etat_invalide", kEtatInvalide);
    const Json* caisse = parId(op.etat["caisses"], texte(d, "caisse"));
    if (!caisse || texte(*caisse, "statut") != "ouverte")
        return refusee("caisse_fermee", "Votre caisse n’est pas ouverte.");
    if (montant < 1 || pourboire < 0) return refusee("montant_invalide", "Montant invalide.");

    // For an order, what is left is the lines not cancelled or sold out, less their discounts,
    // less every payment naming the order. Example: lines of 3 000 and 2 000 with a 500 discount
    // and one payment of 1 500 leave 3 000.
    long long reste = 0;
    if (!session.empty()) {
        const Json* s = parId(op.etat["sessions"], session);
        if (!s) return refusee("introuvable", "Introuvable : l’écran n’est peut-être plus à jour.");
        reste = resteSession(op.etat, session);
    } else {
        const Json* c = parId(op.etat["commandes"], commande);
        if (!c) return refusee("introuvable", "Introuvable : l’écran n’est peut-être plus à jour.");
        for (const Json& ligne : (*c)["lignes"])
            if (texte(ligne, "statut") != "annulee" && texte(ligne, "statut") != "epuisee")
                reste += entier(ligne, "montant") - entier(ligne, "remise");
        for (const Json& p : op.etat["paiements"])
            if (texte(p, "commande") == commande) reste -= entier(p, "montant");
    }
    if (reste <= 0) return refusee("deja_paye", "C’est déjà payé.");
    // A payment may not exceed what is left, so partial payments add up to the bill and never go
    // over it.
    if (montant > reste) return refusee("montant_invalide", "Montant invalide.");
    if (mobileMoney(moyen)) {
        const std::string reference = texte(d, "reference_sms");
        // The SMS reference must have at least 6 characters and must not match the reference of
        // any recorded payment.
        if (reference.size() < 6)
            return refusee("reference_sms_invalide", "La référence du SMS doit avoir au moins 6 caractères.");
        for (const Json& p : op.etat["paiements"])
            if (texte(p, "reference_sms") == reference)
                return refusee("reference_sms_deja_utilisee", "Cette référence de SMS a déjà servi.");
    }
    // The amount received is optional. When given, it must cover the amount plus the tip: 5 000
    // with a 500 tip needs at least 5 500.
    if (moyen == "especes" && d.contains("montant_recu") && entier(d, "montant_recu") < montant + pourboire)
        return refusee("montant_invalide", "Montant invalide.");
    Json* ardoise = nullptr;
    if (moyen == "ardoise") {
        const Json nouvelle = d.value("nouvelle_ardoise", Json());
        // A new tab is created with a 10 000 limit only if its id is unknown; otherwise the
        // existing tab is used.
        if (nouvelle.is_object()) {
            if (texte(nouvelle, "id").empty() || texte(nouvelle, "nom").empty())
                return refusee("donnees_invalides", "Données invalides.");
            if (!parId(op.etat["ardoises"], texte(nouvelle, "id")))
                op.etat["ardoises"].push_back({{"id", nouvelle["id"]},
                                               {"nom", nouvelle["nom"]},
                                               {"telephone", texte(nouvelle, "telephone")},
                                               {"solde", 0},
                                               {"plafond", kPlafondNouvelleArdoise},
                                               {"actif", true}});
            ardoise = parId(op.etat["ardoises"], texte(nouvelle, "id"));
        } else {
            ardoise = parId(op.etat["ardoises"], texte(d, "ardoise"));
        }
        if (!ardoise) return refusee("introuvable", "Introuvable : l’écran n’est peut-être plus à jour.");
        // Going over the limit needs the validator to be a member with the "patron" role. Example:
        // a balance of 8 000 plus 3 000 gives 11 000, above 10 000, so it is refused for anyone
        // else.
        if (entier(*ardoise, "solde") + montant > entier(*ardoise, "plafond") &&
            roleDe(op.etat, texte(op.enveloppe, "validateur")) != "patron")
            return refusee("plafond_ardoise_depasse", "Plafond de l’ardoise dépassé : il faut le code du patron.");
    }

    if (ardoise) {
        (*ardoise)["solde"] = entier(*ardoise, "solde") + montant;
        // The date of the oldest debt is set once and stays until a repayment brings the balance
        // back to 0.
        if (!ardoise->contains("plus_ancienne_dette")) (*ardoise)["plus_ancienne_dette"] = op.maintenant;
    }
    // The stored payment is the request data as sent, plus its id, time and author. inverser later
    // reads the tab and lines from it.
    Json paiement = d;
    paiement["id"] = id;
    paiement["enregistre_le"] = op.maintenant;
    paiement["auteur"] = op.enveloppe.value("auteur", Json());
    op.etat["paiements"].push_back(paiement);

    // Lines paid one by one, then the whole bill once nothing is left.
    for (const Json& part : d.value("lignes", Json::array()))
        for (Json& c : op.etat["commandes"])
            if (Json* ligne = parId(c["lignes"], texte(part, "ligne"))) (*ligne)["payee"] = true;
    // Paying exactly what is left marks every order of the session, or the single order, as paid
    // and settled, and closes the session.
    if (montant == reste) {
        for (Json& c : op.etat["commandes"]) {
            // Skips orders that match neither the session nor the order being paid.
            if ((session.empty() || texte(c, "session") != session) && (commande.empty() || texte(c, "id") != commande))
                continue;
            for (Json& ligne : c["lignes"])
                ligne["payee"] = true;
            c["reglee"] = true;
        }
        if (!session.empty()) fermerSession(op.etat, session, op.maintenant);
    }
    // Reports what is still to pay after this payment.
    return accepteeAvec({{"reste_a_payer", reste - montant}});
}

// A correction: a payment of the opposite amount that names the one it cancels, on the same bill and
// register. A payment is corrected once; a correction is not corrected; a closed bill is not reopened.
Json inverser(Operation& op) {
    const Json& d = op.donnees;
    const std::string id = texte(d, "paiement");
    const std::string cible = texte(d, "paiement_inverse");
    // A correction needs its own id, the payment it cancels and a reason.
    if (id.empty() || cible.empty() || texte(d, "motif").empty())
        return refusee("donnees_invalides", "Données invalides.");
    if (parId(op.etat["paiements"], id)) return refusee("etat_invalide", kEtatInvalide);
    const Json* origine = parId(op.etat["paiements"], cible);
    if (!origine) return refusee("introuvable", "Introuvable : l’écran n’est peut-être plus à jour.");
    // Corrections cannot be corrected, and the loop below refuses a second correction of the same
    // payment.
    if (origine->contains("inverse_de")) return refusee("etat_invalide", kEtatInvalide);
    for (const Json& p : op.etat["paiements"])
        if (texte(p, "inverse_de") == cible) return refusee("etat_invalide", kEtatInvalide);
    const std::string session = texte(*origine, "session");
    if (!session.empty()) {
        const Json* s = parId(op.etat["sessions"], session);
        // The session must still exist and not be closed, so a settled table bill is never
        // reopened.
        if (!s || texte(*s, "etat") == "fermee") return refusee("etat_invalide", kEtatInvalide);
    }
    // The negated amount and tip make sums over payments, such as expected cash and what is left,
    // net the original to zero.
    Json correction{{"id", id},
                    {"inverse_de", cible},
                    {"moyen", origine->value("moyen", Json())},
                    {"montant", -entier(*origine, "montant")},
                    {"pourboire", -entier(*origine, "pourboire")},
                    {"motif", d["motif"]},
                    {"enregistre_le", op.maintenant},
                    {"auteur", op.enveloppe.value("auteur", Json())}};
    for (const char* cle : {"session", "commande", "caisse"})
        if (origine->contains(cle)) correction[cle] = (*origine)[cle];
    // The tab id is read from "ardoise", or from the new tab's id, because payer stores the
    // request data whole. The balance is floored at 0.
    if (texte(*origine, "moyen") == "ardoise") {
        std::string ardoise = texte(*origine, "ardoise");
        if (ardoise.empty() && origine->contains("nouvelle_ardoise"))
            ardoise = texte((*origine)["nouvelle_ardoise"], "id");
        if (Json* a = parId(op.etat["ardoises"], ardoise))
            (*a)["solde"] = std::max(0LL, entier(*a, "solde") - entier(*origine, "montant"));
    }
    // The lines the original payment marked are set back to unpaid.
    for (const Json& part : origine->value("lignes", Json::array()))
        for (Json& c : op.etat["commandes"])
            if (Json* ligne = parId(c["lignes"], texte(part, "ligne"))) (*ligne)["payee"] = false;
    op.etat["paiements"].push_back(std::move(correction));
    return acceptee();
}

// The blind count: compares it with the expected cash; a gap must be explained before closing.
Json cloturer(Operation& op) {
    Json* caisse = parId(op.etat["caisses"], texte(op.donnees, "caisse"));
    const Json comptage = op.donnees.value("comptage", Json());
    // Using ouverte() lets a register awaiting an explanation be counted again.
    if (!caisse || !ouverte(*caisse)) return refusee("caisse_fermee", "Votre caisse n’est pas ouverte.");
    if (!comptage.is_object()) return refusee("donnees_invalides", "Données invalides.");
    long long compte = 0;
    // Keys are face values of up to 6 digits and values are counts from 0 to 1 000 000; anything
    // else is refused. Example: {"5000": 2, "500": 3} counts 11 500.
    for (const auto& [valeur, nombre] : comptage.items()) {
        if (valeur.empty() || valeur.size() > 6 || valeur.find_first_not_of("0123456789") != std::string::npos ||
            !nombre.is_number_integer() || nombre.get<long long>() < 0 || nombre.get<long long>() > 1000000)
            return refusee("donnees_invalides", "Données invalides.");
        compte += std::stoll(valeur) * nombre.get<long long>();
    }
    // A positive gap means more cash than expected. Only a gap of 0 closes the register at once;
    // any other gap must be explained first.
    const long long ecart = compte - especesAttendues(op.etat, *caisse);
    (*caisse)["especes_comptees"] = compte;
    (*caisse)["ecart"] = ecart;
    (*caisse)["statut"] = ecart == 0 ? "cloturee" : "ecart_a_expliquer";
    if (ecart == 0) (*caisse)["cloturee_le"] = op.maintenant;
    return accepteeAvec({{"caisse", vue(op.etat, *caisse)}});
}

// "−1 500 F": whole francs, the figures in groups of three.
std::string francs(long long montant) {
    // The negation is done in unsigned arithmetic so the most negative value does not overflow.
    const unsigned long long absolu =
        montant < 0 ? 0ULL - static_cast<unsigned long long>(montant) : static_cast<unsigned long long>(montant);
    const std::string chiffres = std::to_string(absolu);
    std::string sortie = montant < 0 ? "\u2212" : "";
    for (size_t i = 0; i < chiffres.size(); ++i) {
        // A narrow no-break space goes before each group of three counted from the right. For
        // 1500, i = 1 leaves 3 digits, giving "1 500".
        if (i > 0 && (chiffres.size() - i) % 3 == 0) sortie += "\u202F";
        sortie += chiffres[i];
    }
    return sortie + " F";
}

// What the owner reads of an explained gap: "Écart de caisse de −1 500 F (Awa Diallo) : Pièce perdue"
// ("+200 F" for more cash than expected).
std::string resumeEcart(const Json& etat, const Json& caisse, const std::string& explication) {
    const long long ecart = entier(caisse, "ecart");
    std::string resume = "Écart de caisse de " + std::string(ecart > 0 ? "+" : "") + francs(ecart);
    const Json membres = etat.contains("equipe") ? etat["equipe"].value("membres", Json::array()) : Json::array();
    // The member's display name is added only when the member is found and the name is not empty.
    if (const Json* membre = parId(membres, texte(caisse, "membre")); membre && !texte(*membre, "nom_affiche").empty())
        resume += " (" + texte(*membre, "nom_affiche") + ")";
    // simplified() trims the explanation and collapses runs of whitespace.
    return resume + " : " + QString::fromStdString(explication).simplified().toStdString();
}

Json expliquer(Operation& op) {
    Json* caisse = parId(op.etat["caisses"], texte(op.donnees, "caisse"));
    std::string explication = texte(op.donnees, "explication");
    // Only a register awaiting an explanation can be explained.
    if (!caisse || texte(*caisse, "statut") != "ecart_a_expliquer") return refusee("etat_invalide", kEtatInvalide);
    // An explanation made only of spaces, tabs or newlines is refused.
    if (explication.find_first_not_of(" \t\n") == std::string::npos)
        return refusee("explication_obligatoire", "Expliquez l’écart pour clôturer.");
    (*caisse)["explication"] = explication;
    (*caisse)["statut"] = "cloturee";
    (*caisse)["cloturee_le"] = op.maintenant;
    // The register closes on the cashier's word: the gap is the owner's to check.
    Json resultat = accepteeAvec({{"caisse", vue(op.etat, *caisse)}});
    // The result is marked "a_verifier" and carries the summary for the owner.
    resultat["resultat"] = "a_verifier";
    resultat["message"] = resumeEcart(op.etat, *caisse, explication);
    return resultat;
}

// A tab repaid into the cashier's register, in cash or by mobile money.
Json rembourser(Operation& op) {
    const Json& d = op.donnees;
    const std::string id = texte(d, "mouvement");
    const std::string moyen = texte(d, "moyen");
    const long long montant = entier(d, "montant");
    // Only cash or a mobile money means is accepted.
    if (id.empty() || (moyen != "especes" && !mobileMoney(moyen))) return refusee("donnees_invalides", "Données invalides.");
    if (parId(mouvements(op.etat), id)) return refusee("etat_invalide", kEtatInvalide);
    const Json* caisse = parId(op.etat["caisses"], texte(d, "caisse"));
    if (!caisse || texte(*caisse, "statut") != "ouverte") return refusee("caisse_fermee", "Votre caisse n’est pas ouverte.");
    Json* ardoise = parId(op.etat["ardoises"], texte(d, "ardoise"));
    if (!ardoise) return refusee("introuvable", "Introuvable : l’écran n’est peut-être plus à jour.");
    // The repayment must be between 1 and the tab's current balance.
    if (montant < 1 || montant > entier(*ardoise, "solde")) return refusee("montant_invalide", "Montant invalide.");
    if (mobileMoney(moyen) && texte(d, "reference_sms").size() < 6)
        return refusee("reference_sms_invalide", "La référence du SMS doit avoir au moins 6 caractères.");
    (*ardoise)["solde"] = entier(*ardoise, "solde") - montant;
    // A cleared tab loses its oldest-debt date; the next debt sets a fresh one.
    if (entier(*ardoise, "solde") == 0) ardoise->erase("plus_ancienne_dette");
    Json mouvement = d;
    mouvement["id"] = id;
    // The type lets especesAttendues count cash repayments in the register's expected cash.
    mouvement["type"] = "remboursement";
    mouvement["enregistre_le"] = op.maintenant;
    mouvement["auteur"] = op.enveloppe.value("auteur", Json());
    mouvements(op.etat).push_back(std::move(mouvement));
    return acceptee();
}

// Money taken out of the drawer: an expense or an advance to a member.
Json depenser(Operation& op) {
    const Json& d = op.donnees;
    const std::string id = texte(d, "mouvement");
    const std::string type = texte(d, "type");
    const long long montant = entier(d, "montant");
    if (id.empty() || (type != "depense" && type != "avance_personnel") || texte(d, "motif").empty())
        return refusee("donnees_invalides", "Données invalides.");
    // An advance must go to a known member, which is checked through a non-empty role.
    if (type == "avance_personnel" && roleDe(op.etat, texte(d, "beneficiaire")).empty())
        return refusee("donnees_invalides", "Données invalides.");
    if (parId(mouvements(op.etat), id)) return refusee("etat_invalide", kEtatInvalide);
    Json* caisse = parId(op.etat["caisses"], texte(d, "caisse"));
    if (!caisse || texte(*caisse, "statut") != "ouverte") return refusee("caisse_fermee", "Votre caisse n’est pas ouverte.");
    if (montant < 1) return refusee("montant_invalide", "Montant invalide.");
    (*caisse)["depenses"] = entier(*caisse, "depenses") + montant;
    Json mouvement = d;
    mouvement["id"] = id;
    mouvement["enregistre_le"] = op.maintenant;
    mouvements(op.etat).push_back(std::move(mouvement));
    return acceptee();
}

// What an order of the counter or for takeaway still owes: its lines (cancelled, sold-out and
// refused ones left out, discounts taken off) less its payments.
long long resteCommande(const Json& etat, const Json& commande) {
    // Unlike payer, this total also leaves out refused lines. The result is floored at 0.
    long long reste = 0;
    for (const Json& ligne : commande["lignes"]) {
        const std::string statut = texte(ligne, "statut");
        if (statut != "annulee" && statut != "epuisee" && statut != "refusee")
            reste += entier(ligne, "montant") - entier(ligne, "remise");
    }
    for (const Json& p : etat["paiements"])
        if (texte(p, "commande") == texte(commande, "id")) reste -= entier(p, "montant");
    return std::max(0LL, reste);
}

// GET /caisse/additions-ouvertes: the bills still open, oldest first by kind: the tables whose
// session has an order, the counter sales not paid yet, the takeaway orders neither handed over
// nor refused (a paid one stays until the customer takes it).
Json additionsOuvertes(const Json& etat) {
    Json liste = Json::array();
    // Only sessions that are open or have asked for the bill are listed, and only those with at
    // least one order.
    for (const Json& session : etat["sessions"]) {
        const std::string id = texte(session, "id");
        const std::string etatSession = texte(session, "etat");
        if (etatSession != "ouverte" && etatSession != "addition_demandee") continue;
        bool commandee = false;
        for (const Json& c : etat["commandes"]) commandee = commandee || texte(c, "session") == id;
        if (!commandee) continue;
        std::string reference;
        // Searches every zone for the table; the last match wins, and the reference stays empty if
        // none is found.
        for (const Json& zone : etat["salle"]["zones"])
            if (const Json* t = parId(zone["tables"], texte(session, "table"))) reference = texte(*t, "nom_affiche");
        liste.push_back({{"session", id},
                         {"type", "table"},
                         {"reference", reference},
                         {"depuis", texte(session, "ouverte_le")},
                         {"reste_a_payer", resteSession(etat, id)}});
    }
    for (const Json& c : etat["commandes"]) {
        const std::string type = texte(c, "type");
        const std::string statut = texte(c, "statut");
        // Only counter and takeaway orders are listed. Counter orders drop out once settled, and
        // takeaway ones once handed over, refused or cancelled.
        if (type != "comptoir" && type != "emporter") continue;
        if (statut == "refusee" || statut == "annulee" || statut == "retiree") continue;
        if (type == "comptoir" && c.value("reglee", false)) continue;
        Json a{{"commande", texte(c, "id")},
               {"type", type},
               {"reference", texte(c, "numero")},
               {"depuis", texte(c, "cree_le")},
               {"reste_a_payer", resteCommande(etat, c)},
               {"statut", statut}};
        if (type == "emporter") {
            a["prenom_client"] = texte(c, "prenom_client");
            a["whatsapp_client"] = texte(c, "whatsapp_client");
            long long aLire = 0;
            // Sums the unread messages of every conversation tied to the order.
            for (const Json& fil : etat.value("conversations", Json::array()))
                if (texte(fil, "commande") == texte(c, "id")) aLire += entier(fil, "a_lire");
            a["messages_a_lire"] = aLire;
        }
        liste.push_back(std::move(a));
    }
    return liste;
}

// A takeaway order confirmed to its customer, handed over, or refused with a reason.
Json emporter(Operation& op, const std::string& action) {
    Json* c = parId(op.etat["commandes"], texte(op.donnees, "commande"));
    if (!c || texte(*c, "type") != "emporter")
        return refusee("introuvable", "Introuvable : l’écran n’est peut-être plus à jour.");
    const std::string statut = texte(*c, "statut");
    // A refused or handed-over order is final.
    if (statut == "refusee" || statut == "retiree") return refusee("etat_invalide", kEtatInvalide);
    if (action == "refuser") {
        const std::string motif = texte(op.donnees, "motif");
        if (motif.find_first_not_of(" \t\n") == std::string::npos)
            return refusee("donnees_invalides", "Données invalides.");
        (*c)["statut"] = "refusee";
        (*c)["motif_refus"] = motif;
        // Marks the order's tickets as "remis".
        for (Json& ticket : op.etat["tickets"])
            if (texte(ticket, "commande") == texte(*c, "id")) ticket["statut"] = "remis";
    } else if (action == "retirer") {
        (*c)["statut"] = "retiree";
        (*c)["retiree_le"] = op.maintenant;
    } else {
        (*c)["confirmee"] = true;
        (*c)["confirmee_le"] = op.maintenant;
    }
    return acceptee();
}

// The tabs, those matching "q" (in the name or the number) when it is given.
Json ardoises(const Lecture& l) {
    const QString q = QString::fromStdString(l.parametre("q")).trimmed();
    Json liste = Json::array();
    for (const Json& a : l.etat["ardoises"]) {
        // The name is matched without regard to case and the phone number as a plain substring.
        if (!q.isEmpty() && !QString::fromStdString(texte(a, "nom")).contains(q, Qt::CaseInsensitive) &&
            !QString::fromStdString(texte(a, "telephone")).contains(q))
            continue;
        liste.push_back(a);
    }
    return liste;
}

std::optional<Json> lire(const Lecture& l) {
    // Path segments must match exactly. Any other path gives nullopt, meaning this module does not
    // answer it.
    if (l.segments == std::vector<std::string>{"ardoises"}) return ardoises(l);
    if (l.segments == std::vector<std::string>{"caisse", "additions-ouvertes"}) return additionsOuvertes(l.etat);
    if (l.segments == std::vector<std::string>{"equipe", "tous"}) {
        Json liste = Json::array();
        for (const Json& membre : l.etat["equipe"]["membres"]) liste.push_back(membrePublic(membre));
        return liste;
    }
    if (l.segments != std::vector<std::string>{"equipe", "ma-caisse"}) return std::nullopt;
    const Json* caisse = caisseDeMembre(l.etat, l.membre);
    // A member with no open register gets null.
    return caisse ? vue(l.etat, *caisse) : Json();
}

// Dispatches on the operation type; unknown types give nullopt.
std::optional<Json> appliquer(Operation& op) {
    if (op.type == "caisse.ouvrir") return ouvrir(op);
    if (op.type == "paiement.enregistrer") return payer(op);
    if (op.type == "paiement.inverser") return inverser(op);
    if (op.type == "caisse.cloturer") return cloturer(op);
    if (op.type == "caisse.expliquer_ecart") return expliquer(op);
    if (op.type == "ardoise.rembourser") return rembourser(op);
    if (op.type == "caisse.depense") return depenser(op);
    if (op.type == "emporter.confirmer") return emporter(op, "confirmer");
    if (op.type == "emporter.retirer") return emporter(op, "retirer");
    if (op.type == "emporter.refuser") return emporter(op, "refuser");
    return std::nullopt;
}

} // namespace

// Records a loyalty claim. It needs at least 8 digits anywhere in the phone number, the customer's
// consent, and exactly one of session or order.
Json reclamerPoints(Json& etat, const Json& corps, const std::string& maintenant) {
    const std::string telephone = texte(corps, "telephone");
    long long chiffres = 0;
    for (char c : telephone) chiffres += c >= '0' && c <= '9';
    if (chiffres < 8) return refusee("telephone_invalide", "Numéro de téléphone invalide.");
    if (!corps.value("accord", false)) return refusee("accord_requis", "L’accord du client est nécessaire.");
    if (texte(corps, "session").empty() == texte(corps, "commande").empty())
        return refusee("donnees_invalides", "Données invalides.");
    // Creates the claims array on first use.
    if (!etat.contains("fidelite_achats")) etat["fidelite_achats"] = Json::array();
    etat["fidelite_achats"].push_back({{"telephone", telephone},
                                       {"prenom", texte(corps, "prenom")},
                                       {"session", corps.value("session", Json())},
                                       {"commande", corps.value("commande", Json())},
                                       {"recu_le", maintenant}});
    // Sent to the loyalty service at once: the same state as the paid bills' reading gives this claim.
    return Json{{"statut", "envoye"}, {"telephone", telephone}};
}

// Pairs the reader and the operation handler into one module.
const Module caisse{lire, appliquer};

} // namespace essai::lieu
