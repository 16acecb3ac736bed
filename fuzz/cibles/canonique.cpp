// The canonical form that the device signs: the bytes signed when an envelope is made equal the
// bytes derived again from the text the queue stores, and the canonical text is itself JSON with
// the same canonical form. An envelope is signed or refused with std::invalid_argument.
#include "commun/fuzz.h"

#include "noyau/canonique.h"

#include <optional>
#include <stdexcept>

namespace {

std::optional<std::string> canon(const Json& enveloppe) {
    try {
        return canonique::octetsCanoniques(enveloppe);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

void verifier(const Json& enveloppe) {
    const auto signes = canon(enveloppe);
    std::string garde;
    try {
        garde = enveloppe.dump();
    } catch (const Json::type_error&) {
        // Text that is not UTF-8 cannot be kept as is. The canonical form refuses it, unless it lies
        // only in members the form leaves out: then the text kept with it replaced gives the same bytes.
        if (!signes) return;
        garde = enveloppe.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    const Json relue = Json::parse(garde, nullptr, false);
    if (relue.is_discarded()) fuzz::echec("le texte gardé ne se relit pas : " + garde);
    const auto derives = canon(relue);
    if (signes != derives)
        fuzz::echec("octets signés « " + signes.value_or("<refusé>") + " » ≠ octets dérivés du texte gardé « " +
                    derives.value_or("<refusé>") + " »");
    if (!signes) return;
    const Json canonique = Json::parse(*signes, nullptr, false);
    if (canonique.is_discarded()) fuzz::echec("la forme canonique n’est pas du JSON : " + *signes);
    if (canon(canonique) != signes) fuzz::echec("la forme canonique de la forme canonique diffère : " + *signes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    fuzz::Lecteur lecteur(donnees, taille);
    if (lecteur.octet() % 2 == 0) {
        if (const auto valeur = fuzz::lireJson(lecteur.reste())) verifier(*valeur);
        return 0;
    }
    // Texts straight from bytes, valid UTF-8 or not, as keys and values of an envelope.
    const std::string cle(lecteur.partie("\n"));
    const std::string valeur(lecteur.partie("\n"));
    const std::string donnee(lecteur.reste());
    Json enveloppe = Json::object();
    enveloppe["id"] = valeur;
    enveloppe["signature"] = donnee;
    enveloppe[cle] = Json{{"texte", donnee}, {cle, Json::array({valeur, 7, -3})}};
    verifier(enveloppe);
    return 0;
}
