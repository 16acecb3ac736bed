// The labels staff and owners read for the server's keys, one table each, shared by every screen
// and ticket.
#pragma once

#include <string>
#include <string_view>

// "patron" "Patron", "gerant" "Gérant", "caissier" "Caissier", "serveur" "Serveur", "employe"
// "Employé"; a role missing from the table shows as its own text.
std::string libelleRole(std::string_view role);

// "especes" "Espèces", "mtn_momo" "MTN MoMo", "moov_money" "Moov Money", "celtiis_cash"
// "Celtiis Cash", "ardoise" "Ardoise"; a key missing from the table shows as its own text.
std::string libelleMoyen(std::string_view moyen);
