// The application's entry point, called by the engine once it has loaded this library. This library
// holds only what the first frame needs (the fonts and the loading screen), so that a start paints
// before it maps the network, cryptography and storage libraries. The rest of the application, the
// library "app_corps" beside this one (corps.cpp), is loaded on a thread once the first frame is
// painted; its entry point then mounts the application's root in place of the loading screen.
#include "ecrans/ecran_chargement.h"
#include "theme/jetons.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/texte.h"
#include "moteur/integration/moteur.h"
#include "moteur/texte/polices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>

#include <string>
#include <thread>

using namespace moteur;

namespace {

using EntreeCorps = void (*)(moteur_moteur* moteur);
constexpr const char* symboleCorps = "brasto_corps";

// "app_corps" in the folder of the library the host gave, with the same suffix.
QString cheminCorps(const QString& bibliotheque) {
    const QFileInfo f(bibliotheque);
    const QString nom = QStringLiteral("app_corps");
    return f.dir().filePath(f.suffix().isEmpty() ? nom : nom + u'.' + f.suffix());
}

// The loading screen until the rest of the application takes the root over, or the reason it
// could not.
class Amorce : public ElementAvecEtat {
public:
    explicit Amorce(Moteur& moteur) : m_moteur(moteur) {}
    std::unique_ptr<State> creerEtat() const override;
    Moteur& moteur() const { return m_moteur; }

private:
    Moteur& m_moteur;
};

class EtatAmorce : public StateDe<Amorce> {
public:
    void initialiser() override {
        apresImage([this] { charger(); });
    }

    PtrElement construire(Contexte&) override {
        if (m_erreur.empty()) return cree<EcranChargement>();
        return cree<BoiteDecoree>(
            DecorationBoite{.couleur = Couleur(Couleurs::encre.rgba())},
            cree<Centrer>(cree<Rembourrage>(
                Marges::toutes(24),
                cree<TexteSimple>(m_erreur, jetons::texte(jetons::t16, {.couleur = Couleurs::blanc}),
                                  OptionsParagraphe{.alignement = AlignementTexte::centre}))));
    }

private:
    // The loader's work (mapping and relocating the libraries) stays off the UI thread; the entry
    // point runs on it, as the engine expects.
    void charger() {
        Moteur* moteur = &element().moteur();
        m_corps.setFileName(cheminCorps(moteur->bibliothequeAppli()));
        m_chargement = std::jthread([this, moteur, garde = garde()] {
            EntreeCorps entree = nullptr;
            QString raison;
            if (!m_corps.load())
                raison = m_corps.errorString();
            else if (!(entree = reinterpret_cast<EntreeCorps>(m_corps.resolve(symboleCorps))))
                raison = QStringLiteral("point d’entrée %1 absent").arg(QLatin1String(symboleCorps));
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, moteur, garde, entree, raison] {
                    if (!garde) return;
                    // The entry point replaces this root, so this state is gone once it returns.
                    if (entree) return entree(moteur->poignee());
                    modifier([&] {
                        m_erreur = "L’application n’a pas pu être chargée (" + raison.toStdString() + ").";
                    });
                },
                Qt::QueuedConnection);
        });
    }

    std::string m_erreur;
    QLibrary m_corps;          // stays loaded once loaded: the root it mounts lives in it
    std::jthread m_chargement; // last: joined before the library object goes
};

std::unique_ptr<State> Amorce::creerEtat() const {
    return std::make_unique<EtatAmorce>();
}

} // namespace

// The arguments are not read.
extern "C" MOTEUR_EXPORT void brasto_main(moteur_moteur* poignee, int, const char**) {
    Moteur& moteur = Moteur::depuis(poignee);
    Polices::enregistrer(QDir(moteur.dossierAssets()).filePath(QStringLiteral("polices")));
    moteur.executer(cree<Amorce>(moteur));
}
