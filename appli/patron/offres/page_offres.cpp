#include "patron/offres/page_offres.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/horaires.h"
#include "noyau/jours.h"
#include "noyau/lecture.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/kit/jours.h"
#include "patron/lecture_patron.h"
#include "patron/offres/affiche_plat.h"
#include "patron/page_onglets.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/navigation/route.h"
#include "moteur/saisie/controleur.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

using namespace moteur;
namespace P = CouleursPatron;

namespace offres {
namespace {


using patron::espace;
using patron::pile;

// The ids of a list of texts (anything else left out).
Json textes(const Json& objet, std::string_view cle) {
    Json liste = Json::array();
    if (const Json* v = lecture::membre(objet, cle); v && v->is_array())
        for (const Json& e : *v)
            if (e.is_string()) liste.push_back(e);
    return liste;
}

Json jourOuNul(const std::string& iso) {
    return iso.empty() ? Json() : Json(iso);
}

// A secondary button at the left of its row.
PtrElement secondaire(const std::string& libelle, std::function<void()> onTap, Cle cle) {
    return cree<Aligner>(Alignement::centreGauche(),
                         cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                   .variante = Variante::secondaire,
                                                   .hauteur = 44,
                                                   .tailleTexte = jetons::tBouton,
                                                   .onTap = std::move(onTap)},
                                      std::move(cle)));
}

// A title row: the name on the left, the badge on the right.
PtrElement enTete(PtrElement nom, PtrElement badge) {
    return rangee({cree<Etendu>(std::move(nom)), espace(8, 0), std::move(badge)}, 0, AlignementTransversal::centre);
}

} // namespace

// ---- Small routines ----------------------------------------------------------------------------

std::optional<std::string> heureIso(std::string_view texte) {
    const auto h = lireHeure(texte);
    if (!h) return std::nullopt;
    const QString t = QString("%1:%2").arg(h->first, 2, 10, QChar('0')).arg(h->second, 2, 10, QChar('0'));
    return t.toStdString();
}

std::string reduction(const std::string& type, std::int64_t valeur) {
    if (type == "pourcentage") return "\u2212" + std::to_string(valeur) + " %";
    if (type == "prix") return "prix fixe " + format::montant(valeur);
    return "\u2212" + format::montant(valeur);
}

std::string joursOffre(const Json& jours) {
    static const char* const kJours[] = {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."};
    std::set<std::int64_t> vus;
    if (jours.is_array())
        for (const Json& j : jours)
            if (const auto n = lecture::entier(j); n && *n >= 0 && *n <= 6) vus.insert(*n);
    if (vus.size() == 7) return "tous les jours";
    std::string t;
    for (const std::int64_t n : vus)
        t += (t.empty() ? "" : ", ") + std::string(kJours[n]);
    return t;
}

std::string jourEtMois(const std::string& iso) {
    static const char* const kMois[] = {"janv.", "févr.", "mars", "avr.",  "mai",  "juin",
                                        "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    const auto jour = jours::lire(iso);
    if (!jour) return {};
    return std::to_string(static_cast<unsigned>(jour->day())) + " " + kMois[static_cast<unsigned>(jour->month()) - 1];
}

std::optional<std::string> codePromo(std::string_view texte) {
    const std::string code = QString::fromStdString(format::rogne(texte)).toUpper().toStdString();
    static const QRegularExpression motif(QStringLiteral("^[A-Z0-9]{3,20}$"));
    if (!motif.match(QString::fromStdString(code)).hasMatch()) return std::nullopt;
    return code;
}

std::optional<std::int64_t> nombre(std::string_view texte) {
    const std::string t = format::rogne(texte);
    if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(t);
}

void basculer(std::vector<std::string>& ensemble, const std::string& cle) {
    const auto it = std::find(ensemble.begin(), ensemble.end(), cle);
    if (it == ensemble.end())
        ensemble.push_back(cle);
    else
        ensemble.erase(it);
}

PtrElement titreChamp(const std::string& t) {
    return cree<Rembourrage>(Marges{0, 0, 0, 6}, patron::texteGras(t, jetons::t(14)));
}

PtrElement principal(const std::string& libelle, std::function<void()> onTap, Cle cle) {
    return cree<Bouton>(ChampsBouton{.libelle = libelle,
                                     .hauteur = 48,
                                     .tailleTexte = jetons::tBouton,
                                     .pleineLargeur = true,
                                     .onTap = std::move(onTap)},
                        std::move(cle));
}

PtrElement gris(const std::string& t, double taille) {
    return patron::texteAttenue(t, jetons::t(taille));
}

PtrElement Choix::construire(Contexte&) const {
    Enfants boutons;
    for (const auto& [cle, libelle] : options) {
        const bool bleu = (choisi && *choisi == cle) || std::find(choisis.begin(), choisis.end(), cle) != choisis.end();
        boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                    .variante = bleu ? Variante::bleu : Variante::secondaire,
                                                    .hauteur = 44,
                                                    .tailleTexte = jetons::tBouton,
                                                    .onTap = onChange ? std::function<void()>([f = onChange, cle = cle] { f(cle); })
                                                                      : nullptr},
                                       Cle(prefixe + cle)));
    }
    return cree<RangeeRepliee>(8, std::move(boutons));
}

