/*
 * Implements a view as the sole funnel for frame requests. The constructor wires the pipeline, the
 * build owner, focus and the optional semantics tree so that every mark reaches demanderImage,
 * which notifies the host once until the frame runs. produireImage then runs, in order: animation
 * callbacks, microtasks, rebuilds, layout, paint and post-frame callbacks, and finally publishes
 * semantics. The mounted element is always wrapped in media data and an inherited focus scope
 * under a root whose render object is a RenduVue. Offscreen pictures reuse the same path through a
 * temporary view.
 */
#include "moteur/integration/vue.h"

#include "moteur/animation/rappels_image.h"
#include "moteur/elements/construction.h"
#include "moteur/elements/media.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/elements/rendu_hors_ecran.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/erreurs.h"
#include "moteur/execution/horloge.h"
#include "moteur/execution/microtaches.h"
#include "moteur/gestes/gestionnaire.h"
#include "moteur/rendu/boites.h"
#include "moteur/rendu/cache_decorations.h"
#include "moteur/rendu/pipeline.h"
#include "moteur/saisie/focus.h"
#include "moteur/saisie/focus_elements.h"
#include "moteur/texte/paragraphe.h"

#include <cmath>

namespace moteur {

namespace {
// The outermost element: its render object is the RenduVue that monter sizes and attaches, and
// that rendu() casts to.
class ElementRacine : public ElementRenduEnfant {
public:
    using ElementRenduEnfant::ElementRenduEnfant;
    std::unique_ptr<RenduBoite> creerRendu() const override { return std::make_unique<RenduVue>(); }
};

// Offscreen pictures are one frame of a view of their own, without the semantics tree.
const bool renduHorsEcranPose = [] {
    // Registered during static initialisation. Each picture builds a temporary view at the given
    // logical size and ratio, with no semantics tree, mounts the root and produces exactly one
    // frame into a fresh image.
    poserRenduHorsEcran([](PtrElement racine, Taille logique, double ratio) {
        Vue vue(logique, ratio, false);
        vue.monter(std::move(racine));
        QImage image;
        vue.produireImage(image);
        return image;
    });
    return true;
}();
} // namespace

Vue::Vue(Taille logique, double ratio, bool semantique)
    : m_taille(logique), m_ratio(ratio), m_focus(std::make_unique<GestionnaireFocus>()),
      m_semantique(semantique ? std::make_unique<ArbreSemantique>() : nullptr),
      m_pipeline(std::make_unique<ProprietairePipeline>()),
      m_construction(std::make_unique<ProprietaireConstruction>()),
      m_gestes(std::make_unique<GestionnaireGestes>()) {
    // Both owners request frames through the view, so their marks are coalesced with every other
    // request.
    m_pipeline->demanderImage = [this] { demanderImage(); };
    m_construction->demanderImage = [this] { demanderImage(); };
    m_construction->apresImage = [this](std::function<void()> f) { apresImage(std::move(f)); };
    if (m_semantique) {
        m_construction->arbreSemantique = m_semantique.get();
        // A semantic tap is replayed as a down then an up of pointer 1 at the same position, so
        // gestures and focus handle it like a real tap.
        m_semantique->taper = [this](Decalage p) {
            for (auto type : {EvenementPointeur::Type::bas, EvenementPointeur::Type::haut}) {
                EvenementPointeur e;
                e.type = type;
                e.pointeur = 1;
                e.position = p;
                pointeur(e);
            }
        };
        m_semantique->noeudFocalise = [this]() -> const Noeud* {
            return m_focus->focalise() ? m_focus->focalise()->contexte() : nullptr;
        };
        // A focus move changes what the semantics tree reports and needs a frame. The destructor
        // clears this hook before the tree is unmounted.
        m_focus->surDeplacement = [this] {
            m_semantique->focusChange();
            demanderImage();
        };
    }
    // Animation requests set their own flag and call surDemandeImage directly, bypassing
    // m_demandee, so imageDemandee does not count them.
    m_demandesAnimation = rappelsImage::ecouterDemandes([this] {
        m_demandeeAnimation = true;
        if (surDemandeImage) surDemandeImage();
    });
}

Vue::~Vue() {
    m_focus->surDeplacement = nullptr;
    // Unmounts before detaching the render object; the focus manager and the owners are still
    // alive while the nodes go.
    if (m_racine) {
        m_racine->demonter();
        m_racine->rendu()->detacher();
        m_racine.reset();
    }
}

QSize Vue::tailleDevice() const {
    // The epsilon stops floating error from adding a pixel: 100 logical at ratio 1.5 gives 150
    // even if the product comes out slightly above 150.
    return {int(std::ceil(m_taille.largeur * m_ratio - 1e-9)),
            int(std::ceil(m_taille.hauteur * m_ratio - 1e-9))};
}

PtrElement Vue::envelopper(PtrElement racine) const {
    Media m;
    m.taille = m_taille;
    m.ratio = m_ratio;
    m.remplissage = m_remplissage;
    m.encarts = m_encarts;
    // Nesting, outermost first: ElementRacine, media data, inherited focus scope, then the
    // application's root.
    return cree<ElementRacine>(
        cree<DonneesMedia>(m, cree<FocusHerite>(&m_focus->racine(), std::move(racine))));
}

void Vue::monter(PtrElement racine) {
    m_element = std::move(racine);
    // Later mounts update the existing node tree in place, keeping states and render objects. Only
    // the first mount creates, mounts, sizes and attaches the root.
    if (m_racine) {
        m_racine->mettreAJour(envelopper(m_element));
    } else {
        m_racine = std::make_unique<NoeudRenduEnfant>(envelopper(m_element));
        m_racine->monterRacine(m_construction.get());
        auto* r = static_cast<RenduVue*>(m_racine->rendu());
        r->definirTailleVue(m_taille);
        r->attacher(m_pipeline.get());
    }
    demanderImage();
}

void Vue::definirGeometrie(Taille logique, double ratio) {
    // Unchanged geometry requests no frame; any change of size or ratio forces a full repaint.
    if (logique == m_taille && ratio == m_ratio) return;
    m_taille = logique;
    m_ratio = ratio;
    m_toutRepeindre = true;
    if (m_racine) {
        m_racine->mettreAJour(envelopper(m_element));
        static_cast<RenduVue*>(m_racine->rendu())->definirTailleVue(m_taille);
    }
    demanderImage();
}

void Vue::definirMarges(Marges remplissage, Marges encarts) {
    if (remplissage == m_remplissage && encarts == m_encarts) return;
    m_remplissage = remplissage;
    m_encarts = encarts;
    if (m_racine) m_racine->mettreAJour(envelopper(m_element));
    demanderImage();
}

void Vue::toutRefaire() {
    // These caches are process-wide, so every other view loses them too.
    Paragraphe::oublierLignesPartagees();
    cacheDecorations::vider();
    if (RenduVue* r = rendu()) r->toutOublier();
    m_toutRepeindre = true;
    demanderImage();
}

void Vue::demanderImage() {
    // Only the first request since the last frame reaches the host.
    if (m_demandee) return;
    m_demandee = true;
    if (surDemandeImage) surDemandeImage();
}

QRegion Vue::produireImage(QImage& surface) {
    // What is marked until the paint is done by this frame: no other frame is asked for it.
    m_demandee = true;
    m_demandeeAnimation = false;
    rappelsImage::executer(Horloge::courante().monotoneMs());
    microtaches::vider();
    m_construction->reconstruireSales();
    QRegion repeint;
    // Layout and paint protect each box on their own; whatever escapes still ends this frame
    // normally, so that the next ones are produced.
    executerProtege([&] {
        RenduVue* r = rendu();
        if (!r) return;
        // The very first frame lays out the whole tree before the dirty boundaries are flushed.
        if (!r->aUneTaille()) r->premiereMiseEnPage();
        m_pipeline->viderMiseEnPage();
        // Items a list let go during this layout that no other list took up leave now.
        m_construction->demonterLaisses();
        const QSize taille = tailleDevice();
        bool tout = m_toutRepeindre;
        // A new surface has undefined pixels, so replacing it forces a full repaint.
        if (surface.size() != taille || surface.format() != QImage::Format_ARGB32_Premultiplied) {
            surface = QImage(taille, QImage::Format_ARGB32_Premultiplied);
            tout = true;
        }
        if (tout || m_pipeline->peintureDemandee())
            repeint = m_pipeline->peindre(*r, surface, m_ratio, fond, tout);
        m_toutRepeindre = false;
    });
    m_demandee = false;
    // Marked while painting: the next frame.
    if (m_pipeline->aFaire() || m_construction->aFaire()) demanderImage();
    ++m_nbImages;
    // Callbacks are moved out first; any that register while running wait for the next frame,
    // which apresImage requests.
    std::vector<std::function<void()>> rappels = std::move(m_apresImage);
    m_apresImage.clear();
    for (auto& f : rappels)
        executerProtege(f);
    // Published after every frame, even when layout or painting threw.
    if (m_semantique) m_semantique->publier();
    return repeint;
}

void Vue::apresImage(std::function<void()> f) {
    m_apresImage.push_back(std::move(f));
    demanderImage();
}

void Vue::pointeur(const EvenementPointeur& e) {
    // Gestures are ignored until the first layout has given the root a size; focus still sees
    // every pointer-down.
    if (RenduVue* r = rendu(); r && r->aUneTaille()) m_gestes->traiter(e, *r);
    if (e.type == EvenementPointeur::Type::bas) m_focus->pointeurBas(e);
    microtaches::vider();
}

bool Vue::touche(const EvenementTouche& e) {
    const bool r = m_focus->touche(e);
    microtaches::vider();
    return r;
}

Noeud* Vue::racine() const {
    return m_racine.get();
}
RenduVue* Vue::rendu() const {
    return m_racine ? static_cast<RenduVue*>(m_racine->rendu()) : nullptr;
}

} // namespace moteur
