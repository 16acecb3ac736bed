#pragma once

#include "commun/attendre.h"
#include "noyau/erreur_api.h"

#include <gtest/gtest.h>

namespace essai {

// The API error a call ends with (a test failure when it ends otherwise).
template <typename T> ErreurApi erreurDe(QCoro::Task<T>&& tache) {
    try {
        attendre(std::move(tache));
    } catch (const ErreurApi& e) {
        return e;
    }
    ADD_FAILURE() << "aucune ErreurApi";
    return ErreurApi(-1, "", "");
}

} // namespace essai