// ---- Validity dates --------------------------------------------------------------------------------

namespace {

class EtatValidite : public StateDe<Validite> {
public:
    PtrElement construire(Contexte&) override {
        const Validite& v = element();
        auto champ = [this](const std::string& libelle, const std::string& valeur, bool debut) {
            return cree<patron::ChampDate>(libelle, valeur,
                                           m_occupation.sur([this, debut]() -> QCoro::Task<> { return choisir(debut); }),
                                           true, Cle(debut ? "valide-du" : "valide-au"));
        };
        Enfants lignes{cree<Grille>(2, 12,
                                    Enfants{champ("À partir du (facultatif)", v.du, true),
                                            champ("Jusqu’au (facultatif)", v.au, false)})};
        if (!v.du.empty() || !v.au.empty())
            lignes.push_back(cree<Aligner>(Alignement::centreGauche(),
                                           cree<patron::BoutonLien>(patron::ChampsBoutonLien{
                                                                        .libelle = "Enlever les dates",
                                                                        .onTap =
                                                                            [du = v.onDu, au = v.onAu] {
                                                                                du({});
                                                                                au({});
                                                                            }},
                                                                    Cle("enlever-dates"))));
        else
            lignes.push_back(gris("Sans date : valable tout le temps.", 13));
        return pile(std::move(lignes), 8);
    }

private:
    QCoro::Task<> choisir(bool debut) {
        const Garde g = garde();
        const Validite& v = element();
        std::string valeur = debut ? v.du : v.au;
        std::string titre = debut ? "À partir de quel jour ?" : "Jusqu’à quel jour ?";
        const std::optional<std::string> jour =
            co_await patron::choisirDate(contexte(), std::move(valeur), std::nullopt, std::move(titre));
        if (!g || !jour) co_return;
        const Validite& maintenant = element();
        if (debut)
            maintenant.onDu(*jour);
        else
            maintenant.onAu(*jour);
    }

    Occupation m_occupation{*this};
};

} // namespace

std::unique_ptr<State> Validite::creerEtat() const {
    return std::make_unique<EtatValidite>();
}

// ---- Timed offers --------------------------------------------------------------------------------

