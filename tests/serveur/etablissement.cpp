/*
 * Holds the venue's state in one Json document and routes requests to the area modules. A read
 * splits its path into decoded segments and its query into pairs, then asks each module in
 * kModules order until one answers; appliquer does the same for operations. Owner writes, photos,
 * the owner API, loyalty claims and customer messages go straight to their own functions. Every
 * timestamp comes from the venue's clock, which is the one pinned by a living HorlogeDesLieux,
 * else the wall clock. It also provides the small Json helpers the modules share: results, lookups
 * by id and typed field reads.
 */
#include "serveur/etablissement.h"

#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <ctime>

namespace essai {
namespace {

// Order matters: the first module whose lire or appliquer returns a value wins, so an earlier
// module shadows later ones on the same path or type.
const std::array<const lieu::Module*, 9> kModules{&lieu::salle,  &lieu::cuisine, &lieu::caisse,
                                                  &lieu::equipe, &lieu::modules, &lieu::patron,
                                                  &lieu::patronCarte, &lieu::fidelite, &lieu::factures};

} // namespace

// gmtime_r gives UTC without shared static storage, and to_time_t drops the fraction of a second;
// the 32-byte buffer holds the 20-character form YYYY-MM-DDTHH:MM:SSZ.
std::string iso8601(std::chrono::system_clock::time_point instant) {
    const std::time_t t = std::chrono::system_clock::to_time_t(instant);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char tampon[32];
    std::strftime(tampon, sizeof tampon, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return tampon;
}

namespace lieu {

// A missing parameter gives an empty string, the same as a parameter given with no value.
std::string Lecture::parametre(const std::string& cle) const {
    const auto it = requete.find(cle);
    return it == requete.end() ? std::string() : it->second;
}

Json acceptee() {
    return Json{{"resultat", "acceptee"}};
}

Json accepteeAvec(Json etat) {
    return Json{{"resultat", "acceptee"}, {"etat", std::move(etat)}};
}

Json refusee(const std::string& code, const std::string& message) {
    return Json{{"resultat", "refusee"}, {"code", code}, {"message", message}};
}

// A list that is not an array, or an empty id, gives nullptr; otherwise the first object whose
// string "id" equals id is returned, and elements that are not objects or have no string id are
// passed over.
Json* parId(Json& liste, const std::string& id) {
    if (!liste.is_array() || id.empty()) return nullptr;
    for (Json& objet : liste)
        if (objet.is_object() && texte(objet, "id") == id) return &objet;
    return nullptr;
}

// Reuses the mutable lookup and hands the result back as const.
const Json* parId(const Json& liste, const std::string& id) {
    return parId(const_cast<Json&>(liste), id);
}

// Gives an empty string when objet is not an object, when the key is missing, or when the value is
// not a string; a numeric id such as 5 does not become "5".
std::string texte(const Json& objet, const char* cle) {
    if (!objet.is_object()) return {};
    const auto it = objet.find(cle);
    return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only integer values count: 2.5 or "3" give defaut.
long long entier(const Json& objet, const char* cle, long long defaut) {
    if (!objet.is_object()) return defaut;
    const auto it = objet.find(cle);
    return it != objet.end() && it->is_number_integer() ? it->get<long long>() : defaut;
}

} // namespace lieu

namespace {
// A function-local static, made on first use; an empty Horloge means that no clock is pinned.
Etablissement::Horloge& horlogePosee() {
    static Etablissement::Horloge horloge;
    return horloge;
}
} // namespace

// Saves the clock pinned before and restores it in the destructor, so nested pins unwind in
// reverse order.
HorlogeDesLieux::HorlogeDesLieux(Etablissement::Horloge horloge) : m_precedente(std::move(horlogePosee())) {
    horlogePosee() = std::move(horloge);
}

HorlogeDesLieux::~HorlogeDesLieux() {
    horlogePosee() = std::move(m_precedente);
}

// Returns a copy of the pinned clock, so a venue made under a pin keeps that clock after the pin
// ends.
Etablissement::Horloge HorlogeDesLieux::courante() {
    if (horlogePosee()) return horlogePosee();
    return [] { return std::chrono::system_clock::now(); };
}

// An empty horloge is replaced here, once; a pin set or lifted later does not change this venue's
// clock.
Etablissement::Etablissement(Json etat, Horloge horloge)
    : m_etat(std::make_unique<Json>(std::move(etat))),
      m_horloge(horloge ? std::move(horloge) : HorlogeDesLieux::courante()) {}

Etablissement::~Etablissement() = default;

Json& Etablissement::etat() {
    return *m_etat;
}

const Json& Etablissement::etat() const {
    return *m_etat;
}

void Etablissement::poserHorloge(Horloge horloge) {
    m_horloge = std::move(horloge);
}

// Calling an empty std::function throws std::bad_function_call, so poserHorloge must be given a
// callable clock.
std::chrono::system_clock::time_point Etablissement::maintenant() const {
    return m_horloge();
}

std::optional<Json> Etablissement::lire(const std::string& chemin, const Demandeur& demandeur) const {
    // The scheme and host only give QUrl a whole address to parse. Segments are split while still
    // encoded, so an encoded slash (%2F) stays inside its segment, and each is then decoded.
    const QUrl url(QStringLiteral("https://lieu") + QString::fromStdString(chemin));
    lieu::Lecture lecture{*m_etat, {}, {}, demandeur.membre, demandeur.typeAppareil, iso8601(maintenant())};
    for (const QString& segment : url.path(QUrl::FullyEncoded).split('/', Qt::SkipEmptyParts))
        lecture.segments.push_back(QUrl::fromPercentEncoding(segment.toUtf8()).toStdString());
    // With a repeated query key the last value wins, because each one overwrites the entry.
    for (const auto& [cle, valeur] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        lecture.requete[cle.toStdString()] = valeur.toStdString();
    for (const lieu::Module* module : kModules)
        if (auto reponse = module->lire(lecture)) return reponse;
    return std::nullopt;
}

std::optional<std::pair<int, std::string>> Etablissement::ecrirePatron(const std::string& methode,
                                                                      const std::string& chemin,
                                                                      const std::string& typeContenu,
                                                                      const std::string& corps,
                                                                      const std::string& origine) {
    const QUrl url(QStringLiteral("https://lieu") + QString::fromStdString(chemin));
    std::vector<std::string> segments;
    for (const QString& segment : url.path(QUrl::FullyEncoded).split('/', Qt::SkipEmptyParts))
        segments.push_back(QUrl::fromPercentEncoding(segment.toUtf8()).toStdString());
    // Only /patron/<venue id>/... with at least one segment after the id is handled here;
    // /patron/<id>/plats gives the module the segments ["plats"].
    const std::string id = lieu::texte((*m_etat)["configuration"]["etablissement"], "id");
    if (segments.size() < 3 || segments[0] != "patron" || segments[1] != id) return std::nullopt;
    lieu::EcritureCarte ecriture{*m_etat, methode, {segments.begin() + 2, segments.end()}, typeContenu, corps,
                                  origine, iso8601(maintenant())};
    // The module's Json body is turned here into its compact text.
    if (auto reponse = lieu::ecrirePatronCarte(ecriture)) return std::pair{reponse->statut, reponse->corps.dump()};
    return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> Etablissement::photo(const std::string& nom) const {
    return lieu::photoGardee(*m_etat, nom);
}

std::optional<std::pair<int, Json>> Etablissement::patron(const std::string& methode, const std::string& chemin,
                                                          const Json& corps, bool& change) {
    // When no module answers, change is left as the caller set it.
    auto reponse = lieu::repondrePatron(*m_etat, methode, chemin, corps, iso8601(maintenant()));
    if (!reponse) return std::nullopt;
    change = reponse->change;
    return std::make_pair(reponse->statut, std::move(reponse->corps));
}

// A missing "donnees" becomes {}, while one that is present but not an object, such as an array,
// is refused.
Json Etablissement::appliquer(const Json& enveloppe) {
    const std::string type = lieu::texte(enveloppe, "type");
    const Json donnees = enveloppe.value("donnees", Json::object());
    if (!donnees.is_object()) return lieu::refusee("donnees_invalides", "Données illisibles.");
    lieu::Operation operation{*m_etat, type, donnees, enveloppe, iso8601(maintenant())};
    for (const lieu::Module* module : kModules)
        if (auto resultat = module->appliquer(operation)) return *resultat;
    // A type that no area keeps yet is taken as it is: the screens of later areas can be tried.
    return lieu::acceptee();
}

Json Etablissement::reclamerPoints(const Json& corps) {
    return lieu::reclamerPoints(*m_etat, corps, iso8601(maintenant()));
}

void Etablissement::messageClient(const std::string& texte) {
    lieu::messageClient(*m_etat, texte, iso8601(maintenant()));
}

} // namespace essai
