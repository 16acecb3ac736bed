/*
 * Percent-encodes each key, value and identifier through QUrl before it joins a path, a query or a
 * link. `lien` also parses its address in strict mode, so a malformed address gives an empty
 * string.
 */
#include "noyau/chemins.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <stdexcept>

namespace chemins {

namespace {

// The text is read as UTF-8, and every byte but letters, digits and "-._~" is escaped, so "a b&c"
// becomes "a%20b%26c".
std::string encode(std::string_view texte) {
    return QUrl::toPercentEncoding(QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())))
        .toStdString();
}

// Pairs are joined in their given order and duplicates are kept, so {{"q","x"},{"q","y"}} gives
// "q=x&q=y".
QString requete(const Parametres& parametres) {
    QString sortie;
    for (const auto& [cle, valeur] : parametres) {
        if (!sortie.isEmpty()) sortie += QLatin1Char('&');
        sortie += QString::fromStdString(encode(cle) + "=" + encode(valeur));
    }
    return sortie;
}

} // namespace

std::string segment(std::string_view valeur) {
    // This check comes before encoding because "." and ".." encode to themselves.
    if (valeur.empty() || valeur == "." || valeur == "..")
        throw std::invalid_argument("Identifiant invalide dans un chemin d’API : « " + std::string(valeur) +
                                    " ».");
    return encode(valeur);
}

std::string avecRequete(std::string chemin, const Parametres& parametres) {
    if (parametres.empty()) return chemin;
    return chemin + "?" + requete(parametres).toStdString();
}

std::string lien(std::string_view adresse, const Parametres& parametres) {
    QUrl url(QString::fromUtf8(adresse.data(), static_cast<qsizetype>(adresse.size())), QUrl::StrictMode);
    // An address with no scheme, such as "wa.me/1", gives "" as well.
    if (!url.isValid() || url.scheme().isEmpty()) return {};
    if (!parametres.empty()) url.setQuery(requete(parametres), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace chemins
