// Owner reads: one request per key however many watch it, a timed re-read while watched and none
// once nobody watches, and late answers of a replaced read dropped.
#include "appli/etat/etat_essai.h"

#include "etat/patron.h"
#include "patron/ecriture_patron.h"
#include "patron/lecture_patron.h"

using essai::attendreQue;
using essai::EtatEssai;
using essai::Script;
using namespace std::chrono_literals;

namespace {

using ValeurLecturePatron = moteur::ValeurAsync<Json>;

class LecturesPatron : public EtatEssai {
protected:
    LecturesPatron() { serveur.scripter("GET", "/v1/patron/e-1/jour", Script::json(200, Json{{"ventes", 12}})); }
    ~LecturesPatron() override {
        EXPECT_TRUE(attendreQue([&] { return conteneur->lire(apiPatronProvider)->requetesEnCours() == 0; }));
    }
    moteur::Abonnement suivre(const CleLecture& cle) { return conteneur->ecouter(lecturePatronProvider(cle), [] {}); }
    const ValeurLecturePatron& lecture(const CleLecture& cle) { return conteneur->lire(lecturePatronProvider(cle)); }
    size_t requetes(const std::string& chemin = "/v1/patron/e-1/jour") { return serveur.requetes("GET", chemin).size(); }
    // Virtual time moves on by `duree`, in steps that let the answers in.
    void laisserPasser(std::chrono::milliseconds duree) { avancer(duree, 250ms); }
};

TEST_F(LecturesPatron, UneRequeteParCleEtUneRelectureParPeriodeTantQueQuelquUnRegarde) {
    const CleLecture dix{"/patron/e-1/jour", 10};
    auto a = suivre(dix);
    auto b = suivre(dix); // a second watcher shares the read and its timer
    ASSERT_TRUE(attendreQue([&] { return lecture(dix).estDonnee(); }));
    EXPECT_EQ(*lecture(dix).donnee(), (Json{{"ventes", 12}}));
    laisserPasser(35s);
    EXPECT_EQ(requetes(), 4u); // at 0, 10, 20 and 30 s

    // Nobody watches any more: the timer goes with the read.
    a = {};
    b = {};
    laisserPasser(30s);
    EXPECT_EQ(requetes(), 4u);

    // The same path without delay is another read, made once.
    const CleLecture zero{"/patron/e-1/jour", 0};
    auto c = suivre(zero);
    ASSERT_TRUE(attendreQue([&] { return lecture(zero).estDonnee(); }));
    laisserPasser(30s);
    EXPECT_EQ(requetes(), 5u);

    // A page's write asks for it again at once.
    relirePatron(*conteneur, zero);
    ASSERT_TRUE(attendreQue([&] { return requetes() == 6u && !lecture(zero).enChargement(); }));
}

TEST_F(LecturesPatron, LaReponseTardiveDUneLectureRemplaceeEstIgnoree) {
    const CleLecture cle{"/patron/e-1/jour", 0};
    serveur.scripter("GET", "/v1/patron/e-1/jour",
                     Script::json(200, Json{{"ventes", 1}}).retarderTete(400ms).seulement(1));
    auto a = suivre(cle);
    ASSERT_TRUE(attendreQue([&] { return requetes() == 1u; }));
    serveur.scripter("GET", "/v1/patron/e-1/jour", Script::json(200, Json{{"ventes", 2}}));
    relirePatron(*conteneur, cle);
    ASSERT_TRUE(attendreQue([&] { return lecture(cle).estDonnee(); }));
    EXPECT_EQ(*lecture(cle).donnee(), (Json{{"ventes", 2}}));
    // The first answer comes in last and changes nothing.
    ASSERT_TRUE(attendreQue([&] { return conteneur->lire(apiPatronProvider)->requetesEnCours() == 0; }));
    EXPECT_EQ(*lecture(cle).donnee(), (Json{{"ventes", 2}}));
}

TEST_F(LecturesPatron, UnEchecGardeLaDerniereValeurEtNeSeRelancePasSeul) {
    const CleLecture cle{"/patron/e-1/jour", 0};
    auto a = suivre(cle);
    ASSERT_TRUE(attendreQue([&] { return lecture(cle).estDonnee(); }));
    serveur.scripter("GET", "/v1/patron/e-1/jour", Script::erreur(403, "droits_insuffisants", "Réservé au patron."));
    relirePatron(*conteneur, cle);
    ASSERT_TRUE(attendreQue([&] { return lecture(cle).estErreur(); }));
    EXPECT_EQ(*lecture(cle).donnee(), (Json{{"ventes", 12}}));
    laisserPasser(30s);
    EXPECT_EQ(requetes(), 2u);
    // A page read does not touch the owner's session.
    EXPECT_TRUE(std::holds_alternative<PatronFerme>(conteneur->lire(patronProvider)));
}

} // namespace