namespace {

// "2 catégories · 1 plat · du 5 mars · au 9 mars", the parts that apply.
std::string portee(const Json& offre) {
    std::vector<std::string> parties;
    const Json categories = textes(offre, "categories");
    const Json plats = textes(offre, "plats");
    if (!categories.empty()) parties.push_back(format::pluriel(categories.size(), "catégorie"));
    if (!plats.empty()) parties.push_back(format::pluriel(plats.size(), "plat"));
    if (const std::string du = jourEtMois(lecture::texte(offre, "du")); !du.empty()) parties.push_back("du " + du);
    if (const std::string au = jourEtMois(lecture::texte(offre, "au")); !au.empty()) parties.push_back("au " + au);
    std::string t;
    for (const std::string& p : parties)
        t += (t.empty() ? "" : " · ") + p;
    return t;
}

class EtatOffres : public StateDe<Offres> {
public:
    PtrElement construire(Contexte& ctx) override {
        m_conteneur = &PorteeEtat::de(ctx);
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    CleLecture cle() const { return {element().base + "/offres", 0}; }

    PtrElement corps(const Json& valeur) {
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants cartes;
        for (const Json& offre : lecture::objets(valeur)) cartes.push_back(carte(offre));
        Enfants lignes;
        if (cartes.empty())
            lignes.push_back(cree<patron::VidePatron>(
                "Aucune offre", "Exemple : −20 % sur les boissons du lundi au jeudi, de 17 h à 19 h. Le prix change "
                                "tout seul à la commande et sur le menu."));
        else
            lignes.push_back(pile(std::move(cartes), 12));
        lignes.push_back(espace(0, 16));
        lignes.push_back(principal("Nouvelle offre", m_occupation.sur([this]() -> QCoro::Task<> { return nouvelle(); }),
                                   Cle("nouvelle-offre")));
        return pile(std::move(lignes));
    }

    PtrElement carte(const Json& offre) {
        const std::string id = lecture::texte(offre, "id");
        const bool actif = lecture::vrai(offre, "actif");
        PtrElement badge = !actif ? cree<patron::BadgePatron>("Arrêtée", patron::TonBadge::gris)
                           : lecture::vrai(offre, "active_maintenant") ? cree<patron::BadgePatron>("En cours", patron::TonBadge::vert)
                                                              : cree<patron::BadgePatron>("Programmée", patron::TonBadge::bleu);
        const std::string ligne = reduction(lecture::texte(offre, "type"), lecture::entier(offre, "valeur").value_or(0)) +
                                  " · " + joursOffre(lecture::membre(offre, "jours") ? offre["jours"] : Json()) + " · " +
                                  lecture::texte(offre, "debut") + " – " + lecture::texte(offre, "fin");
        Json copie = offre;
        auto basculerOffre = [this, copie, actif, id] {
            Json corps = Json::object();
            for (const char* cle : {"nom", "type", "valeur", "jours", "debut", "fin", "du", "au", "plats", "categories"})
                corps[cle] = copie.contains(cle) ? copie[cle] : Json();
            corps["actif"] = !actif;
            EcriturePatron e{.methode = "PUT",
                             .chemin = element().base + "/offres/" + chemins::segment(id),
                             .corps = std::move(corps),
                             .succes = std::string(actif ? "Offre arrêtée." : "Offre remise."),
                             .relire = {cle()}};
            ecrirePatron(m_basculer, *m_conteneur, std::move(e));
        };
        return cree<patron::CartePatron>(
            patron::ChampsCartePatron{
                .contenu = pile({enTete(patron::texteGras(lecture::texte(offre, "nom"), jetons::t(16)), badge), texte(ligne), gris(portee(offre)),
                                 espace(0, 12),
                                 secondaire(actif ? "Arrêter l’offre" : "Remettre l’offre",
                                            id.empty() ? nullptr : std::function<void()>(basculerOffre), Cle("basculer:" + id))})},
            Cle("offre:" + id));
    }

    QCoro::Task<> nouvelle() {
        const Garde g = garde();
        const std::string base = element().base;
        patron::ContenuFeuille contenu = [base](Contexte&) -> PtrElement { return cree<FicheOffre>(base); };
        std::string titre = "Nouvelle offre";
        std::optional<std::string> description = "Le meilleur prix pour le client s’applique tout seul, à la commande.";
        const std::optional<bool> r =
            co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre), std::move(description));
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    Occupation m_occupation{*this};
    // The stop/resume buttons send one request per tap; a second tap on a card while its request
    // runs does nothing.
    Occupation m_basculer{*this};
    Conteneur* m_conteneur = nullptr;
};

class EtatFicheOffre : public StateDe<FicheOffre> {
public:
    ControleurTexte nom, valeur, debut, fin;
    std::string type = "pourcentage";
    std::vector<std::string> jours, categories, plats;
    std::string du, au;

