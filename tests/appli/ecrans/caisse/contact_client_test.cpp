// The takeaway customer's contact: the click-to-chat number rule, the confirmation message, the
// links built by the URL classes, and the messages button.
#include "caisse_essai.h"

#include "ecrans/caisse/contact_client.h"
#include "etat/plateforme.h"

#include "moteur/plateforme/liens.h"

#include <QUrlQuery>

using namespace essai_caisse;

// A local number gets 229 put in front and keeps only its digits, so "97 00 11 22" gives
// "22997001122"; a number already starting with 229, or typed with "+", is only stripped of
// everything that is not a digit. Empty input still yields the bare "229".
TEST(ContactClient, NumeroPourWhatsApp) {
    const std::pair<const char*, const char*> cas[] = {
        {"97 00 11 22", "22997001122"},     {"22997001122", "22997001122"}, {"+33 6 12 34 56 78", "33612345678"},
        {" +229 97-00-11-22", "22997001122"}, {"", "229"},                  {"01 97 # 00", "2290197 00"},
    };
    for (const auto& [tape, attendu] : cas) {
        std::string a = attendu;
        // The expected values may be written with spaces for readability, and they are removed
        // before comparing, so "2290197 00" is checked as "229019700": the "#" and the spaces
        // typed in "01 97 # 00" are both dropped.
        a.erase(std::remove(a.begin(), a.end(), ' '), a.end());
        EXPECT_EQ(numeroPourWhatsApp(tape), a) << tape;
    }
}

TEST(ContactClient, MessageEtLiens) {
    EXPECT_EQ(messageConfirmation("Chez Essai", "Awa", "E-12"),
              "Bonjour Awa, ici Chez Essai. Nous avons bien reçu votre commande E-12. Vous la confirmez ? Nous la "
              "préparons dès votre réponse.");
    // rfind at position 0 is a starts-with test: with no first name, the greeting loses the name
    // and its comma.
    EXPECT_EQ(messageConfirmation("Chez Essai", "", "E-12").rfind("Bonjour, ici Chez Essai.", 0), 0u);
    // The call keeps the "+" and drops only the spaces; a "#" typed stays inside the number.
    EXPECT_EQ(lienAppel("+229 97 00 11 22"), "tel:+22997001122");
    // In the call link a typed "#" is percent-encoded as %23 rather than cut from the number.
    EXPECT_EQ(lienAppel("97 00#11"), "tel:9700%2311");
    // The message is one query value: "&", "#", "?" and "+" in it change nothing.
    const QUrl lien(QString::fromStdString(lienWhatsApp("97 00 11 22", "A & B # ? + fin")));
    EXPECT_EQ(lien.scheme(), "https");
    // The path carries the number in the same form numeroPourWhatsApp gives.
    EXPECT_EQ(lien.path(), "/22997001122");
    EXPECT_EQ(QUrlQuery(lien).queryItemValue("text", QUrl::FullyDecoded), "A & B # ? + fin");
    // An empty fragment shows that the "#" inside the message did not split the link.
    EXPECT_TRUE(lien.fragment().isEmpty());
}

TEST(ContactClient, BoutonsEtEchecs) {
    auto liens = std::make_shared<OuvreurLiensFactice>();
    ServicesPlateforme services;
    services.liens = liens;
    poserServicesPlateforme(services);
    {
        Caisse c;
        int messages = 0;
        // Each call mounts a fresh ContactClient with the given first name, callback and unread
        // count, then pumps so the screen reflects it.
        const auto monter = [&](std::string prenom, std::function<void()> onMessages, int64_t aLire) {
            c.t.monter(cree<PorteeEtat>(*c.conteneur, cree<ContactClient>(prenom, "+229 97 00 11 22", "Chez Essai",
                                                                          "E-12", true, onMessages, aLire)));
            c.t.pomper();
        };
        monter("", [&] { ++messages; }, 3);
        EXPECT_TRUE(c.affiche("Client · +229 97 00 11 22"));
        EXPECT_TRUE(c.affiche("À confirmer avec le client avant de préparer."));
        // The hint lies right under the name.
        EXPECT_DOUBLE_EQ(c.t.rectDe(c.t.parTexte("À confirmer avec le client avant de préparer.")).haut(),
                         c.t.rectDe(c.t.parTexte("Client · +229 97 00 11 22")).bas());
        EXPECT_EQ(c.libelle("messages-client"), "Messages (3 à lire)");
        c.taperCle("messages-client");
        EXPECT_EQ(messages, 1);
        monter("Awa", [&] { ++messages; }, 0);
        EXPECT_EQ(c.libelle("messages-client"), "Messages");
        // With no callback the messages button is absent, even with 5 unread.
        monter("Awa", {}, 5);
        EXPECT_EQ(c.t.parCle(Cle("messages-client")), nullptr);

        c.taperCle("appeler");
        ASSERT_TRUE(c.attendre([&] { return liens->ouverts.size() == 1; }));
        EXPECT_EQ(liens->ouverts[0].toString().toStdString(), "tel:+22997001122");
        // From here on the fake reports failure, so each tap ends in an error toast that gives the
        // number as typed.
        liens->reponse = false;
        c.taperCle("whatsapp");
        ASSERT_TRUE(c.attendre([&] { return !c.textesToasts(TypeAnnonce::erreur).empty(); }));
        EXPECT_EQ(c.textesToasts(TypeAnnonce::erreur).back(),
                  "WhatsApp ne s’ouvre pas sur cet appareil. Numéro : +229 97 00 11 22");
        c.taperCle("appeler");
        ASSERT_TRUE(c.attendre([&] { return c.textesToasts(TypeAnnonce::erreur).size() == 2; }));
        EXPECT_EQ(c.textesToasts(TypeAnnonce::erreur).back(), "Cet appareil ne peut pas appeler. Numéro : +229 97 00 11 22");
    }
    poserServicesPlateforme({});
}
