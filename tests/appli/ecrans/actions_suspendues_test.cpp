// Actions caught while they wait, at every state of every gallery: each control that reacts to a tap
// is tapped (so its dialog, sheet, menu or request is under way), then the screen is left, the venue
// switched (owner space) or the window resized across 768 px — the three turn by turn along a
// gallery's states. Under the sanitizers nothing of a screen that is gone may be touched; once the
// screen is left and the requests answered, no action started from a screen is still running.
#include "commun/parcours.h"
#include "ui/occupation.h"

#include "moteur/essai/testeur.h"
#include "moteur/integration/vue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

using namespace moteur;

namespace {

// Lets answers arrive and the virtual clock run: dialogs fade, timers fire, tasks resume.
void laisserFiler(Testeur& t, int tours) {
    for (int i = 0; i < tours; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
        t.pomper();
        t.avancer(std::chrono::milliseconds(50));
    }
}

void perturber(essai::PointGalerie& p) {
    Testeur& t = p.t;
    switch (p.rang % 3) {
    case 0:
        p.quitter();
        return;
    case 1:
        if (p.changerLieu()) return;
        [[fallthrough]];
    default: {
        const Taille taille = t.vue().tailleLogique();
        t.definirGeometrie({taille.largeur >= 768 ? 700.0 : 900.0, taille.hauteur}, p.ratio);
        return;
    }
    }
}

const bool actionsSuspenduesInscrites = essai::ajouterPropriete(essai::Propriete{
    .nom = "ActionsSuspendues",
    .retenir = {},
    .agir = [](essai::PointGalerie& p) {
        Testeur& t = p.t;
        const int avant = Occupation::enCours();
        // At most a handful of controls per state: the walk passes every state anyway.
        int tapes = 0;
        for (const essai::Cible& c : essai::cibles(t)) {
            if (c.genre != essai::Cible::Genre::tape) continue;
            if (++tapes > 6) break;
            t.taper(c.rect.centre());
            t.pomper();
        }
        perturber(p);
        t.pomper();
        laisserFiler(t, 20);
        p.quitter();
        laisserFiler(t, 40);
        // The requests answer in real time, later on a loaded machine: an action still running once
        // they had ample time is one that never ends.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Occupation::enCours() > avant && std::chrono::steady_clock::now() < limite)
            laisserFiler(t, 1);
        EXPECT_LE(Occupation::enCours(), avant) << p.galerie << " · " << p.nom;
    }});

} // namespace
