/*
 * Builds the ways to contact a customer. Phone numbers are cut down to digits, and the Benin code
 * 229 is added unless the number starts with "+". The confirmation message is written in French.
 * The "tel:" and chat links are assembled from these pieces, and the message link is built on top
 * of the plain chat link.
 */
#include "noyau/liens.h"

#include "noyau/chemins.h"

#include <QString>
#include <QUrl>

namespace {

// The click-to-chat service: a secure link whose path is the number.
constexpr const char* serviceDiscussion = "https://wa.me/";

} // namespace

std::string numeroPourWhatsApp(const std::string& telephone) {
    std::string chiffres;
    for (char c : telephone)
        if (c >= '0' && c <= '9') chiffres += c;
    // After a "+", the digits are taken as already international: "+33 6 12" gives "33612".
    if (QString::fromStdString(telephone).trimmed().startsWith('+')) return chiffres;
    if (chiffres.starts_with("229")) return chiffres;
    // "97 00 00 00" gives "22997000000". A number already starting with 229 is kept as it is.
    return "229" + chiffres;
}

std::string messageConfirmation(const std::string& etablissement, const std::string& prenom,
                                const std::string& reference) {
    std::string m = "Bonjour";
    if (!prenom.empty()) m += " " + prenom;
    return m + ", ici " + etablissement + ". Nous avons bien reçu votre commande " + reference +
           ". Vous la confirmez ? Nous la préparons dès votre réponse.";
}

std::string lienAppel(const std::string& telephone) {
    std::string numero;
    for (char c : telephone)
        if (c != ' ') numero += c;
    // Built by QUrl: a "#" or "?" typed in the number stays part of the number.
    QUrl url;
    url.setScheme("tel");
    url.setPath(QString::fromStdString(numero));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string lienWhatsApp(const std::string& telephone, const std::string& message) {
    return chemins::lien(lienWhatsApp(telephone), {{"text", message}});
}

std::string lienWhatsApp(const std::string& telephone) {
    return serviceDiscussion + numeroPourWhatsApp(telephone);
}