    PtrElement construire(Contexte& ctx) override {
        const bool large = jetons::estLarge(DonneesMedia::de(ctx).taille.largeur);
        return cree<Consommateur>([this, large](Contexte& ici, Surveillant& s) -> PtrElement {
            const CleLecture cleCarte{element().base + "/categories", 0};
            m_echecCarte = controle::echecDesLectures(ici, s, {cleCarte});
            const Json* carte = s.surveiller(lecturePatronProvider(cleCarte)).donnee();
            m_categories = carte && carte->is_array() ? *carte : Json::array();
            return formulaire(large);
        });
    }

private:
    template <class F> auto modif(F f) {
        return [g = garde(), this, f](const std::string& v) {
            if (g) modifier([&] { f(v); });
        };
    }

    PtrElement formulaire(bool) {
        const bool pourcentage = type == "pourcentage";
        Enfants lignes{
            cree<Champ>(ChampsChamp{.libelle = "Nom", .controleur = &nom, .indication = "Happy hour", .longueurMax = 80,
                                    .autofocus = true},
                        Cle("nom")),
            pile({titreChamp("Réduction"),
                  cree<Choix>(Options{{"pourcentage", "En %"}, {"prix", "Prix fixe"}}, type, std::vector<std::string>{},
                              modif([this](const std::string& v) { type = v; }), "type:")}),
            cree<Champ>(ChampsChamp{.libelle = pourcentage ? "Pourcentage" : "Prix pendant l’offre (F)",
                                    .controleur = &valeur,
                                    .indication = pourcentage ? "20" : "500",
                                    .chiffres = true},
                        Cle("valeur")),
            pile({titreChamp("Jours"),
                  cree<Choix>(Options{{"0", "lun."}, {"1", "mar."}, {"2", "mer."}, {"3", "jeu."}, {"4", "ven."}, {"5", "sam."},
                                      {"6", "dim."}},
                              std::nullopt, jours, modif([this](const std::string& v) { basculer(jours, v); }), "jour:")}),
            cree<Grille>(2, 12,
                         Enfants{cree<Champ>(ChampsChamp{.libelle = "De",
                                                         .controleur = &debut,
                                                         .indication = "17:00",
                                                         .clavier = TypeClavier::dateHeure,
                                                         .longueurMax = 10},
                                             Cle("debut")),
                                 cree<Champ>(ChampsChamp{.libelle = "À",
                                                         .controleur = &fin,
                                                         .indication = "19:00",
                                                         .clavier = TypeClavier::dateHeure,
                                                         .longueurMax = 10},
                                             Cle("fin"))})};
        Options options;
        for (const Json& c : lecture::objets(m_categories))
            options.emplace_back(lecture::texte(c, "id"), lecture::texte(c, "nom"));
        Enfants categoriesEtPlats{titreChamp("Sur quelles catégories ?")};
        if (options.empty()) {
            lignes.push_back(pile({titreChamp("Sur quelles catégories ?"),
                                   m_echecCarte ? m_echecCarte : gris("Chargement de la carte…")}));
        } else {
            lignes.push_back(pile({titreChamp("Sur quelles catégories ?"),
                                   cree<Choix>(std::move(options), std::nullopt, categories,
                                               modif([this](const std::string& v) { basculer(categories, v); }), "categorie:")}));
            const std::size_t n = plats.size();
            const std::string libelle = n == 0 ? std::string("Choisir des plats")
                                               : format::pluriel(n, "plat") + (n >= 2 ? " choisis" : " choisi") + " · changer";
            lignes.push_back(pile(
                {titreChamp("Ou seulement certains plats"),
                 cree<Aligner>(Alignement::centreGauche(),
                               cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                         .variante = n == 0 ? Variante::secondaire : Variante::bleu,
                                                         .hauteur = 44,
                                                         .tailleTexte = jetons::tBouton,
                                                         .onTap = m_occupation.sur([this]() -> QCoro::Task<> { return choisirPlats(); })},
                                            Cle("choisir-plats")))}));
        }
        lignes.push_back(cree<Validite>(
            du, au, [g = garde(), this](std::string v) { if (g) modifier([&] { du = std::move(v); }); },
            [g = garde(), this](std::string v) { if (g) modifier([&] { au = std::move(v); }); }, Cle("validite")));
        lignes.push_back(espace(0, 4));
        lignes.push_back(principal("Enregistrer l’offre",
                                   m_occupation.active() ? nullptr
                                                         : m_occupation.sur([this]() -> QCoro::Task<> { return enregistrer(); }),
                                   Cle("enregistrer-offre")));
        return pile(std::move(lignes), 12);
    }

    QCoro::Task<> choisirPlats() {
        const Garde g = garde();
        Json categoriesLues = m_categories;
        std::vector<std::string> actuels = plats;
        patron::ContenuFeuille contenu = [categoriesLues, actuels](Contexte&) -> PtrElement {
            return cree<ChoixPlats>(categoriesLues, actuels);
        };
        std::string titre = "Quels plats ?";
        std::optional<std::string> description = "L’offre s’applique à ces plats, en plus des catégories choisies.";
        const std::optional<std::vector<std::string>> choisis = co_await patron::ouvrirFeuille<std::vector<std::string>>(
            contexte(), std::move(contenu), std::move(titre), std::move(description));
        if (g && choisis) modifier([&] { plats = *choisis; });
    }

    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        const bool pourcentage = type == "pourcentage";
        const std::string nomOffre = format::rogne(nom.texte());
        const std::int64_t v = nombre(valeur.texte()).value_or(0);
        const auto de = heureIso(debut.texte());
        const auto a = heureIso(fin.texte());
        std::optional<std::string> refus;
        if (nomOffre.empty())
            refus = "Donnez un nom à l’offre.";
        else if (v <= 0 || (pourcentage && v > 100))
            refus = pourcentage ? "Réduction entre 1 et 100 %." : "Donnez le prix pendant l’offre.";
        else if (jours.empty())
            refus = "Choisissez au moins un jour.";
        else if (!de || !a)
            refus = "Donnez les heures, par exemple 17:00 et 19:00.";
        else if (categories.empty() && plats.empty())
            refus = "Choisissez au moins une catégorie ou un plat de la carte.";
        else if (!du.empty() && !au.empty() && au < du)
            refus = "La date de fin est avant la date de début.";
        if (refus) {
            annonces.erreur(*refus);
            co_return;
        }
        std::vector<int> numeros;
        for (const std::string& j : jours)
            numeros.push_back(std::stoi(j));
        std::sort(numeros.begin(), numeros.end());
        Json corps{{"nom", nomOffre}, {"type", type},       {"valeur", v},           {"jours", numeros},
                   {"debut", *de},    {"fin", *a},          {"categories", categories}, {"plats", plats},
                   {"du", jourOuNul(du)}, {"au", jourOuNul(au)}};
        EcriturePatron ecriture{.chemin = element().base + "/offres", .corps = std::move(corps), .succes = std::string("Offre enregistrée.")};
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    Json m_categories = Json::array();
    PtrElement m_echecCarte; // the menu's read failed: its error box
    Occupation m_occupation{*this};
};

