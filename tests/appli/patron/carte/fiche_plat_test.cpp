// The dish form and its photo field against the demo venue: what a dish fills the form with, what
// a save sends (checks and bounds), a photo on its way holding the save back, the removal under
// the busy flag, and an upload that reaches its form even once its field was built anew.
#include "../patron_essai.h"

#include "patron/carte/champ_photo.h"
#include "patron/carte/page_carte.h"
#include "patron/kit/choix.h"
#include "ui/bouton.h"

#include "moteur/saisie/controleur.h"
#include "moteur/saisie/editable.h"

#include "moteur/elements/constructeurs.h"

#include <QFile>
#include <QImage>

using namespace essai_patron;
using namespace moteur;
using essai::RequeteHttp;
using essai::Script;
using namespace std::chrono_literals;

namespace {

std::string derniereAnnonceFichePlat() {
    const auto& liste = BancPatron::courant()->annonces().liste();
    return liste.empty() ? std::string() : liste.front()->texte;
}

// Tall enough for the whole form in its sheet.
struct Fiche {
    Fiche() : b({1280, 2600}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        photo = b.plateforme.dossier.filePath("plat.png");
        image.save(photo);
    }
    void ouvrir(const std::function<void(Json&)>& preparer = {}) {
        if (preparer) preparer(b.serveur.lieu().etat());
        b.monter(cree<PageCarte>());
        ASSERT_TRUE(b.connecter());
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("categorie:c-plats") != nullptr; }));
    }
    // Opens a dish (or a new one) and waits for its form.
    void editer(const std::string& cle) {
        b.t.taper(b.t.parCle(cle));
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("enregistrer") != nullptr; }));
    }
    const Bouton* bouton(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        return n ? &dynamic_cast<const Bouton&>(n->element()) : nullptr;
    }
    void ecrire(const std::string& cle, const std::string& texte) {
        // Typing nothing over a selection leaves it: an empty text is set directly.
        if (texte.empty())
            b.t.editableDe(b.t.parCle(cle))->controleur->vider();
        else
            b.t.entrerTexte(b.t.parCle(cle), texte);
        b.t.pomper();
    }
    void interrupteur(const std::string& cle) {
        b.t.taper(b.t.parCle(cle));
        b.t.pomper();
    }
    std::vector<RequeteHttp> requetes(const std::string& methode, const std::string& chemin) {
        return b.serveur.requetes(methode, "/v1/patron/etab-essai" + chemin);
    }
    // Saves, then waits for the sheet to close and for the page's read that follows to end.
    bool enregistrerEtAttendre() {
        b.t.taper(b.t.parCle("enregistrer"));
        if (!b.attendreQue([&] { return !b.t.parCle("enregistrer"); })) return false;
        b.attendreQue([] { return false; }, std::chrono::milliseconds(20), 5);
        return b.attendreQue([&] { return b.conteneur->lire(apiPatronProvider)->requetesEnCours() == 0; });
    }
    // Picks the test photo while its upload answers slowly; true once the field says it uploads.
    bool envoyerPhotoLente() {
        b.serveur.scripter("POST", "/v1/patron/etab-essai/photos", Script{}.retarderTete(400ms));
        b.plateforme.selecteur->reponses.push_back(photo);
        b.t.taper(b.t.parCle("photo-choisir"));
        return b.attendreQue([&] { return bouton("photo-choisir")->libelle == "Envoi…"; });
    }
    BancPatron b;
    QString photo;
};

