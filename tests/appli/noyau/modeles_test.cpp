/*
 * Exercises the read-only views Membre, Appareil and Configuration, each built over a Json object
 * (or a shared pointer to one) and reading fields on demand. Required keys throw ErreurType when
 * they are absent, null or of another type. Displayed fields fall back to the empty text instead.
 * Optional keys give a default or std::nullopt. The free helpers are checked too: device type
 * names in both directions, the station test, the six-digit link code and the display labels for
 * roles and payment methods.
 */
#include "noyau/libelles.h"
#include "noyau/modeles.h"

#include <gtest/gtest.h>

#include <functional>

// "nom" is read from the "nom_affiche" key, and keys the view does not know, such as "pin", stay
// reachable through json().
TEST(Modeles, Membre) {
    const Membre complet(Json::parse(R"({"id":"m1","role":"gerant","nom_affiche":"Awa K.","pin":"x"})"));
    EXPECT_EQ(complet.id(), "m1");
    EXPECT_EQ(complet.role(), "gerant");
    EXPECT_EQ(complet.nom(), "Awa K.");
    EXPECT_TRUE(complet.chef());
    EXPECT_EQ(complet.json()["pin"], "x");

    // A missing role or name gives the empty text rather than an exception, and no role means
    // chef() is false.
    const Membre sansRole(Json::parse(R"({"id":"m2"})"));
    EXPECT_EQ(sansRole.role(), "");
    EXPECT_EQ(sansRole.nom(), "");
    EXPECT_FALSE(sansRole.chef());

    // Only the exact lowercase "patron" and "gerant" make a chef; "Gerant" shows the comparison is
    // case-sensitive.
    const struct {
        const char* role;
        bool chef;
    } roles[] = {
        {"patron", true}, {"gerant", true}, {"caissier", false}, {"serveur", false}, {"Gerant", false}};
    for (const auto& r : roles)
        EXPECT_EQ(Membre(Json{{"id", "m"}, {"role", r.role}}).chef(), r.chef) << r.role;

    // An explicit null counts as missing, so it gives the empty text and does not throw.
    EXPECT_EQ(Membre(Json::parse(R"({"id":"m","role":null,"nom_affiche":null})")).role(), "");
}

TEST(Modeles, Appareil) {
    const Appareil appareil(Json::parse(R"({"id":"a1","type":"caisse","nom":"Caisse 1"})"));
    EXPECT_EQ(appareil.id(), "a1");
    EXPECT_EQ(appareil.type(), TypeAppareil::caisse);
    EXPECT_EQ(appareil.nom(), "Caisse 1");
    // An absent "nom" on a device reads as empty, while "id" and "type" stay required.
    EXPECT_EQ(Appareil(Json::parse(R"({"id":"a1","type":"bar"})")).nom(), "");
}

