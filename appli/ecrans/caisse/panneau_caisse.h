// Two pieces of the register: the dark bar at the top of each of its faces (title, the venue, the
// member and the register's figures, the member menu, the register's actions) and the side panel of
// the chosen open bill (its lines, the collect button, the table and takeaway actions).
#pragma once

#include "ecrans/caisse/encaisser.h"
#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>

class BarreCaisse : public moteur::ElementSansEtat {
public:
    BarreCaisse(std::string titre, std::optional<Json> caisse, std::optional<moteur::Enfants> actions = std::nullopt,
                std::optional<int> tire = std::nullopt, std::function<void()> onStock = nullptr, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), titre(std::move(titre)), caisse(std::move(caisse)),
          actions(std::move(actions)), tire(tire), onStock(std::move(onStock)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // The line under the title: the venue, the member, then the float, cash-outs and credit of the
    // register when one is given, joined with " · ".
    static std::string faits(const std::string& etablissement, const std::string& membre,
                             const std::optional<Json>& caisse);

    std::string titre;
    std::optional<Json> caisse;
    std::optional<moteur::Enfants> actions;
    std::optional<int> tire; // the action pushed to the right end of its line
    std::function<void()> onStock;
};

class Panneau : public moteur::ElementSansEtat {
public:
    Panneau(Json addition, std::function<void(Cible)> onEncaisser, std::function<void()> onDetail,
            std::function<void()> onRefuser, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), addition(std::move(addition)), onEncaisser(std::move(onEncaisser)),
          onDetail(std::move(onDetail)), onRefuser(std::move(onRefuser)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // "Table 4" for a table bill, else the bill's reference.
    static std::string titre(const Json& addition);

    Json addition;
    std::function<void(Cible)> onEncaisser;
    std::function<void()> onDetail;
    std::function<void()> onRefuser;
};