class EtatChoixPlats : public StateDe<ChoixPlats> {
public:
    std::vector<std::string> copie;
    void initialiser() override { copie = element().choisis; }

    PtrElement construire(Contexte&) override {
        Enfants lignes;
        for (const Json& c : lecture::objets(element().categories)) {
            Options plats;
            for (const Json& p : lecture::objets(c, "plats"))
                plats.emplace_back(lecture::texte(p, "id"), lecture::texte(p, "nom"));
            if (plats.empty()) continue;
            lignes.push_back(pile({titreChamp(lecture::texte(c, "nom")),
                                   cree<Choix>(std::move(plats), std::nullopt, copie,
                                               [g = garde(), this](const std::string& id) {
                                                   if (g) modifier([&] { basculer(copie, id); });
                                               },
                                               "plat:")}));
        }
        const std::size_t n = copie.size();
        lignes.push_back(principal(n == 0 ? std::string("Aucun plat précis") : "Garder " + format::pluriel(n, "plat"),
                                   [this] { patron::fermerFeuille<std::vector<std::string>>(contexte(), copie); },
                                   Cle("garder-plats")));
        return pile(std::move(lignes), 12);
    }
};

// ---- Promo codes --------------------------------------------------------------------------------

class EtatCodes : public StateDe<Codes> {
public:
    PtrElement construire(Contexte& ctx) override {
        m_conteneur = &PorteeEtat::de(ctx);
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    CleLecture cle() const { return {element().base + "/codes-promo", 0}; }

    PtrElement corps(const Json& valeur) {
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants cartes;
        for (const Json& code : lecture::objets(valeur)) cartes.push_back(carte(code));
        Enfants lignes;
        if (cartes.empty())
            lignes.push_back(cree<patron::VidePatron>(
                "Aucun code promo",
                "Un code à donner à vos clients (BIENVENUE, ANNIV…). La caisse le tape au moment de l’addition."));
        else
            lignes.push_back(pile(std::move(cartes), 12));
        lignes.push_back(espace(0, 16));
        lignes.push_back(principal("Nouveau code promo", m_occupation.sur([this]() -> QCoro::Task<> { return nouveau(); }),
                                   Cle("nouveau-code")));
        return pile(std::move(lignes));
    }

    PtrElement carte(const Json& code) {
        const std::string id = lecture::texte(code, "id");
        const bool actif = lecture::vrai(code, "actif");
        std::string ligne = reduction(lecture::texte(code, "type"), lecture::entier(code, "valeur").value_or(0)) + " · utilisé " +
                            std::to_string(lecture::entier(code, "utilise").value_or(0)) + " fois";
        if (const auto max = lecture::entier(code, "utilisations_max")) ligne += " sur " + std::to_string(*max);
        if (const std::string au = jourEtMois(lecture::texte(code, "au")); !au.empty()) ligne += " · jusqu’au " + au;
        Enfants contenu{enTete(texte(lecture::texte(code, "code"), {.style = jetons::texte(jetons::t20, {.titre = true})}),
                               cree<patron::BadgePatron>(actif ? "Actif" : "Arrêté",
                                                         actif ? patron::TonBadge::vert : patron::TonBadge::gris)),
                        texte(ligne)};
        if (const std::string note = lecture::texte(code, "note"); !note.empty()) contenu.push_back(gris(note));
        contenu.push_back(espace(0, 12));
        auto basculerCode = [this, id, actif] {
            EcriturePatron e{.methode = "PATCH",
                             .chemin = element().base + "/codes-promo/" + chemins::segment(id),
                             .corps = Json{{"actif", !actif}},
                             .succes = std::string(actif ? "Code arrêté." : "Code remis."),
                             .relire = {cle()}};
            ecrirePatron(m_basculer, *m_conteneur, std::move(e));
        };
        contenu.push_back(secondaire(actif ? "Arrêter le code" : "Remettre le code",
                                     id.empty() ? nullptr : std::function<void()>(basculerCode), Cle("basculer-code:" + id)));
        return cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = pile(std::move(contenu))}, Cle("code:" + id));
    }

    QCoro::Task<> nouveau() {
        const Garde g = garde();
        const std::string base = element().base;
        patron::ContenuFeuille contenu = [base](Contexte&) -> PtrElement { return cree<FicheCode>(base); };
        std::string titre = "Nouveau code promo";
        const std::optional<bool> r = co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre));
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    Occupation m_occupation{*this};
    Occupation m_basculer{*this};
    Conteneur* m_conteneur = nullptr;
};

