/*
 * Returns the owner portal URL and public address fixed by build macros; compilation fails without
 * either.
 */
#include "noyau/adresses.h"

#if !defined(BRASTO_URL_PORTAIL) || !defined(BRASTO_ADRESSE_PUBLIQUE)
#error "BRASTO_URL_PORTAIL and BRASTO_ADRESSE_PUBLIQUE are set by the build"
#endif

std::string urlPortailPatron() {
    return BRASTO_URL_PORTAIL;
}

std::string adressePublique() {
    return BRASTO_ADRESSE_PUBLIQUE;
}
