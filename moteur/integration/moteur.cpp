#include "moteur/integration/moteur.h"

#include "moteur/integration/fenetre.h"
#include "moteur/integration/vue.h"

#include <QFileInfo>
#include <QFontDatabase>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace moteur {

namespace {

// The views of one engine, all together; the state asked for is kept for views made later.
class PleinEcranVues : public PleinEcran {
public:
    PleinEcranVues(std::vector<std::unique_ptr<Fenetre>>& vues, Garde garde)
        : m_vues(vues), m_garde(std::move(garde)) {}
    bool actif() const override { return m_actif; }
    void definir(bool actif) override {
        m_actif = actif;
        if (!m_garde) return;
        for (auto& v : m_vues)
            v->definirPleinEcran(actif);
    }

private:
    std::vector<std::unique_ptr<Fenetre>>& m_vues;
    Garde m_garde;
    bool m_actif = false;
};

} // namespace

Moteur::Moteur(const moteur_projet& projet) {
    m_services.pleinEcran = std::make_shared<PleinEcranVues>(m_vues, m_vie.garde());
    auto texte = [](const char* c) { return c ? QString::fromUtf8(c) : QString(); };
    m_assets = texte(projet.dossier_assets);
    // The text data file serves engines that shape text with their own tables; Qt needs none, so
    // a missing one is accepted.
    const QString donnees = texte(projet.donnees_texte);
    if (!donnees.isEmpty() && QFileInfo::exists(donnees)) m_donneesTexte = donnees;
    for (int i = 0; i < projet.argc; ++i)
        m_arguments.emplace_back(projet.argv && projet.argv[i] ? projet.argv[i] : "");

    if (m_assets.isEmpty() || !QFileInfo(m_assets).isDir())
        throw std::runtime_error("Le dossier des ressources est introuvable : " + m_assets.toStdString());
    const QString chemin = texte(projet.bibliotheque_appli);
    if (chemin.isEmpty() || !QFileInfo::exists(chemin))
        throw std::runtime_error("La bibliothèque de l’application est introuvable : " +
                                 chemin.toStdString());
    m_bibliotheque.setFileName(QFileInfo(chemin).absoluteFilePath());
    // The font database reads the system's font configuration the first time it is used, which
    // costs more than anything else before the first frame: it runs on a thread while the
    // application library loads and the first view prepares its image. The database's functions
    // are thread-safe and wait for it; the thread is joined after the first frame.
    m_polices = std::jthread([] { (void)QFontDatabase::families(); });
    if (!m_bibliotheque.load())
        throw std::runtime_error("La bibliothèque de l’application n’a pas pu être chargée : " +
                                 m_bibliotheque.errorString().toStdString());
    m_entree = reinterpret_cast<moteur_point_entree>(m_bibliotheque.resolve(MOTEUR_SYMBOLE_ENTREE));
    if (!m_entree)
        throw std::runtime_error(
            std::string("La bibliothèque de l’application n’exporte pas son point d’entrée ") +
            MOTEUR_SYMBOLE_ENTREE + ".");
}

// The library stays loaded: code of the application may still be referenced by Qt (types,
// queued calls) until the process ends.
Moteur::~Moteur() {
    m_vie.finir();
    m_vues.clear();
    m_racine.reset();
    m_etat.reset();
}

void Moteur::executer(PtrElement racine, std::shared_ptr<void> etat) {
    m_racine = std::move(racine);
    if (etat) m_etat = std::move(etat);
    for (auto& v : m_vues)
        v->monter(m_racine);
}

Fenetre& Moteur::creerVue(int largeur, int hauteur) {
    auto fenetre = std::make_unique<Fenetre>();
    fenetre->setTitle(QStringLiteral("Brasto"));
    fenetre->resize(std::max(1, largeur), std::max(1, hauteur));
    fenetre->create();
    fenetre->surImage = [this] { imageProduite(); };
    Fenetre& f = *fenetre;
    m_vues.push_back(std::move(fenetre));
    if (!m_entreeAppelee) {
        m_entreeAppelee = true;
        f.preparerSurface();
        std::vector<const char*> argv;
        for (const std::string& a : m_arguments)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        m_entree(poignee(), int(m_arguments.size()), argv.data());
    }
    if (m_services.pleinEcran && m_services.pleinEcran->actif()) f.definirPleinEcran(true);
    if (m_racine && !f.vue().racine()) f.monter(m_racine);
    f.rendreHorsEcran();
    if (m_polices.joinable()) m_polices.join();
    return f;
}

void Moteur::libererVue(Fenetre* fenetre) {
    std::erase_if(m_vues, [fenetre](const std::unique_ptr<Fenetre>& v) { return v.get() == fenetre; });
}

void Moteur::surImageSuivante(std::function<void()> rappel) {
    m_rappelsImage.push_back(std::move(rappel));
}

void Moteur::imageProduite() {
    auto rappels = std::move(m_rappelsImage);
    m_rappelsImage.clear();
    for (auto& r : rappels)
        r();
}

void Moteur::rechargerPolicesSysteme() {
    // Text is laid out with the bundled fonts and the fixed fallback only, so installed fonts
    // change no measure; Qt reads the system's list again by itself. A frame shows the result.
    for (auto& v : m_vues)
        v->vue().demanderImage();
}

Moteur::Registraire* Moteur::registraire(std::string_view nom) {
    const auto& noms = ServicesPlateforme::nomsPlugins;
    if (std::find(std::begin(noms), std::end(noms), nom) == std::end(noms)) return nullptr;
    for (auto& r : m_registraires)
        if (r->nom == nom) return r.get();
    m_registraires.push_back(std::make_unique<Registraire>(Registraire{this, std::string(nom)}));
    return m_registraires.back().get();
}

} // namespace moteur
