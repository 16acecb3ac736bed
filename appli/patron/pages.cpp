/*
 * Maps a section path to the page element that shows it. The table is built once, on the first
 * call, and each entry is a factory taking the shell's actions; most ignore them, while /groupe
 * takes choisirEtablissement and /plus takes aller. Lookups match the whole path exactly, so
 * "/stock/" or "/Stock" is not found.
 */
#include "patron/pages.h"

#include "patron/achats/page_achats.h"
#include "patron/carte/page_carte.h"
#include "patron/clients/page_ardoises.h"
#include "patron/clients/page_clients.h"
#include "patron/clients/page_fidelite.h"
#include "patron/equipe/page_appareils.h"
#include "patron/equipe/page_equipe.h"
#include "patron/equipe/page_personnel.h"
#include "patron/equipe/page_validations.h"
#include "patron/factures/page_factures.h"
#include "patron/offres/page_offres.h"
#include "patron/page_plus.h"
#include "patron/reglages/page_reglages.h"
#include "patron/stock/page_stock.h"
#include "patron/suivi/page_a_verifier.h"
#include "patron/suivi/page_aujourdhui.h"
#include "patron/suivi/page_clotures.h"
#include "patron/suivi/page_groupe.h"
#include "patron/suivi/page_journal.h"
#include "patron/suivi/page_rapports.h"
#include "patron/suivi/page_ventes.h"
#include "patron/tables/page_tables.h"

#include <map>

using namespace moteur;

PtrElement pagePour(const std::string& chemin, const ActionsPages& actions) {
    using Fabrique = std::function<PtrElement(const ActionsPages&)>;
    // Keys must match the section paths exactly; a page with no entry here opens the home page
    // instead.
    static const std::map<std::string, Fabrique> table{
        {"/validations", [](const ActionsPages&) { return cree<PageValidations>(); }},
        {"/a-verifier", [](const ActionsPages&) { return cree<PageAVerifier>(); }},
        {"/clotures", [](const ActionsPages&) { return cree<PageClotures>(); }},
        {"/journal", [](const ActionsPages&) { return cree<PageJournal>(); }},
        {"/equipe", [](const ActionsPages&) { return cree<PageEquipe>(); }},
        {"/ardoises", [](const ActionsPages&) { return cree<PageArdoises>(); }},
        {"/appareils", [](const ActionsPages&) { return cree<PageAppareils>(); }},
        {"/reglages", [](const ActionsPages&) { return cree<PageReglages>(); }},
        {"/stock", [](const ActionsPages&) { return cree<PageStock>(); }},
        {"/carte", [](const ActionsPages&) { return cree<PageCarte>(); }},
        {"/tables", [](const ActionsPages&) { return cree<PageTables>(); }},
        {"/rapports", [](const ActionsPages&) { return cree<PageRapports>(); }},
        {"/factures-normalisees", [](const ActionsPages&) { return cree<PageFactures>(); }},
        {"/fidelite", [](const ActionsPages&) { return cree<PageFidelite>(); }},
        {"/personnel", [](const ActionsPages&) { return cree<PagePersonnel>(); }},
        {"/achats", [](const ActionsPages&) { return cree<PageAchats>(); }},
        {"/offres", [](const ActionsPages&) { return cree<PageOffres>(); }},
        {"/ventes", [](const ActionsPages&) { return cree<PageVentes>(); }},
        {"/clients", [](const ActionsPages&) { return cree<PageClients>(); }},
        {"/groupe", [](const ActionsPages& a) { return cree<PageGroupe>(a.choisirEtablissement); }},
        {"/plus", [](const ActionsPages& a) { return cree<PagePlus>(a.aller); }},
    };
    const auto it = table.find(chemin);
    // Any path not in the table, an empty one included, falls back to today's page, which gets
    // allerA to open sections.
    if (it == table.end()) return cree<PageAujourdhui>(actions.allerA);
    // The factory runs on each call, so every lookup yields a new element.
    return it->second(actions);
}
