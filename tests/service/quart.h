// A shift of the demo venue under faults: a register, four phones, a kitchen and a bar screen, each a
// `pilote-appareil` process, against the fake venue server over loopback, with cuts of the server,
// of the relay box or of both, answers lost after the venue applied them and devices killed and
// started again on their folders. It checks as it goes and at the end that every action a device
// reported done or queued reached the venue exactly once, that the venue's totals are the devices'
// and the register's own reads, and that each blind closing finds the cash it expects. The venue's
// configuration names the relay box, so the devices go to it first; every fault is drawn from the
// seed before the shift starts (calendrier_pannes.h).
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace service {

struct OptionsQuart {
    uint32_t graine = 1;
    double heures = 12;       // simulated length of the shift (the venue's clock)
    int commandes = 2000;     // orders over the shift
    int limiteSecondes = 0;   // real time allowed, 0: none
    QString pilote;           // the pilote-appareil program
    QString dossier;          // where the devices keep their folders
};

struct BilanQuart {
    // What became of the actions sent during one kind of cut: done through the relay box, through
    // the server, queued on the device, or not done (no answer, refused, killed: tapped again).
    struct ParCoupure {
        int boitier = 0, serveur = 0, enFile = 0, autres = 0;
    };

    int commandes = 0, actions = 0, paiements = 0;
    int coupuresServeur = 0, coupuresBoitier = 0, coupuresTout = 0, coupuresMuettes = 0;
    int tues = 0;
    int reponsesPerdues = 0, reponsesPerduesAvecCode = 0;
    int renvoisDedupliques = 0; // envelopes the venue answered again from their stored result
    int perdues = 0, doublees = 0, nouveauxIds = 0, refusees = 0;
    int attentesDerriere = 0; // actions without code that waited behind a send known to hang
    ParCoupure parCoupure[4]; // server alone, box alone, both, both silent
    int operationsBoitier = 0, operationsServeur = 0; // POST /v1/operations received on each side
    int64_t secondes = 0;
    // The end checks ran: without them (a stall, the time allowed spent) no figure of the end is given.
    bool verifie = false;
    std::string calendrier; // the digest of the schedule of faults
    std::vector<std::string> memoire; // per device: its longest-lived process, first and last hour
    std::vector<std::string> fautes;

    std::string texte() const;
};

// Runs the whole shift on the calling thread's event loop (a QCoreApplication must exist).
BilanQuart jouerQuart(const OptionsQuart& options);

} // namespace service