TEST(FichePlat, UnPlatRemplitLeFormulaireEtRepartIntact) {
    Fiche f;
    f.ouvrir([](Json& etat) {
        Json& poisson = etat["carte"]["categories"][0]["plats"][1];
        poisson["prix"] = 4000.0; // a whole real fills the field as an integer
        poisson["produit_stock"] = "s-retire";
    });
    f.editer("ouvrir:p-poisson");
    Testeur& t = f.b.t;
    EXPECT_EQ(t.texteDe(t.parCle("prix")), "4000");
    EXPECT_TRUE(t.parTexte("Modifier le plat"));
    // A product that is no longer listed shows its raw id.
    EXPECT_EQ(dynamic_cast<const patron::SelectionPatron&>(t.parCle("produit")->element()).texteChoisi(), "s-retire");
    ASSERT_TRUE(f.enregistrerEtAttendre());
    EXPECT_EQ(derniereAnnonceFichePlat(), "Plat modifié.");
    const auto envois = f.requetes("PATCH", "/plats/p-poisson");
    ASSERT_EQ(envois.size(), 1u);
    const Json corps = envois[0].json();
    std::vector<std::string> cles;
    for (const auto& [cle, valeur] : corps.items())
        cles.push_back(cle);
    EXPECT_EQ(cles, (std::vector<std::string>{"categorie", "nom", "description", "prix", "photo_url", "icone", "badges",
                                              "visible", "groupes_options", "produit_stock", "quantite_stock",
                                              "groupe_taxation", "prix_a_saisir", "code_barres", "vendu_au_poids"}));
    EXPECT_EQ(corps["prix"], 4000);
    EXPECT_EQ(corps["categorie"], "c-plats");
    EXPECT_EQ(corps["produit_stock"], "s-retire");
    EXPECT_TRUE(corps["icone"].is_null());
    const Json& groupes = corps["groupes_options"];
    ASSERT_EQ(groupes.size(), 2u);
    EXPECT_EQ(groupes[0]["id"], "g-accompagnement");
    EXPECT_EQ(groupes[0]["choix_min"], 1);
    ASSERT_EQ(groupes[0]["options"].size(), 4u);
    EXPECT_EQ(groupes[0]["options"][3], (Json{{"id", "o-riz"}, {"nom", "Riz"}, {"supplement", 0}, {"disponible", false}}));
    EXPECT_EQ(groupes[0]["options"][2]["supplement"], 500);
}

TEST(FichePlat, ControlesPuisBornesDeCeQuiPart) {
    Fiche f;
    f.ouvrir();
    f.editer("ajouter");
    Testeur& t = f.b.t;
    EXPECT_TRUE(t.parTexte("Nouveau plat"));
    EXPECT_FALSE(t.parCle("retirer"));
    f.ecrire("nom", "   ");
    f.ecrire("prix", "100");
    t.taper(t.parCle("enregistrer"));
    t.pomper();
    EXPECT_EQ(derniereAnnonceFichePlat(), "Donnez un nom.");
    f.ecrire("nom", " Glace ");
    f.ecrire("prix", "");
    t.taper(t.parCle("enregistrer"));
    t.pomper();
    EXPECT_EQ(derniereAnnonceFichePlat(), "Le prix doit être un nombre entier de francs.");
    EXPECT_TRUE(f.requetes("POST", "/plats").empty());

    f.ecrire("prix", "0");
    // Two choices: one with its bounds typed out of range and two options (one without a name),
    // one without a name, dropped with its options.
    t.taper(t.parCle("ajouter-choix"));
    t.pomper();
    t.taper(t.parCle("ajouter-choix"));
    t.pomper();
    const auto groupes = f.b.cles("groupe-nom:");
    ASSERT_EQ(groupes.size(), 2u);
    f.ecrire("groupe-nom:" + groupes[0], " Parfum ");
    f.ecrire("groupe-min:" + groupes[0], "");
    f.ecrire("groupe-max:" + groupes[0], "150");
    t.taper(t.parCle("ajouter-option:" + groupes[0]));
    t.pomper();
    t.taper(t.parCle("ajouter-option:" + groupes[0]));
    t.pomper();
    t.taper(t.parCle("ajouter-option:" + groupes[1]));
    t.pomper();
    const auto options = f.b.cles("option-nom:");
    ASSERT_EQ(options.size(), 3u);
    f.ecrire("option-nom:" + options[0], "Vanille");
    f.ecrire("option-supplement:" + options[0], "");
    f.ecrire("option-supplement:" + options[1], "500");
    f.ecrire("option-nom:" + options[2], "Perdue");
    f.ecrire("quantite", "2000000");
    f.interrupteur("prix-a-saisir");
    f.interrupteur("au-poids");
    t.taper(t.parCle("badge:epice"));
    t.pomper();
    t.taper(t.parCle("badge:nouveau"));
    t.pomper();
    ASSERT_TRUE(f.enregistrerEtAttendre());
    EXPECT_EQ(derniereAnnonceFichePlat(), "Plat ajouté à la carte.");
    const auto envois = f.requetes("POST", "/plats");
    ASSERT_EQ(envois.size(), 1u);
    const Json corps = envois[0].json();
    EXPECT_EQ(corps["nom"], "Glace");
    EXPECT_EQ(corps["prix"], 0);
    EXPECT_EQ(corps["categorie"], "c-plats");
    EXPECT_EQ(corps["badges"], (Json{"epice", "nouveau"}));
    EXPECT_EQ(corps["quantite_stock"], 1000000);
    EXPECT_TRUE(corps["produit_stock"].is_null());
    EXPECT_EQ(corps["prix_a_saisir"], false);
    EXPECT_EQ(corps["vendu_au_poids"], true);
    EXPECT_EQ(corps["groupes_options"],
              (Json{{{"nom", "Parfum"},
                     {"choix_min", 0},
                     {"choix_max", 99},
                     {"options", {{{"nom", "Vanille"}, {"supplement", 0}, {"disponible", true}}}}}}));
    // The new dish is on the page.
    ASSERT_TRUE(f.b.attendreQue([&] { return t.parTexte("Glace") != nullptr; }));
}

