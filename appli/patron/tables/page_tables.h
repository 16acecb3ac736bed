// The owner page of the zones and their tables: create and rename zones, create, edit and remove
// tables, replace a table's QR code, open a zone's floor plan, and download the QR sheets as PDF.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace moteur {
class Conteneur;
}

class PageTables : public moteur::ElementAvecEtat {
public:
    explicit PageTables(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace tables {

// The seats of a table from the typed text: 1 when empty or not a number, then held within 1..60.
int places(const std::string& texte);
// The columns of table cards for a window width: 3 from 1024 px, 2 from 640 px, else 1.
int colonnes(double largeurFenetre);

// One owner write of the floor set-up: a success toast and true, or the server's message as an
// error toast and false. Nothing is read again here.
QCoro::Task<bool> ecrire(moteur::Conteneur& conteneur, std::string methode, std::string chemin,
                         std::optional<Json> corps, std::string succes);

} // namespace tables
