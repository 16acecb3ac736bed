// The failure of a server API call: HTTP status (0 when no answer came), machine code,
// French message shown to staff as it stands, and the server's extra details.
#pragma once

#include "noyau/json.h"

#include <exception>
#include <stdexcept>
#include <string>

class ErreurApi : public std::exception {
public:
    ErreurApi(int statut, std::string code, std::string message, Json details = Json::object());

    int statut;
    std::string code;
    std::string message;
    Json details;

    // "ErreurApi(<statut>, <code>, <message>)"
    std::string texte() const;
    const char* what() const noexcept override { return m_texte.c_str(); }

    // The failure of a call that got no answer (time-out, socket, TLS, HTTP client).
    static ErreurApi reseau();
    // The same, when no connection to the peer could be made at all: nothing of the request
    // reached it.
    static ErreurApi injoignable();
    bool estInjoignable() const;
    // The server's certificate was refused for its dates (not valid yet, or expired): the device's
    // clock is wrong, the network is not at fault. `injoignable`: nothing of the request went, as
    // for `injoignable()` (false when a relay box may have taken it before).
    static ErreurApi horloge(bool injoignable = true);
    bool estHorloge() const;
    // An error status that answered the HTTP client's second sending of the request, made after the
    // first had left whole: it tells nothing of what the peer did with the first.
    bool estApresRenvoi() const;

private:
    std::string m_texte;
};

// The text a failure shows: the message of an ErreurApi when it has one, else "Connexion
// impossible." (also for no failure).
std::string messageDErreur(std::exception_ptr erreur);
