/*
 * Checks that TransportParLiaison routes each send and search by the printer's liaison to one of
 * the three transports it owns. It also checks that `imprimerSur` renders the ticket at the
 * printer's own width and accent setting before sending. The Temoin doubles share one journal, so
 * the order of calls across all three is recorded as lines like "canal envoyer usb".
 */
#include "noyau/impression/ticket.h"
#include "noyau/impression/transport.h"

#include "commun/attendre.h"

#include <gtest/gtest.h>

using namespace impression;

namespace {

// Records what it was asked to send or search.
class Temoin final : public TransportChercheur {
public:
    // The journal is held by reference and must outlive the doubles. The test keeps it in scope
    // for as long as the transport that owns them.
    explicit Temoin(std::string nom, std::vector<std::string>& journal)
        : m_nom(std::move(nom)), m_journal(journal) {}
    QCoro::Task<> envoyer(Imprimante imprimante, Octets octets) override {
        m_journal.push_back(m_nom + " envoyer " + imprimante.nom);
        // Keeps the last bytes sent so the test can compare them with `Ticket::enOctets`.
        derniers = octets;
        co_return;
    }
    QCoro::Task<std::vector<AppareilImprimante>> chercher(Liaison liaison) override {
        m_journal.push_back(m_nom + " chercher " + nomLiaison(liaison));
        // Answers with one device built from the double's own name.
        co_return std::vector<AppareilImprimante>{{m_nom, m_nom}};
    }
    Octets derniers;

private:
    std::string m_nom;
    std::vector<std::string>& m_journal;
};

} // namespace

TEST(TransportParLiaison, ChoisitSelonLaLiaison) {
    std::vector<std::string> journal;
    auto reseau = std::make_unique<Temoin>("tcp", journal);
    // The raw pointer is taken before ownership moves into the transport. It stays valid while
    // `transport` lives.
    auto* temoinReseau = reseau.get();
    TransportParLiaison transport(std::move(reseau), std::make_unique<Temoin>("canal", journal),
                                  std::make_unique<Temoin>("spouleur", journal));
    for (Liaison l : {Liaison::reseau, Liaison::bluetooth, Liaison::usb, Liaison::windows}) {
        Imprimante i("p");
        i.nom = nomLiaison(l);
        i.liaison = l;
        essai::attendre(transport.envoyer(i, {1}));
        // The expected journal has no "tcp chercher" entry, so a search on the network liaison
        // must not reach the first transport.
        essai::attendre(transport.chercher(l));
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"tcp envoyer reseau", "canal envoyer bluetooth",
                                        "canal chercher bluetooth", "canal envoyer usb", "canal chercher usb",
                                        "spouleur envoyer windows", "spouleur chercher windows"}));
    // Only the network and Windows liaisons are offered, even though bluetooth and usb sends are
    // routed.
    EXPECT_EQ(liaisonsProposees(), (std::vector<Liaison>{Liaison::reseau, Liaison::windows}));

    // Each printer gets the ticket at its own width and with its own accent setting.
    Imprimante etroite("e");
    etroite.colonnes = 32;
    etroite.sansAccents = true;
    const Ticket ticket{{Trait{}, LigneTexte{"été"}}};
    essai::attendre(imprimerSur(transport, etroite, ticket));
    // A 32-column printer with accents off gets exactly `enOctets(32, true)`.
    EXPECT_EQ(temoinReseau->derniers, ticket.enOctets(32, true));
    essai::attendre(imprimerSur(transport, Imprimante("l"), ticket));
    // A printer built with defaults gets 48 columns with accents kept.
    EXPECT_EQ(temoinReseau->derniers, ticket.enOctets(48, false));
}