TEST(Modeles, Configuration) {
    const Configuration complete(Json::parse(R"({
        "etablissement": {"id": "e1", "nom": "Chez Awa", "type_commerce": "boutique"},
        "autorite": "relais", "adresse_relais": "https://10.0.0.2:8443",
        "empreinte_certificat_relais": "AB:CD"})"));
    EXPECT_EQ(complete.idEtablissement(), "e1");
    EXPECT_EQ(complete.nomEtablissement(), "Chez Awa");
    EXPECT_TRUE(complete.boutique());
    EXPECT_EQ(complete.etablissement()["nom"], "Chez Awa");
    EXPECT_EQ(complete.autorite(), "relais");
    EXPECT_EQ(complete.adresseRelais(), "https://10.0.0.2:8443");
    EXPECT_EQ(complete.empreinteRelais(), "AB:CD");

    // With "autorite" absent the default is "serveur", and an absent fingerprint is std::nullopt
    // rather than an empty text.
    const Configuration minimale(
        Json::parse(R"({"etablissement":{"id":"e1"},"adresse_relais":"https://r"})"));
    EXPECT_EQ(minimale.nomEtablissement(), "");
    EXPECT_FALSE(minimale.boutique());
    EXPECT_EQ(minimale.autorite(), "serveur");
    EXPECT_EQ(minimale.adresseRelais(), "https://r");
    EXPECT_EQ(minimale.empreinteRelais(), std::nullopt);

    // Only the exact text "boutique" counts: another word, null, a number or a different case all
    // give false without throwing.
    for (const char* type : {R"("restaurant")", "null", "1", R"("Boutique")"}) {
        const Json objet =
            Json::parse(std::string(R"({"etablissement":{"id":"e","type_commerce":)") + type + "}}");
        EXPECT_FALSE(Configuration(objet).boutique()) << type;
    }
    // A null relay address reads as std::nullopt, whereas a number in that key throws (see the
    // last failing case below).
    const Configuration relaisNul(Json::parse(R"({"etablissement":{"id":"e"},"adresse_relais":null})"));
    EXPECT_EQ(relaisNul.adresseRelais(), std::nullopt);
}

// Each lambda builds a view and calls one accessor. The set covers a missing key, null, a number,
// a non-object root and an unknown device type name such as "tablette".
TEST(Modeles, EchecDeTypeSurUneCleRequiseOuUneValeurDUnAutreType) {
    const std::function<void()> echecs[] = {
        [] { Membre(Json::object()).id(); },
        [] {
            Membre(Json{{"id", 12}}).id();
        },
        [] {
            Membre(Json{{"id", nullptr}}).id();
        },
        [] { Membre(Json::array()).id(); },
        [] {
            Appareil(Json{{"type", "caisse"}}).id();
        },
        [] {
            Appareil(Json{{"id", "a"}}).type();
        },
        [] {
            Appareil(Json{{"id", "a"}, {"type", "tablette"}}).type();
        },
        [] {
            Appareil(Json{{"id", "a"}, {"type", 2}}).type();
        },
        [] { Configuration(Json::object()).etablissement(); },
        [] { Configuration(Json::object()).idEtablissement(); },
        [] { Configuration(Json::object()).nomEtablissement(); },
        [] { Configuration(Json::object()).boutique(); },
        [] {
            Configuration(Json{{"etablissement", "e1"}}).boutique();
        },
        [] {
            Configuration(Json{{"etablissement", Json::object()}}).idEtablissement();
        },
        [] {
            Configuration(Json{{"etablissement", {{"id", 5}}}}).idEtablissement();
        },
        [] {
            // Optional keys still throw when they hold a value of another type instead of falling
            // back to their default.
            Configuration(Json{{"etablissement", {{"id", "e"}}}, {"autorite", 1}}).autorite();
        },
        [] {
            Configuration(Json{{"etablissement", {{"id", "e"}}}, {"adresse_relais", 1}}).adresseRelais();
        },
    };
    // The counter tags each failure with the index of its lambda.
    int i = 0;
    for (const auto& echec : echecs)
        EXPECT_THROW(echec(), ErreurType) << "cas " << i++;

    // The throw itself is already asserted by the same case in the loop above. Here only the
    // message format is pinned: view name, quoted key, expected kind and reason.
    try {
        Appareil(Json{{"id", "a"}}).type();
    } catch (const ErreurType& e) {
        EXPECT_STREQ(e.what(), "Appareil : « type » doit être un texte (absent)");
    }
}

// What people read (a name, a role) never takes a list or a screen down: a value of another type
// shows as the empty text.
TEST(Modeles, ChampsAffichesDUnAutreTypeDonnentLeTexteVide) {
    for (const Json& valeur : {Json(3), Json(1.5), Json(true), Json::array({"gerant"}), Json{{"a", 1}}}) {
        SCOPED_TRACE(valeur.dump());
        const Membre m(Json{{"id", "m"}, {"role", valeur}, {"nom_affiche", valeur}});
        EXPECT_EQ(m.role(), "");
        EXPECT_EQ(m.nom(), "");
        EXPECT_FALSE(m.chef());
        EXPECT_EQ(Appareil(Json{{"id", "a"}, {"type", "bar"}, {"nom", valeur}}).nom(), "");
        EXPECT_EQ(Configuration(Json{{"etablissement", {{"id", "e"}, {"nom", valeur}}}}).nomEtablissement(), "");
    }
}

// The name and the enum convert both ways for all five device types, and the names are
// case-sensitive.
TEST(Modeles, TypesDAppareilEtCodeDeLiaison) {
    for (const TypeAppareil type : {TypeAppareil::caisse, TypeAppareil::telephone, TypeAppareil::cuisine,
                                    TypeAppareil::bar, TypeAppareil::relais}) {
        EXPECT_EQ(typeAppareilNomme(nomTypeAppareil(type)), type);
        EXPECT_EQ(Appareil(Json{{"id", "a"}, {"type", nomTypeAppareil(type)}}).type(), type);
    }
    EXPECT_EQ(typeAppareilNomme("Caisse"), std::nullopt);
    // Kitchen and bar are stations; the relay is not.
    EXPECT_TRUE(estPoste(TypeAppareil::cuisine));
    EXPECT_TRUE(estPoste(TypeAppareil::bar));
    EXPECT_FALSE(estPoste(TypeAppareil::relais));

    // A code is valid only as exactly six ASCII digits. Length, letters, surrounding or inner
    // whitespace and full-width digits are all rejected.
    for (const char* code : {"000000", "123456", "999999"})
        EXPECT_TRUE(codeLiaisonValable(code)) << code;
    for (const char* code : {"", "12345", "1234567", "12345a", " 123456", "123456\n", "１２３４５６", "12 456"})
        EXPECT_FALSE(codeLiaisonValable(code)) << code;
}

// A copied view points at the same Json as the original, and a null shared pointer reads as an
// empty role rather than crashing.
TEST(Modeles, VuesPartagentLObjetSansLeCopier) {
    const auto objet = std::make_shared<const Json>(Json{{"id", "m1"}, {"role", "serveur"}});
    const Membre a(objet);
    const Membre b = a;
    EXPECT_EQ(&a.json(), objet.get());
    EXPECT_EQ(&b.json(), objet.get());
    EXPECT_EQ(Membre(std::shared_ptr<const Json>()).role(), "");
}

// Known roles get an accented capitalised label, while an unknown role or the empty text comes
// back unchanged.
TEST(Modeles, LibellesDesRoles) {
    const struct {
        const char* role;
        const char* libelle;
    } cas[] = {{"patron", "Patron"},
               {"gerant", "Gérant"},
               {"caissier", "Caissier"},
               {"serveur", "Serveur"},
               {"employe", "Employé"},
               {"plongeur", "plongeur"},
               {"", ""}};
    for (const auto& c : cas)
        EXPECT_EQ(libelleRole(c.role), c.libelle);
}

// Unknown payment method identifiers come back unchanged, as for roles.
TEST(Modeles, LibellesDesMoyensDePaiement) {
    const struct {
        const char* moyen;
        const char* libelle;
    } cas[] = {{"especes", "Espèces"},         {"mtn_momo", "MTN MoMo"}, {"moov_money", "Moov Money"},
               {"celtiis_cash", "Celtiis Cash"}, {"ardoise", "Ardoise"},   {"orange_money", "orange_money"},
               {"", ""}};
    for (const auto& c : cas)
        EXPECT_EQ(libelleMoyen(c.moyen), c.libelle);
}