namespace {

// The owner write helper: success reads the given keys again and shows its toast; a failure is an
// error toast and gives nothing.
TEST_F(LecturesPatron, UneEcritureRelitSesLecturesOuAnnonceSonEchec) {
    const CleLecture cle{"/patron/e-1/jour", 0};
    auto a = suivre(cle);
    ASSERT_TRUE(attendreQue([&] { return lecture(cle).estDonnee(); }));
    auto annonces = suivreAnnonces();
    serveur.scripter("PUT", "/v1/patron/e-1/jour", Script::json(200, Json{{"ok", true}}));
    auto ecrire = [&](EcriturePatron e) {
        std::optional<std::optional<Json>> resultat;
        conteneur->lancer([](moteur::Conteneur& c, EcriturePatron e, std::optional<std::optional<Json>>& r) -> QCoro::Task<> {
            r = co_await ecrirePatron(c, std::move(e));
        }(*conteneur, std::move(e), resultat));
        EXPECT_TRUE(attendreQue([&] { return resultat.has_value(); }));
        return resultat.value_or(std::nullopt);
    };
    EXPECT_EQ(ecrire({.methode = "PUT", .chemin = "/patron/e-1/jour", .corps = Json{{"x", 1}},
                      .succes = "Enregistré.", .relire = {cle}}),
              (Json{{"ok", true}}));
    ASSERT_TRUE(attendreQue([&] { return requetes() == 2u && !lecture(cle).enChargement(); }));
    EXPECT_EQ(serveur.requetes("PUT", "/v1/patron/e-1/jour").back().json(), (Json{{"x", 1}}));

    serveur.scripter("PUT", "/v1/patron/e-1/jour", Script::erreur(422, "invalide", "Nom déjà pris."));
    EXPECT_EQ(ecrire({.methode = "PUT", .chemin = "/patron/e-1/jour", .succes = "Enregistré.", .relire = {cle}}),
              std::nullopt);
    EXPECT_EQ(requetes(), 2u);
    ASSERT_EQ(annonces->size(), 2u);
    EXPECT_EQ((*annonces)[0].texte, "Enregistré.");
    EXPECT_EQ((*annonces)[1].texte, "Nom déjà pris.");
    EXPECT_EQ((*annonces)[1].type, TypeAnnonce::erreur);
}

// A write answered once its device's state is gone (the owner closed the space meanwhile) ends
// with its answer and touches nothing of that state.
TEST_F(LecturesPatron, UneEcritureReponduApresLaFinDeSonConteneurNeLeTouchePas) {
    serveur.scripter("PUT", "/v1/patron/e-1/jour", Script::json(200, Json{{"ok", true}}).retarderTete(300ms));
    std::optional<std::optional<Json>> resultat;
    EcriturePatron ecriture{.methode = "PUT", .chemin = "/patron/e-1/jour", .succes = "Enregistré.",
                            .relire = {CleLecture{"/patron/e-1/jour", 0}}};
    QCoro::Task<> tache = [](moteur::Conteneur& c, EcriturePatron e, std::optional<std::optional<Json>>& r) -> QCoro::Task<> {
        r = co_await ecrirePatron(c, std::move(e));
    }(*conteneur, std::move(ecriture), resultat);
    ASSERT_TRUE(attendreQue([&] { return !serveur.requetes("PUT", "/v1/patron/e-1/jour").empty(); }));
    conteneur.reset();
    ASSERT_TRUE(attendreQue([&] { return resultat.has_value(); }));
    EXPECT_EQ(*resultat, (Json{{"ok", true}}));
    conteneur = std::make_unique<moteur::Conteneur>();
}

} // namespace
