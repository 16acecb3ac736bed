/*
 * Tests BranchementAndroid, which sends prints and printer searches over a CanalPlateforme as
 * named calls with JSON arguments. CanalFactice implements that channel for the tests: it records
 * each call in a shared list, can wait, then either answers with a set reply or throws a platform
 * error or CanalSansReponse. The checks cover how platform error codes become ErreurImpression
 * messages, the shape of the calls and of parsed replies, the message when no handler exists, and
 * the time limit that abandons a slow print.
 */
#include "noyau/impression/branchement_android.h"
#include "noyau/impression/transport.h"

#include "commun/attendre.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace impression;
using namespace std::chrono_literals;

namespace {

// A channel that answers as told, after a delay, and records its calls.
class CanalFactice final : public CanalPlateforme {
public:
    struct Appel {
        std::string methode;
        Json arguments;
    };
    QCoro::Task<Json> appeler(std::string methode, Json arguments) override {
        appels->push_back({methode, arguments});
        // The settings are copied into locals before the first suspension. The coroutine then
        // never touches members after waiting, which matters when the caller has given up and the
        // channel may be gone.
        const auto attente = delai;
        const auto erreurCopiee = erreur;
        const Json reponseCopiee = reponse;
        const bool muet = sansGestionnaire;
        const auto drapeau = fini;
        if (attente > 0ms) {
            QTimer minuteur;
            minuteur.setSingleShot(true);
            minuteur.start(attente);
            co_await minuteur;
        }
        *drapeau = true;
        // sansGestionnaire takes precedence over erreur, and erreur over reponse.
        if (muet) throw CanalSansReponse();
        if (erreurCopiee) throw *erreurCopiee;
        co_return reponseCopiee;
    }
    // appels and fini are shared_ptrs, so a test keeps hold of them after moving the channel into
    // BranchementAndroid.
    std::shared_ptr<std::vector<Appel>> appels = std::make_shared<std::vector<Appel>>();
    std::optional<ErreurPlateforme> erreur;
    Json reponse;
    bool sansGestionnaire = false;
    std::chrono::milliseconds delai{0};
    std::shared_ptr<bool> fini = std::make_shared<bool>(false);
};

Imprimante bluetooth() {
    Imprimante i("p");
    i.nom = "Bar";
    i.liaison = Liaison::bluetooth;
    i.adresse = "00:11:22:33:44:55";
    return i;
}

// Returns the ErreurImpression text, or "" on success; any other exception propagates.
std::string echec(QCoro::Task<> tache) {
    try {
        essai::attendre(std::move(tache));
        return "";
    } catch (const ErreurImpression& e) {
        return e.what();
    }
}

} // namespace

TEST(BranchementAndroid, TableDesErreursDeLaPlateforme) {
    const std::pair<ErreurPlateforme, std::string> cas[] = {
        {{"bluetooth_absent"}, "Cet appareil n’a pas de Bluetooth."},
        {{"bluetooth_eteint"}, "Le Bluetooth est éteint. Allumez-le, puis réessayez."},
        {{"autorisation"},
         "Autorisez Brasto à utiliser les appareils à proximité (la question vient de "
         "s’afficher), puis réessayez."},
        {{"autorisation_usb"},
         "Autorisez l’imprimante USB (la question vient de s’afficher), puis réessayez."},
        {{"introuvable", "Device not found"},
         "L’imprimante n’est plus branchée ou plus associée à cet appareil."},
        {{"pas_une_imprimante"}, "Cet appareil USB n’est pas une imprimante."},
        {{"muette"}, "L’imprimante ne répond pas. Est-elle allumée, avec du papier ?"},
        {{"socket", "Broken pipe"}, "« Bar » ne répond pas. Broken pipe"},
        {{"inconnu"}, "« Bar » ne répond pas."},
        {{"inconnu", "  "}, "« Bar » ne répond pas."},
    };
    // The code "socket" adds the platform detail after the printer name, "inconnu" drops a blank
    // detail, and "introuvable" hides its detail.
    for (const auto& [erreur, attendu] : cas) {
        auto canal = std::make_unique<CanalFactice>();
        canal->erreur = erreur;
        BranchementAndroid branchement(std::move(canal));
        EXPECT_EQ(echec(branchement.envoyer(bluetooth(), {1, 2, 3})), attendu) << erreur.code;
    }
    // A search names no printer.
    auto canal = std::make_unique<CanalFactice>();
    canal->erreur = ErreurPlateforme("inconnu", "Scan failed");
    BranchementAndroid branchement(std::move(canal));
    try {
        essai::attendre(branchement.chercher(Liaison::usb));
        ADD_FAILURE();
    } catch (const ErreurImpression& e) {
        EXPECT_STREQ(e.what(), "« L’imprimante » ne répond pas. Scan failed");
    }
}

