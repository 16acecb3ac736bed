// A shift of the demo venue under faults: a register, four phones, a kitchen and a bar screen, each a
// `pilote-appareil` process, against the fake venue server over loopback, with cuts of the server,
// of the relay box or of both, answers lost after the venue applied them and devices killed and
// started again on their folders. It checks as it goes and at the end that every action a device
// reported done or queued reached the venue exactly once, that the venue's totals are the devices'
// and that each blind closing finds the cash it expects.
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
    int commandes = 0, actions = 0, paiements = 0;
    int coupuresServeur = 0, coupuresBoitier = 0, coupuresTout = 0, coupuresMuettes = 0;
    int tues = 0;
    int reponsesPerdues = 0, reponsesPerduesAvecCode = 0;
    int renvoisDedupliques = 0; // envelopes the venue answered again from their stored result
    int perdues = 0, doublees = 0, nouveauxIds = 0, refusees = 0;
    int attentesDerriere = 0; // actions without code that waited behind a send known to hang
    int64_t secondes = 0;
    std::vector<std::string> memoire; // per device: first and last hour's resident memory
    std::vector<std::string> fautes;

    std::string texte() const;
};

// Runs the whole shift on the calling thread's event loop (a QCoreApplication must exist).
BilanQuart jouerQuart(const OptionsQuart& options);

} // namespace service
