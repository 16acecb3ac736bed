// Small pieces shared by the register's dialogs: a keyed tap target, a text link, the round
// "−"/"+" button and the reading of amount fields.
#pragma once

#include "moteur/elements/composants.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// `enfant` as one opaque tap target, with `cle` on the target.
moteur::PtrElement toucher(moteur::PtrElement enfant, std::function<void()> onTap, moteur::Cle cle = {});

// `toucher` announced as one button: named `libelle`, or by its texts when `libelle` is empty.
moteur::PtrElement boutonTouchable(std::string libelle, moteur::PtrElement enfant,
                                   std::function<void()> onTap, moteur::Cle cle = {});

// `toucher` announced as one check box named by its texts, checked when `cochee`.
moteur::PtrElement caseTouchable(bool cochee, moteur::PtrElement enfant, std::function<void()> onTap,
                                 moteur::Cle cle = {});

// A text action in the primary blue (14/20 extra-bold), aligned left.
moteur::PtrElement lienTexte(std::string texte, std::function<void()> onTap, moteur::Cle cle = {});

// A `diametre` circle in the pale page colour holding `symbole` (20/28 extra-bold), announced as
// a button with `libelle` only. No handler: inert.
moteur::PtrElement boutonRond(std::string symbole, std::string libelle, double diametre,
                              std::function<void()> onTap, moteur::Cle cle = {});

// An amount typed in a digits-only field: empty is 0, digits are their value, anything else is
// not an amount.
std::optional<int64_t> montantSaisi(const std::string& texte);
