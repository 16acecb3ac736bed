// The owner's link with the loyalty service, on the venue's state: never linked, on, cut, paused by
// the service. The owner's account already has commerces there, so a first activation asks to link
// one of them with a code sent by e-mail (valid code "123456", three tries per code). Switching the
// link on or off turns the register's loyalty blocks on or off.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

namespace essai::lieu {
namespace {

// The single code accepted when linking a commerce.
const char* const kCodeValide = "123456";
// The number of wrong tries allowed for each code that is sent.
constexpr long long kEssais = 3;

// The commerces the owner's account already has, rebuilt on each call. Each one has one or more
// sites.
Json commercesConnus() {
    return Json::array(
        {Json{{"id", "zc-maquis"},
              {"nom", "Maquis Chez Essai"},
              {"sites", Json::array({Json{{"id", "zs-cadjehoun"}, {"nom", "Chez Essai"}, {"quartier", "Cadjèhoun"}},
                                     Json{{"id", "zs-fidjrosse"}, {"nom", "Chez Essai plage"}, {"quartier", "Fidjrossè"}}})}},
         Json{{"id", "zc-boutique"},
              {"nom", "Boutique Essai"},
              {"sites", Json::array({Json{{"id", "zs-boutique"}, {"nom", "Boutique"}, {"quartier", "Akpakpa"}}})}}});
}

// Creates the link state with every flag false and a full set of tries when it is absent or not an
// object. The reference points into the state.
Json& lien(Json& etat) {
    Json& f = etat["lien_fidelite"];
    if (!f.is_object())
        f = Json{{"active", false}, {"propose", false}, {"relie", false}, {"suspendu", false},
                 {"telephone_patron", "+229 97 00 00 00"}, {"essais", kEssais}};
    return f;
}

// The thirty-day figures are added only while loyalty is offered at the register.
Json statut(const Json& f) {
    Json s{{"active", f.value("active", false)},
           {"propose", f.value("propose", false)},
           {"relie", f.value("relie", false)},
           {"suspendu", f.value("suspendu", false)},
           {"telephone_patron", f.value("telephone_patron", "")}};
    if (s["propose"].get<bool>())
        s["trente_jours"] = {{"clients", 12}, {"achats", 31}, {"points", 1450}, {"recompenses", 3}, {"en_attente", 1}};
    return s;
}

// The register offers loyalty points while the link is on and offered ("fidelite" of the venue's
// configuration, which the devices read).
void proposerEnCaisse(Json& etat, const Json& f) {
    // The register's "fidelite" flag mirrors "propose", so it is on only while the link is on.
    etat["configuration"]["etablissement"]["fidelite"] = f.value("propose", false);
}

// Switching on sets active, offered and linked together, then pushes the change to the register.
void allumer(Json& etat, Json& f) {
    f["active"] = true;
    f["propose"] = true;
    f["relie"] = true;
    proposerEnCaisse(etat, f);
}

// The usual error response, with a "details" object added to its body.
ReponsePatron refusPatronLienFidelite(int statut, const char* code, const char* message, Json details) {
    ReponsePatron r = erreurPatron(statut, code, message);
    r.corps["details"] = std::move(details);
    return r;
}

std::optional<ReponsePatron> traiterPatronLienFidelite(RequetePatron& r) {
    // Only the exact path "fidelite" is handled here. Longer paths fall through.
    if (r.segments != std::vector<std::string>{"fidelite"}) return std::nullopt;
    Json& f = lien(r.etat);
    if (r.methode == "GET") return ReponsePatron{200, statut(f)};
    if (r.methode != "POST") return std::nullopt;
    const std::string action = texte(r.corps, "action");
    if (action == "activer") {
        // Without an existing link, activation is refused with the known commerces unless
        // "forcer_nouveau" is true. Once linked, even after a cut, activation needs no code.
        if (!f.value("relie", false) && !r.corps.value("forcer_nouveau", false))
            return refusPatronLienFidelite(409, "commerce_existant", "Votre compte a déjà des commerces sur Zimo Fidélité.",
                         {{"commerces", commercesConnus()}});
        allumer(r.etat, f);
        return ReponsePatron{200, statut(f), true};
    }
    if (action == "couper") {
        // Cutting keeps "relie" and the linked commerce, so switching on again later goes straight
        // through.
        f["active"] = false;
        f["propose"] = false;
        proposerEnCaisse(r.etat, f);
        return ReponsePatron{200, statut(f), true};
    }
    if (action == "demander_code" || action == "relier") {
        const Json commerces = commercesConnus();
        // Both sending a code and linking need a commerce from the account's list.
        const Json* commerce = parId(commerces, texte(r.corps, "commerce"));
        if (!commerce) return erreurPatron(422, "commerce_inconnu", "Ce commerce n’est pas sur votre compte Zimo.");
        if (action == "demander_code") {
            // Each new code resets the tries and binds the code to this commerce. Asking for
            // another commerce rebinds it.
            f["essais"] = kEssais;
            f["code_pour"] = texte(r.corps, "commerce");
            Json s = statut(f);
            s["liaison"] = {{"envoye_a", "r•••@exemple.bj"}};
            return ReponsePatron{200, s, true};
        }
        // Linking must name the same commerce the code was sent for.
        if (texte(f, "code_pour") != texte(r.corps, "commerce"))
            return erreurPatron(422, "code_absent", "Demandez d’abord un code.");
        // Missing tries count as a full set.
        const long long essais = entier(f, "essais", kEssais);
        if (essais <= 0) return refusPatronLienFidelite(429, "code_bloque", "Trop d’essais : demandez un nouveau code.", {{"essais_restants", 0}});
        if (texte(r.corps, "code") != kCodeValide) {
            // Each wrong code costs one try, so three wrong codes take it from 3 through 2 and 1
            // to 0, and the next attempt gets 429 until a new code is asked for.
            f["essais"] = essais - 1;
            return refusPatronLienFidelite(422, "code_invalide", "Code incorrect.", {{"essais_restants", essais - 1}});
        }
        // A site must be chosen only when the commerce has several. A wrong site after the right
        // code leaves the tries as they were.
        if ((*commerce)["sites"].size() > 1 && !parId((*commerce)["sites"], texte(r.corps, "site")))
            return erreurPatron(422, "site_requis", "Choisissez le point de vente.");
        allumer(r.etat, f);
        f["commerce"] = texte(r.corps, "commerce");
        // Erasing the binding makes the code single-use: a second "relier" gets "code_absent".
        f.erase("code_pour");
        return ReponsePatron{200, statut(f), true};
    }
    return erreurPatron(422, "action_inconnue", "Action inconnue.");
}

} // namespace

extern const ModulePatron patronLienFidelite;
const ModulePatron patronLienFidelite{traiterPatronLienFidelite};

} // namespace essai::lieu
