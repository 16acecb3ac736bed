// The owner page of the normalized tax invoices issued at the register: their states at e-MECeF,
// a filter by state, the PDF to share, a new sending of a waiting invoice and the credit note that
// cancels a confirmed one; for the patron, the e-MECeF settings card on top.
#pragma once

#include "moteur/elements/composants.h"

#include <string>

class PageFactures : public moteur::ElementAvecEtat {
public:
    explicit PageFactures(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace factures {

// The list's path: "/patron/<venue>/factures-normalisees", with "?statut=" and the filter when set.
std::string cheminListe(const std::string& etablissement, const std::string& statut);
// The PDF's file name: "facture-" + the number + ".pdf" (cleaned again where it is written).
std::string nomPdf(const std::string& numero);

} // namespace factures
