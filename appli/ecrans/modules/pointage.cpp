#include "ecrans/modules/pointage.h"

#include "noyau/format.h"
#include "noyau/lecture.h"

std::string dureeTravail(int64_t minutes) {
    if (minutes < 60) return std::to_string(minutes) + " min";
    const int64_t reste = minutes % 60;
    return std::to_string(minutes / 60) + " h " + (reste < 10 ? "0" : "") + std::to_string(reste);
}

std::string etatPointage(const Json& ligne) {
    const std::string etat = lecture::texte(ligne, "etat");
    if (etat == "present") {
        const Json* arrivee = lecture::membre(ligne, "arrivee");
        return "Là depuis " + format::heure(arrivee && arrivee->is_string()
                                                ? std::optional<std::string_view>(arrivee->get_ref<const std::string&>())
                                                : std::nullopt);
    }
    if (etat == "en_pause") return "En pause";
    if (etat == "parti") return "Parti · " + dureeTravail(lecture::entier(ligne, "minutes").value_or(0));
    const Json* debut = lecture::membre(lecture::objet(ligne, "prevu"), "debut");
    if (debut && debut->is_string() && !debut->get_ref<const std::string&>().empty()) return "Attendu à " + debut->get<std::string>();
    return "Pas encore là";
}

QCoro::Task<> ouvrirPointage(moteur::Contexte&) {
    co_return;
}