class EtatFicheCode : public StateDe<FicheCode> {
public:
    ControleurTexte code, valeur, utilisations, note;
    std::string type = "pourcentage";
    std::string du, au;

    PtrElement construire(Contexte&) override {
        const bool pourcentage = type == "pourcentage";
        return pile(
            {cree<Champ>(ChampsChamp{.libelle = "Code", .controleur = &code, .indication = "BIENVENUE", .longueurMax = 40,
                                     .autofocus = true},
                         Cle("code")),
             pile({titreChamp("Réduction"),
                   cree<Choix>(Options{{"pourcentage", "En %"}, {"montant", "En francs"}}, type, std::vector<std::string>{},
                               [g = garde(), this](const std::string& v) {
                                   if (g) modifier([&] { type = v; });
                               },
                               "type:")}),
             cree<Champ>(ChampsChamp{.libelle = pourcentage ? "Pourcentage" : "Montant (F)",
                                     .controleur = &valeur,
                                     .indication = pourcentage ? "10" : "500",
                                     .chiffres = true},
                         Cle("valeur")),
             cree<Champ>(ChampsChamp{.libelle = "Nombre d’utilisations (facultatif)",
                                     .controleur = &utilisations,
                                     .indication = "50",
                                     .aide = "Vide : sans limite.",
                                     .chiffres = true},
                         Cle("utilisations")),
             cree<Champ>(ChampsChamp{.libelle = "Note (facultatif)",
                                     .controleur = &note,
                                     .indication = "Pour les nouveaux clients",
                                     .longueurMax = 200},
                         Cle("note")),
             cree<Validite>(
                 du, au, [g = garde(), this](std::string v) { if (g) modifier([&] { du = std::move(v); }); },
                 [g = garde(), this](std::string v) { if (g) modifier([&] { au = std::move(v); }); }, Cle("validite")),
             espace(0, 4),
             principal("Enregistrer le code",
                       m_occupation.active() ? nullptr : m_occupation.sur([this]() -> QCoro::Task<> { return enregistrer(); }),
                       Cle("enregistrer-code"))},
            12);
    }

private:
    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        const bool pourcentage = type == "pourcentage";
        const std::optional<std::string> c = codePromo(code.texte());
        const std::int64_t v = nombre(valeur.texte()).value_or(0);
        std::optional<std::string> refus;
        if (!c)
            refus = "Le code : 3 à 20 lettres ou chiffres, sans espace ni accent.";
        else if (v <= 0 || (pourcentage && v > 100))
            refus = pourcentage ? "Réduction entre 1 et 100 %." : "Donnez le montant de la réduction.";
        else if (!du.empty() && !au.empty() && au < du)
            refus = "La date de fin est avant la date de début.";
        if (refus) {
            annonces.erreur(*refus);
            co_return;
        }
        const auto max = nombre(utilisations.texte());
        Json corps{{"code", *c},
                   {"type", type},
                   {"valeur", v},
                   {"du", jourOuNul(du)},
                   {"au", jourOuNul(au)},
                   {"utilisations_max", max ? Json(*max) : Json()},
                   {"note", format::rogne(note.texte())}};
        EcriturePatron ecriture{.chemin = element().base + "/codes-promo",
                                                       .corps = std::move(corps),
                                                       .succes = "Code " + *c + " enregistré."};
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    Occupation m_occupation{*this};
};

