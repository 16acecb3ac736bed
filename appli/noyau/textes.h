// Texts the device shows in several places, kept once so that they stay the same everywhere.
#pragma once

namespace textes {

// The general message when no more precise one fits.
inline constexpr const char* erreurInconnue = "Une erreur est survenue.";
inline constexpr const char* connexionImpossible = "Connexion impossible.";
inline constexpr const char* reseauInjoignable = "Connexion impossible. Vérifiez votre réseau et réessayez.";
inline constexpr const char* photoNonEnvoyee = "La photo n’a pas pu être envoyée.";
inline constexpr const char* whatsappIndisponible = "WhatsApp ne s’ouvre pas sur cet appareil.";
inline constexpr const char* appareilPhotoRefuse =
    "L’appareil photo n’a pas pu s’ouvrir. Autorisez-le dans les réglages du téléphone.";
// Tells the staff that an action needing a code must wait until the network is back.
inline constexpr const char* codeHorsLigne =
    "Pas de réseau : cette action demande un code, elle sera possible dès son retour.";
// Tells the staff that the action may already be done and that trying again counts it only once.
inline constexpr const char* codeSansReponse =
    "Sans réponse pour l’instant : cette action est peut-être déjà faite. Réessayez : elle ne comptera "
    "qu’une fois.";
// Asks the staff to close and reopen the application because the device's data is damaged.
inline constexpr const char* baseAbimee =
    "Les données de cet appareil sont abîmées : fermez puis rouvrez l’application.";
// Says a wrong date or time keeps orders from leaving the device.
inline constexpr const char* horlogeFausse =
    "La date ou l’heure de cet appareil est fausse : corrigez-la pour que les commandes partent.";
// The same said to the owner, whose sign-in sends no order.
inline constexpr const char* horlogeFausseConnexion =
    "La date ou l’heure de cet appareil est fausse : corrigez-la, puis reconnectez-vous.";
// Tells the staff that an earlier action left without an answer has just been recorded, so they
// check the screen before doing it again.
inline constexpr const char* precedenteEnregistree =
    "Une action restée sans réponse vient d’être enregistrée. Vérifiez l’écran, puis recommencez si besoin.";

} // namespace textes
