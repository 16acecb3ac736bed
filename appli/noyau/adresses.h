// The addresses of this build outside the server API: the owner web portal (its pages open in the
// browser) and the product's public web address (shown, never opened). Build settings.
#pragma once

#include <string>

// "https://…" without a trailing "/".
std::string urlPortailPatron();
// The public web address as people type it ("brasto.bj").
std::string adressePublique();