TEST(FichePlat, BornesDesNombres) {
    struct Cas {
        const char* cle;
        const char* texte;
        int attendu;
    };
    // "Unités par portion": empty or 0 is 1; the other fields as the form sends them.
    for (const Cas c : {Cas{"quantite", "", 1}, Cas{"quantite", "0", 1}, Cas{"quantite", "7", 7}}) {
        SCOPED_TRACE(std::string(c.cle) + "=" + c.texte);
        Fiche f;
        f.ouvrir();
        f.editer("ouvrir:p-poulet");
        f.ecrire(c.cle, c.texte);
        ASSERT_TRUE(f.enregistrerEtAttendre());
        const auto envois = f.requetes("PATCH", "/plats/p-poulet");
        ASSERT_EQ(envois.size(), 1u);
        EXPECT_EQ(envois[0].json()["quantite_stock"], c.attendu);
    }
}

TEST(FichePlat, UnePhotoEnRouteRetientLEnregistrementPuisPartAvecLui) {
    Fiche f;
    f.ouvrir();
    f.editer("ouvrir:p-poulet");
    Testeur& t = f.b.t;
    ASSERT_TRUE(f.envoyerPhotoLente());
    EXPECT_FALSE(f.bouton("photo-choisir")->onTap);
    EXPECT_FALSE(f.bouton("enregistrer")->onTap);
    t.taper(t.parCle("enregistrer"));
    t.pomper();
    EXPECT_TRUE(f.requetes("PATCH", "/plats/p-poulet").empty());

    ASSERT_TRUE(f.b.attendreQue([&] { return f.bouton("photo-choisir")->libelle == "Changer"; }));
    const auto envois = f.requetes("POST", "/photos");
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_NE(envois[0].corps.indexOf("filename=\"plat.png\""), -1);
    ASSERT_TRUE(f.bouton("enregistrer")->onTap);
    ASSERT_TRUE(f.enregistrerEtAttendre());
    const auto sauvegardes = f.requetes("PATCH", "/plats/p-poulet");
    ASSERT_EQ(sauvegardes.size(), 1u);
    const std::string adresse = sauvegardes[0].json()["photo_url"];
    EXPECT_NE(adresse.find("/photos/photo-"), std::string::npos) << adresse;
    EXPECT_EQ(f.b.serveur.lieu().etat()["carte"]["categories"][0]["plats"][0]["photo_url"], adresse);
}