TEST(BranchementAndroid, AucunGestionnaireSurCettePlateforme) {
    // The channel as this build has it: nobody answers.
    TransportParLiaison transport;
    for (Liaison l : {Liaison::bluetooth, Liaison::usb}) {
        auto imprimante = bluetooth();
        imprimante.liaison = l;
        EXPECT_EQ(echec(transport.envoyer(imprimante, {1})), BranchementAndroid::messageSansCanal);
        try {
            essai::attendre(transport.chercher(l));
            ADD_FAILURE();
        } catch (const ErreurImpression& e) {
            EXPECT_STREQ(e.what(), BranchementAndroid::messageSansCanal);
        }
    }
}

TEST(BranchementAndroid, AppelsEtReponses) {
    auto canal = std::make_unique<CanalFactice>();
    auto appels = canal->appels;
    canal->reponse =
        Json::parse(R"([{"nom":"MTP-II","adresse":"AA:BB"},{"adresse":7},"pas une imprimante",{}])");
    BranchementAndroid branchement(std::move(canal));
    const auto trouvees = essai::attendre(branchement.chercher(Liaison::bluetooth));
    // A numeric adresse such as 7 becomes "7", missing keys give "", and the non-object item is
    // skipped, leaving 3 of the 4 entries.
    EXPECT_EQ(trouvees, (std::vector<AppareilImprimante>{{"MTP-II", "AA:BB"}, {"", "7"}, {"", ""}}));
    EXPECT_EQ(echec(branchement.envoyer(bluetooth(), {27, 64, 0, 255})), "");
    ASSERT_EQ(appels->size(), 2u);
    EXPECT_EQ((*appels)[0].methode, "appareils");
    EXPECT_EQ((*appels)[0].arguments, Json::parse(R"({"liaison":"bluetooth"})"));
    EXPECT_EQ((*appels)[1].methode, "imprimer");
    EXPECT_EQ((*appels)[1].arguments["liaison"], "bluetooth");
    EXPECT_EQ((*appels)[1].arguments["adresse"], "00:11:22:33:44:55");
    // The bytes travel as a JSON binary value, so 0 and 255 arrive unchanged.
    EXPECT_EQ((*appels)[1].arguments["octets"].get_binary(), (std::vector<std::uint8_t>{27, 64, 0, 255}));

    // No answer at all is an empty list.
    auto muet = std::make_unique<CanalFactice>();
    BranchementAndroid vide(std::move(muet));
    EXPECT_TRUE(essai::attendre(vide.chercher(Liaison::usb)).empty());
}

TEST(BranchementAndroid, ImpressionTropLongue) {
    auto canal = std::make_unique<CanalFactice>();
    canal->delai = 1500ms;
    const auto fini = canal->fini;
    // The limit is 100 ms against a 1500 ms delay, so the send fails well under 1000 ms while fini
    // is still false.
    BranchementAndroid lent(std::move(canal), 100ms);
    QElapsedTimer chrono;
    chrono.start();
    EXPECT_EQ(echec(lent.envoyer(bluetooth(), {1})), "« Bar » ne répond pas. Est-elle allumée et à portée ?");
    EXPECT_LT(chrono.elapsed(), 1000);
    EXPECT_FALSE(*fini);
    // The abandoned call still runs to its end, harmlessly.
    EXPECT_TRUE(essai::attendreQue([&] { return *fini; }, 10000));

    auto rapide = std::make_unique<CanalFactice>();
    rapide->delai = 50ms;
    BranchementAndroid aTemps(std::move(rapide), 300ms);
    EXPECT_EQ(echec(aTemps.envoyer(bluetooth(), {1})), "");
}
