// Files handed to the user from the owner space: `telechargerPatron` downloads a file of the
// owner API and shares it; `partageFichierProvider` gives the write-and-share step alone, for
// files made on the device. The file lands under a cleaned name in a private folder of the
// temporary folder (a name nobody can guess, this user's only), readable by this user only.
#pragma once

#include "moteur/etat/fournisseurs.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <functional>
#include <string>
#include <string_view>

namespace moteur {
class Conteneur;
}

// Writes the bytes to the private folder (replacing a file of the same name) and hands the file
// to the share sheet. Throws `ErreurFichier` when the file cannot be written, std::runtime_error
// (French text) when the share sheet fails or the platform has none.
using PartageFichier = std::function<QCoro::Task<>(QByteArray octets, std::string nom, std::string typeMime)>;
extern const moteur::Fournisseur<PartageFichier> partageFichierProvider;

struct ErreurFichier : std::runtime_error {
    ErreurFichier() : std::runtime_error("Le fichier n’a pas pu être enregistré sur cet appareil.") {}
};

// A file name that stays a name in its folder and shows what it is: no separator, "..", control,
// invisible formatting (bidirectional overrides) or reserved character, no Windows device name
// (prefixed with "_"), at most `kOctetsNomFichier` UTF-8 bytes with a short extension kept;
// "fichier" when nothing is left.
inline constexpr qsizetype kOctetsNomFichier = 120;
std::string nomFichierPropre(std::string_view nom);

// Downloads `chemin` of the owner API and shares it as `nom` ("application/pdf" unless told):
// true once handed to the share sheet; false after an error toast (download, file or share).
QCoro::Task<bool> telechargerPatron(moteur::Conteneur& conteneur, std::string chemin, std::string nom,
                                    std::string typeMime);
QCoro::Task<bool> telechargerPatron(moteur::Conteneur& conteneur, std::string chemin, std::string nom);