TEST(FichePlat, LeRetraitTientLOccupationJusquALaFin) {
    Fiche f;
    f.ouvrir();
    f.editer("ouvrir:p-amiwo");
    Testeur& t = f.b.t;
    t.taper(t.parCle("retirer"));
    t.pomper();
    ASSERT_TRUE(t.parCle("confirmer"));
    EXPECT_TRUE(t.parTexte("« Amiwo au poulet » disparaît de la carte. Il reste dans l’historique des ventes."));
    EXPECT_FALSE(f.bouton("enregistrer")->onTap);
    EXPECT_FALSE(f.bouton("retirer")->onTap);
    // Declining leaves the form as it was.
    t.taper(t.parCle("annuler"));
    t.pomper();
    ASSERT_TRUE(f.bouton("retirer")->onTap);

    f.b.serveur.scripter("DELETE", "/v1/patron/etab-essai/plats/p-amiwo", Script{}.retarderTete(300ms));
    t.taper(t.parCle("retirer"));
    t.pomper();
    t.taper(t.parCle("confirmer"));
    t.pomper();
    // While the removal runs, neither button answers.
    EXPECT_FALSE(f.bouton("retirer")->onTap);
    EXPECT_FALSE(f.bouton("enregistrer")->onTap);
    ASSERT_TRUE(f.b.attendreQue([&] { return !t.parCle("enregistrer") && !t.parCle("plat:p-amiwo"); }));
    EXPECT_EQ(f.requetes("DELETE", "/plats/p-amiwo").size(), 1u);
    EXPECT_EQ(derniereAnnonceFichePlat(), "Plat retiré de la carte.");
}

// The window changes size while "Retirer" waits for its confirmation (the sheet builds its content
// again): the removal still names the dish it was asked for.
TEST(FichePlat, LeRetraitTientAUnChangementDeTaille) {
    Fiche f;
    f.ouvrir();
    f.editer("ouvrir:p-amiwo");
    Testeur& t = f.b.t;
    t.taper(t.parCle("retirer"));
    t.pomper();
    ASSERT_TRUE(t.parCle("confirmer"));
    t.definirGeometrie({900, 2600}, 1);
    t.pomper();
    t.definirGeometrie({1280, 2600}, 1);
    t.pomper();
    t.taper(t.parCle("confirmer"));
    t.pomper();
    ASSERT_TRUE(f.b.attendreQue([&] { return !t.parCle("enregistrer") && !t.parCle("plat:p-amiwo"); }));
    EXPECT_EQ(f.requetes("DELETE", "/plats/p-amiwo").size(), 1u);
}

// The form crosses 768 px while a photo uploads (its photo field is built anew): the form hears the
// end of the upload and its address, and saves with it.
TEST(FichePlat, UnePhotoEnRouteArriveMalgreLePassageDe768Px) {
    Fiche f;
    f.ouvrir();
    f.editer("ouvrir:p-poulet");
    Testeur& t = f.b.t;
    ASSERT_TRUE(f.envoyerPhotoLente());
    t.definirGeometrie({700, 2600}, 1);
    t.pomper();
    ASSERT_TRUE(f.b.attendreQue([&] { return f.bouton("enregistrer") && f.bouton("enregistrer")->onTap; }));
    ASSERT_TRUE(f.enregistrerEtAttendre());
    const auto sauvegardes = f.requetes("PATCH", "/plats/p-poulet");
    ASSERT_EQ(sauvegardes.size(), 1u);
    const std::string adresse = sauvegardes[0].json()["photo_url"];
    EXPECT_NE(adresse.find("/photos/photo-"), std::string::npos) << adresse;
}