// ---- Dish of the day ---------------------------------------------------------------------------------

class EtatPlatDuJour : public StateDe<PlatDuJour> {
public:
    PtrElement construire(Contexte& ctx) override {
        m_conteneur = &PorteeEtat::de(ctx);
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            m_etab = ouvert ? std::optional<Json>(ouvert->etab()) : std::nullopt;
            return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
        });
    }

private:
    CleLecture cle() const { return {element().base + "/categories", 0}; }

    PtrElement corps(const Json& valeur) {
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        const std::string aujourdhui = jours::isoDuJour(jours::aujourdhui());
        Enfants lignes{gris("Le plat du jour passe en tête du menu des clients, avec son étiquette, jusqu’à ce soir.")};
        for (const Json& categorie : lecture::objets(valeur)) {
            Enfants plats;
            for (const Json& plat : lecture::objets(categorie, "plats")) plats.push_back(ligne(plat, aujourdhui));
            if (plats.empty()) continue;
            lignes.push_back(espace(0, 12));
            lignes.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = lecture::texte(categorie, "nom"),
                                          .contenu = cree<patron::ListeSeparee>(std::move(plats))},
                Cle("categorie:" + lecture::texte(categorie, "id"))));
        }
        return pile(std::move(lignes));
    }

    PtrElement ligne(const Json& plat, const std::string& aujourdhui) {
        const std::string id = lecture::texte(plat, "id");
        const bool duJour = !aujourdhui.empty() && lecture::texte(plat, "du_jour_le") == aujourdhui;
        Enfants gauche{patron::texteGras(lecture::texte(plat, "nom"))};
        if (duJour) gauche.push_back(cree<Aligner>(Alignement::centreGauche(),
                                                   cree<patron::BadgePatron>("Plat du jour", patron::TonBadge::attente)));
        Enfants droite;
        auto lien = [](const std::string& libelle, std::function<void()> f, Cle cle) {
            return cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = libelle, .onTap = std::move(f)}, std::move(cle));
        };
        if (duJour) {
            droite.push_back(lien("Partager", m_occupation.sur([this, plat]() -> QCoro::Task<> { return partager(plat); }),
                                  Cle("partager:" + id)));
            droite.push_back(espace(16, 0));
            droite.push_back(lien("Enlever", [this, plat] { poser(plat, false); }, Cle("enlever:" + id)));
        } else {
            droite.push_back(lien("Choisir", [this, plat] { poser(plat, true); }, Cle("choisir:" + id)));
        }
        return cree<Rembourrage>(
            Marges{0, 6, 0, 6},
            rangee({cree<Etendu>(pile(std::move(gauche), 4)), espace(8, 0),
                    rangee(std::move(droite), 0, AlignementTransversal::centre, AlignementPrincipal::fin, TailleAxePrincipal::min)},
                   0, AlignementTransversal::centre));
    }

    void poser(const Json& plat, bool oui) {
        const std::string nom = lecture::texte(plat, "nom");
        Json corps{{"plat", lecture::texte(plat, "id")}};
        if (!oui) corps["date"] = nullptr;
        ecrirePatron(m_poser, *m_conteneur,
                     EcriturePatron{.chemin = element().base + "/plat-du-jour",
                                    .corps = std::move(corps),
                                    .succes = oui ? nom + " est le plat du jour." : nom + " n’est plus le plat du jour.",
                                    .relire = {cle()}});
    }

    QCoro::Task<> partager(Json plat) {
        if (!m_etab) co_return;
        co_await ouvrirAffichePlat(contexte(), *m_etab, std::move(plat));
    }

    std::optional<Json> m_etab;
    Occupation m_occupation{*this};
    Occupation m_poser{*this};
    Conteneur* m_conteneur = nullptr;
};

