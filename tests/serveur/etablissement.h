// The demo venue: a seeded maquis, "Chez Essai", held as one JSON document of state. Reads are
// computed from it and operations applied to it, one module per area (module.h); the fake server
// adds the checks of the wire (devices, signatures, codes, de-duplication) in front of it.
//
//     Etablissement lieu(Etablissement::graine());
//     lieu.lire("/salle", {"m-koffi", "telephone"});        // {"zones": [...], "alertes": [...]}
//     lieu.appliquer(enveloppe);                              // {"resultat": "acceptee", ...}
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

using Json = nlohmann::ordered_json;

namespace essai {

class Etablissement {
public:
    using Horloge = std::function<std::chrono::system_clock::time_point()>;

    // Who makes a read.
    struct Demandeur {
        std::string membre;       // empty when nobody is signed in
        std::string typeAppareil; // "caisse", "telephone", "cuisine", "bar", "relais"
    };

    // The seeded venue: the configuration, two zones of tables, the menu, a few open tables and the
    // empty books of what later areas keep. No member: `semerEquipe` adds the seeded team.
    static Json graine();
    // Members of every role, with their codes (the demo's team).
    static void semerEquipe(Json& etat);

    // Without a clock, the venue reads the one pinned by `HorlogeDesLieux` when it is made, else the
    // wall clock.
    explicit Etablissement(Json etat, Horloge horloge = {});
    ~Etablissement();
    Etablissement(const Etablissement&) = delete;
    Etablissement& operator=(const Etablissement&) = delete;

    Json& etat();
    const Json& etat() const;
    void poserHorloge(Horloge horloge);
    std::chrono::system_clock::time_point maintenant() const;

    // The answer of GET `chemin` (below "/v1", query included), nothing for a path the venue does
    // not serve.
    std::optional<Json> lire(const std::string& chemin, const Demandeur& demandeur) const;
    // An owner's write (any method but GET) of `chemin` (below "/v1"): the status and the JSON body
    // of the answer, nothing for a path the venue does not serve. `origine` begins the addresses
    // it gives (uploaded pictures).
    std::optional<std::pair<int, std::string>> ecrirePatron(const std::string& methode, const std::string& chemin,
                                                            const std::string& typeContenu, const std::string& corps,
                                                            const std::string& origine);
    // A picture sent by the owner, served at "/photos/<nom>": its media type and bytes.
    std::optional<std::pair<std::string, std::string>> photo(const std::string& nom) const;
    // The owner API's answer (status and body) to `methode` on `chemin` (below "/v1", query
    // included), nothing for a path it does not serve; `change` is set when the state changed.
    std::optional<std::pair<int, Json>> patron(const std::string& methode, const std::string& chemin,
                                               const Json& corps, bool& change);
    // Applies a checked operation envelope; gives the result's fields besides "id".
    Json appliquer(const Json& enveloppe);
    // A loyalty claim of a paid sale (POST "/fidelite/achats"): the answer, or a refusal.
    Json reclamerPoints(const Json& corps);
    // A customer's message on a takeaway order's conversation (one is made when there is none).
    void messageClient(const std::string& texte);

private:
    std::unique_ptr<Json> m_etat;
    Horloge m_horloge;
};

// While it lives, every venue made (its seed included) reads this clock: a test that replays a walk
// gives the venue and the device one time, the same on every run.
class HorlogeDesLieux {
public:
    explicit HorlogeDesLieux(Etablissement::Horloge horloge);
    ~HorlogeDesLieux();
    HorlogeDesLieux(const HorlogeDesLieux&) = delete;
    HorlogeDesLieux& operator=(const HorlogeDesLieux&) = delete;
    // The pinned clock, or the wall clock.
    static Etablissement::Horloge courante();

private:
    Etablissement::Horloge m_precedente;
};

// ISO 8601 in UTC with a "Z", to the second.
std::string iso8601(std::chrono::system_clock::time_point instant);

} // namespace essai