// The photo field alone, shown while `montre` holds.
struct ChampSeul {
    explicit ChampSeul(Fiche& f) : f(f) {}
    void monter() {
        f.b.monter(cree<Constructeur>([this](Contexte&) -> PtrElement {
            if (!montre) return cree<BoiteTaillee>(0.0, 0.0);
            return cree<carte::ChampPhoto>(carte::ChampsChampPhoto{
                .titre = "Logo",
                .url = url,
                .surUrl = [this](const std::string& u) { urls.push_back(u); },
                .chemin = "/patron/etab-essai/photos",
                .surPalette = [this](std::optional<Json> p) { palettes.push_back(p); },
                .surEnvoi = [this](bool e) { envois.push_back(e); }});
        }));
    }
    Fiche& f;
    bool montre = true;
    std::string url;
    std::vector<std::string> urls;
    std::vector<std::optional<Json>> palettes;
    std::vector<bool> envois;
};

TEST(ChampPhoto, UnEnvoiCommenceFinitAupresDuFormulaire) {
    Fiche f;
    ASSERT_TRUE(f.b.connecter());
    ChampSeul c(f);
    c.monter();
    Testeur& t = f.b.t;
    t.pomper();
    // Without an address and without a drawing: the dashed box and no "Retirer".
    EXPECT_TRUE(t.parCle("photo-vide"));
    EXPECT_FALSE(t.parCle("photo-retirer"));

    // A cancelled pick changes nothing and says nothing; a file that is no picture is refused.
    const size_t annonces = f.b.annonces().liste().size();
    t.taper(t.parCle("photo-choisir"));
    f.b.attendreQue([] { return false; }, 20ms, 10);
    EXPECT_EQ(f.b.annonces().liste().size(), annonces);
    const QString heic = f.b.plateforme.dossier.filePath("IMG_0001.heic");
    QFile fichier(heic);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(QByteArray("\0\0\0\x18" "ftypheic", 12));
    fichier.close();
    f.b.plateforme.selecteur->reponses.push_back(heic);
    t.taper(t.parCle("photo-choisir"));
    ASSERT_TRUE(f.b.attendreQue([] { return derniereAnnonceFichePlat() == "La photo n’a pas pu être ouverte."; }));
    EXPECT_TRUE(f.b.serveur.requetes("POST", "/v1/patron/etab-essai/photos").empty());

    // An upload without a palette reports none, then the address.
    f.b.plateforme.selecteur->reponses.push_back(f.photo);
    t.taper(t.parCle("photo-choisir"));
    ASSERT_TRUE(f.b.attendreQue([&] { return c.urls.size() == 1; }));
    ASSERT_EQ(c.palettes.size(), 1u);
    EXPECT_FALSE(c.palettes[0].has_value());
    EXPECT_EQ(c.envois, (std::vector<bool>{true, false}));

    // The field goes while the next upload runs (its form built it anew elsewhere): the upload
    // still reports its address and its end to the form, whose callbacks check their own life.
    f.b.serveur.scripter("POST", "/v1/patron/etab-essai/photos", Script{}.retarderTete(300ms));
    f.b.plateforme.selecteur->reponses.push_back(f.photo);
    t.taper(t.parCle("photo-choisir"));
    ASSERT_TRUE(f.b.attendreQue([&] { return c.envois.size() == 3; }));
    c.montre = false;
    c.monter();
    t.pomper();
    ASSERT_TRUE(f.b.attendreQue([&] {
        return f.b.serveur.requetes("POST", "/v1/patron/etab-essai/photos").size() == 2 &&
               f.b.conteneur->lire(apiPatronProvider)->requetesEnCours() == 0;
    }));
    ASSERT_TRUE(f.b.attendreQue([&] { return c.envois.size() == 4; }));
    EXPECT_EQ(c.urls.size(), 2u);
    EXPECT_EQ(c.envois, (std::vector<bool>{true, false, true, false}));
}

} // namespace
