// One owner page under test against the demo venue: the owner signed in, every toast shown kept in
// order, and the small steps a test takes on the page (see a text, press a button, tap, type).
#pragma once

#include "patron_essai.h"
#include "ui/bouton.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace essai_patron {

class PageEssai : public ::testing::Test {
protected:
    // `avant` prepares the venue before the owner signs in (its team seeded, for instance).
    explicit PageEssai(moteur::Taille taille, const std::function<void(essai::ServeurFactice&)>& avant = {})
        : b(taille) {
        if (avant) avant(b.serveur);
        EXPECT_TRUE(b.connecter());
        abonnement = b.annonces().ecouter([this, a = b.annonces()] {
            if (!a.liste().empty()) vues.push_back(a.liste().front()->texte);
        });
    }
    bool voit(const std::string& t) {
        return b.attendreQue([&] {
            b.t.pomper();
            return b.t.parTexte(t) != nullptr;
        });
    }
    bool toast(const std::string& t) {
        return b.attendreQue([&] { return std::find(vues.begin(), vues.end(), t) != vues.end(); });
    }
    // The last toast shown, and waiting until it is `t`.
    std::string derniere() const { return vues.empty() ? std::string() : vues.back(); }
    bool dernierToast(const std::string& t) {
        return b.attendreQue([&] { return derniere() == t; });
    }
    const Bouton* bouton(const std::string& cle) {
        moteur::Noeud* n = b.t.parCle(cle);
        return n ? dynamic_cast<const Bouton*>(&n->element()) : nullptr;
    }
    bool actif(const std::string& cle) {
        const Bouton* x = bouton(cle);
        return x && x->onTap;
    }
    void presser(const std::string& cle) {
        const Bouton* x = bouton(cle);
        ASSERT_TRUE(x && x->onTap) << cle;
        x->onTap();
        b.t.pomper();
    }
    void taper(const std::string& cle) {
        moteur::Noeud* n = b.t.parCle(cle);
        ASSERT_TRUE(n) << cle;
        b.t.taper(n);
        b.t.pomper();
    }
    void saisir(const std::string& cle, const std::string& texte) {
        moteur::Noeud* n = b.t.parCle(cle);
        ASSERT_TRUE(n) << cle;
        // Typing nothing replaces nothing: an empty text is typed, then erased.
        b.t.entrerTexte(n, texte.empty() ? std::string("x") : texte);
        if (texte.empty()) b.t.toucher(Qt::Key_Backspace);
        b.t.pomper();
    }

    BancPatron b;
    std::vector<std::string> vues;
    moteur::Abonnement abonnement;
};

} // namespace essai_patron