// ---- The page ------------------------------------------------------------------------------------

class EtatPageOffres : public StateDe<PageOffres> {
public:
    PtrElement construire(Contexte&) override {
        return cree<patron::PageOnglets>(patron::ChampsPageOnglets{
            .titre = "Offres",
            .sousTitre = "Happy hour, prix du soir, codes promo : pour remplir les heures creuses.",
            .onglets = {"Prix par période", "Codes promo", "Plat du jour"},
            .cleOnglets = "onglets-offres",
            .corps = [](int onglet, const std::string& base) -> PtrElement {
                switch (onglet) {
                case 1:
                    return cree<Codes>(base, Cle("onglet-codes"));
                case 2:
                    return cree<PlatDuJour>(base, Cle("onglet-plat-du-jour"));
                default:
                    return cree<Offres>(base, Cle("onglet-offres"));
                }
            }});
    }
};

} // namespace

std::unique_ptr<State> Offres::creerEtat() const {
    return std::make_unique<EtatOffres>();
}
std::unique_ptr<State> FicheOffre::creerEtat() const {
    return std::make_unique<EtatFicheOffre>();
}
std::unique_ptr<State> ChoixPlats::creerEtat() const {
    return std::make_unique<EtatChoixPlats>();
}
std::unique_ptr<State> Codes::creerEtat() const {
    return std::make_unique<EtatCodes>();
}
std::unique_ptr<State> FicheCode::creerEtat() const {
    return std::make_unique<EtatFicheCode>();
}
std::unique_ptr<State> PlatDuJour::creerEtat() const {
    return std::make_unique<EtatPlatDuJour>();
}

} // namespace offres

std::unique_ptr<State> PageOffres::creerEtat() const {
    return std::make_unique<offres::EtatPageOffres>();
}
