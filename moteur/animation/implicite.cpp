/*
 * Blends two sets of animated values and runs the implicit tween that shows them. The state keeps
 * the start and target values plus a controller; on each rebuild it interpolates between them at
 * the controller's current value and wraps the child in a background, a translate-and-scale, then
 * an opacity. The translate-and-scale renderer applies the same centred transform to painting and
 * to child placement.
 */
#include "moteur/animation/implicite.h"

#include "moteur/animation/controleur.h"
#include "moteur/elements/peinture.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/resultat_impact.h"

#include <cmath>

namespace moteur {

namespace {
double mixer(double a, double b, double t) {
    return a + (b - a) * t;
}
int canal(int a, int b, double t) {
    // Rounded, then clamped so a channel stays in 0..255 even when `t` lies outside 0..1.
    return std::clamp(int(std::lround(mixer(a, b, t))), 0, 255);
}
} // namespace

ValeursAnimees ValeursAnimees::interpoler(const ValeursAnimees& a, const ValeursAnimees& b, double t) {
    ValeursAnimees v;
    v.translation = {mixer(a.translation.dx, b.translation.dx, t),
                     mixer(a.translation.dy, b.translation.dy, t)};
    v.echelle = mixer(a.echelle, b.echelle, t);
    v.opacite = mixer(a.opacite, b.opacite, t);
    if (a.couleur || b.couleur) {
        // A missing colour is the target colour fully transparent, so a fill fades in or out.
        const Couleur ca = a.couleur.value_or(b.couleur->argb & 0x00FFFFFF);
        const Couleur cb = b.couleur.value_or(a.couleur->argb & 0x00FFFFFF);
        v.couleur =
            Couleur(uint32_t(canal(ca.alpha(), cb.alpha(), t)) << 24 |
                    uint32_t(canal(ca.rouge(), cb.rouge(), t)) << 16 |
                    uint32_t(canal(ca.vert(), cb.vert(), t)) << 8 | uint32_t(canal(ca.bleu(), cb.bleu(), t)));
        // At the end of a fade-out the colour is dropped entirely, so construire stops adding a
        // background.
        if (t >= 1 && !b.couleur) v.couleur.reset();
    }
    return v;
}

namespace {

class EtatAnime : public StateDe<Anime> {
public:
    EtatAnime() : m_controleur(Duree(0)) {}

    void initialiser() override {
        // Start and end are equal, so the first build shows the targets whatever fraction the
        // controller holds.
        m_debut = m_fin = element().cibles;
        m_controleur.definirProgression(1);
        // Each notification from the controller calls modifier(); the subscription is kept in
        // m_ecoute.
        m_ecoute = m_controleur.ecouter([this] { modifier(); });
    }

    void elementMisAJour(const Element& ancien) override {
        const auto& e = element();
        // The curve is taken on every update, even when the targets are unchanged.
        m_controleur.definirCourbe(e.courbe);
        if (e.cibles == m_fin) return;
        // Starting from the values on screen means a retarget in mid-animation continues from
        // where it was, without a jump.
        m_debut = actuelles();
        m_fin = e.cibles;
        m_controleur.definirDuree(e.duree);
        m_controleur.definirProgression(0);
        m_controleur.enAvant();
    }

    PtrElement construire(Contexte&) override {
        const ValeursAnimees v = actuelles();
        PtrElement e = element().enfant;
        // The background sits innermost, so it moves, scales and fades together with the child.
        if (v.couleur) {
            DecorationBoite d;
            d.couleur = *v.couleur;
            e = cree<BoiteDecoree>(d, std::move(e));
        }
        e = cree<TranslationEchelle>(v.translation, v.echelle, std::move(e));
        return cree<Opacite>(v.opacite, std::move(e));
    }

private:
    ValeursAnimees actuelles() const {
        return ValeursAnimees::interpoler(m_debut, m_fin, m_controleur.valeur());
    }

    ControleurAnimation m_controleur;
    ValeursAnimees m_debut, m_fin;
    Abonnement m_ecoute;
};

} // namespace

std::unique_ptr<State> Anime::creerEtat() const {
    return std::make_unique<EtatAnime>();
}

void RenduTranslationEchelle::definir(Decalage translation, double echelle) {
    // Computed first, because `changer(...) || changer(...)` would skip the second update once the
    // first returned true.
    const bool a = changer(m_translation, translation);
    if (changer(m_echelle, echelle) || a) marquerPeinture();
}

QTransform RenduTranslationEchelle::effective() const {
    const double cx = taille().largeur / 2, cy = taille().hauteur / 2;
    // Qt composes left to right: move the centre to the origin, scale, then move back plus the
    // translation. Example: box 100×50, scale 2, no translation: (0,0) → (−50,−25) → (−100,−50) →
    // (−50,−25).
    return QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(m_echelle, m_echelle) *
           QTransform::fromTranslate(cx + m_translation.dx, cy + m_translation.dy);
}

void RenduTranslationEchelle::transformationEnfant(const RenduBoite& enfant, QTransform& t) const {
    // The child's own offset is applied before the centred transform, matching what peindreContenu
    // draws.
    t = QTransform::fromTranslate(enfant.decalage().dx, enfant.decalage().dy) * effective();
}

void RenduTranslationEchelle::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (!m_enfant) return;
    // The painting offset `d` is applied after the effective transform, so scaling stays about the
    // box's centre.
    ctx.avecTransformation(effective() * QTransform::fromTranslate(d.dx, d.dy),
                           [&] { ctx.peindreEnfant(*m_enfant, m_enfant->decalage()); });
}

bool RenduTranslationEchelle::testerImpact(ResultatImpact& r, Decalage p) {
    // This node is recorded only when a child reports a hit.
    if (!testerEnfants(r, p)) return false;
    r.ajouter(this, p);
    return true;
}

std::unique_ptr<RenduBoite> TranslationEchelle::creerRendu() const {
    return std::make_unique<RenduTranslationEchelle>();
}

void TranslationEchelle::mettreAJourRendu(RenduBoite& r) const {
    // The cast holds because this renderer is created by creerRendu above.
    static_cast<RenduTranslationEchelle&>(r).definir(translation, echelle);
}

} // namespace moteur
