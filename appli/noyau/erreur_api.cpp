/*
 * Builds API errors and reads back their kind. Status 0 marks failures raised on the device, whose
 * kind is a flag in the JSON details. `messageDErreur` turns any stored exception into text for
 * the user.
 */
#include "noyau/erreur_api.h"
#include "noyau/textes.h"

ErreurApi::ErreurApi(int statut_, std::string code_, std::string message_, Json details_)
    : statut(statut_), code(std::move(code_)), message(std::move(message_)), details(std::move(details_)) {
    // This text is computed once, after every field is set.
    m_texte = texte();
}

std::string ErreurApi::texte() const {
    return "ErreurApi(" + std::to_string(statut) + ", " + code + ", " + message + ")";
}

ErreurApi ErreurApi::reseau() {
    return ErreurApi(0, "reseau", textes::reseauInjoignable);
}

ErreurApi ErreurApi::injoignable() {
    return ErreurApi(0, "reseau", textes::reseauInjoignable, Json{{"injoignable", true}});
}

bool ErreurApi::estInjoignable() const {
    // `reseau()` and `injoignable()` share the code "reseau", and only this details flag tells
    // them apart.
    return statut == 0 && details.is_object() && details.value("injoignable", false) == true;
}

ErreurApi ErreurApi::horloge(bool injoignable) {
    Json details{{"horloge", true}};
    if (injoignable) details["injoignable"] = true;
    return ErreurApi(0, "horloge", textes::horlogeFausse, std::move(details));
}

bool ErreurApi::estHorloge() const {
    return statut == 0 && details.is_object() && details.value("horloge", false) == true;
}

bool ErreurApi::estApresRenvoi() const {
    return statut != 0 && details.is_object() && details.value("apres_renvoi", false) == true;
}

std::string messageDErreur(std::exception_ptr erreur) {
    try {
        // A null pointer, a non-API exception or an empty message all fall through to the generic
        // connection text.
        if (erreur) std::rethrow_exception(erreur);
    } catch (const ErreurApi& e) {
        if (!e.message.empty()) return e.message;
    } catch (...) {
    }
    return textes::connexionImpossible;
}
