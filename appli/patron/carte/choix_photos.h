// The pickers of the menu pages, each a provider holding one function so that it can be replaced
// as a whole: a dish photo, the pages of a printed menu, a spreadsheet. By default they ask the
// platform's file selector (`plateformeProvider`); pictures are read and reduced off the UI thread.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/plateforme/selecteur_fichiers.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

// Where a picture comes from: the camera, or the pictures already on the device.
enum class SourcePhoto { appareil, galerie };

using ChoixPhoto = std::function<QCoro::Task<std::optional<moteur::FichierChoisi>>(SourcePhoto)>;
using ChoixPages = std::function<QCoro::Task<std::vector<moteur::FichierChoisi>>(SourcePhoto)>;
using ChoixFichier = std::function<QCoro::Task<std::optional<moteur::FichierChoisi>>()>;

// Whether the device offers its camera: none on the desktop platforms, so the pickers go straight
// to the selector.
extern const moteur::Fournisseur<bool> appareilPhotoProvider;
// One picture, at most 1600 × 1600 px (JPEG quality 85); nothing when cancelled.
extern const moteur::Fournisseur<ChoixPhoto> choixPhotoProvider;
// Pages of a menu, several at once, each at most 2600 × 2600 px (JPEG quality 88).
extern const moteur::Fournisseur<ChoixPages> choixPageMenuProvider;
// One "Excel ou CSV" file, read whole.
extern const moteur::Fournisseur<ChoixFichier> choixFichierCarteProvider;

// The picture limits of the two photo pickers.
inline constexpr moteur::OptionsImage kOptionsPhotoPlat{85, 1600, 1600};
inline constexpr moteur::OptionsImage kOptionsPageMenu{88, 2600, 2600};
