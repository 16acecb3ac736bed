#include "moteur/rendu/rendu.h"

#include "moteur/execution/erreurs.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/peinture_selon_taille.h"
#include "moteur/rendu/pipeline.h"
#include "moteur/rendu/resultat_impact.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace moteur {

struct RenduBoite::Caches {
    std::map<std::pair<int, double>, double> intrinseques;
    std::vector<std::pair<Contraintes, Taille>> seches;
    std::vector<std::pair<Contraintes, std::optional<double>>> basesSeches;
    std::optional<std::optional<double>> base;
    // Kept when the answers above are dropped: the offset its parent gave it at the parent's last
    // layout, and what its type declared (-1: not looked up yet; else bits of `GenrePeinture`, and
    // how it covers opaque).
    Decalage decalageMarque;
    int genre = -1;
    CouvertureOpaque couverture = nullptr;
    bool vides() const { return intrinseques.empty() && seches.empty() && basesSeches.empty() && !base; }
};

namespace {
enum GenrePeinture { selonTaille = 1, rienEnPropre = 2, passage = 4 };
// What types declare, from static initialisers (never destroyed).
struct Declarations {
    std::mutex verrou;
    std::unordered_map<std::type_index, int> genres;
    std::unordered_map<std::type_index, CouvertureOpaque> couvertures;
};
Declarations& declarations() {
    static Declarations* const t = new Declarations;
    return *t;
}

// Looked up once for each object.
template <class Caches>
Caches& connaitreType(const RenduBoite& r, Caches& c) {
    if (c.genre >= 0) return c;
    Declarations& t = declarations();
    std::lock_guard v(t.verrou);
    const std::type_index type(typeid(r));
    const auto g = t.genres.find(type);
    c.genre = g == t.genres.end() ? 0 : g->second;
    const auto f = t.couvertures.find(type);
    c.couverture = f == t.couvertures.end() ? nullptr : f->second;
    return c;
}
} // namespace

bool declarerPeintSelonTaille(const std::type_info& type, bool rien) {
    Declarations& t = declarations();
    std::lock_guard v(t.verrou);
    int& g = t.genres[std::type_index(type)];
    g = (g & passage) | selonTaille | (rien ? rienEnPropre : 0);
    return true;
}

bool declarerPassage(const std::type_info& type) {
    Declarations& t = declarations();
    std::lock_guard v(t.verrou);
    t.genres[std::type_index(type)] |= passage;
    return true;
}

bool declarerCouvertureOpaque(const std::type_info& type, CouvertureOpaque f) {
    Declarations& t = declarations();
    std::lock_guard v(t.verrou);
    t.couvertures[std::type_index(type)] = f;
    return true;
}

bool ContextePeinture::peintRienEnPropre(const RenduBoite& r) {
    return connaitreType(r, *r.m_caches).genre & rienEnPropre;
}

QRect couvertureOpaque(const RenduBoite& r, const QPainter& p, Decalage d) {
    const auto& c = connaitreType(r, *r.m_caches);
    return c.couverture ? c.couverture(r, p, d) : QRect();
}

namespace {
// The pixels wholly inside `r`.
QRect pixelsDedans(const QRectF& r) {
    return QRect(QPoint(int(std::ceil(r.left())), int(std::ceil(r.top()))),
                 QPoint(int(std::floor(r.right())) - 1, int(std::floor(r.bottom())) - 1));
}
} // namespace

void RenduBoite::chercherCouvertures(const QPainter& p, Decalage d, const QRect& limite,
                                     std::vector<QRect>& trouvees) const {
    visiterEnfants([&](RenduBoite& e) {
        QTransform t;
        transformationEnfant(e, t);
        if (t.type() > QTransform::TxTranslate) return;
        const Decalage de = d + Decalage{t.dx(), t.dy()};
        if (const QRect c = couvertureOpaque(e, p, de) & limite; !c.isEmpty()) {
            trouvees.push_back(c);
            return;
        }
        if (!(e.m_caches->genre & passage) || !e.m_aTaille) return;
        const QRect dedans = limite & pixelsDedans(p.deviceTransform().mapRect(Rect::de(de, e.m_taille).qt()));
        if (!dedans.isEmpty()) e.chercherCouvertures(p, de, dedans, trouvees);
    });
}

QRegion couverturesDessous(const RenduBoite& racine, const QPainter& p, Decalage d, const QRect& limite) {
    // Covers are pixels of this painter's device: only painting that keeps axes finds them.
    const QTransform t = p.deviceTransform();
    if (limite.isEmpty() || t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) return {};
    std::vector<QRect> trouvees;
    racine.chercherCouvertures(p, d, limite, trouvees);
    // Covers of siblings do not overlap in the usual layouts, but nothing forbids it.
    QRegion r;
    for (const QRect& c : trouvees)
        r += c;
    return r;
}

namespace {
// After a layout: the box is repainted when its size changed or its painting follows its layout,
// and each child placed elsewhere is repainted where it was and where it is now. A box that paints
// nothing of its own shows no change of its size: only its children that moved or changed repaint.
template <class CachesDe>
void marquerApresMiseEnPage(RenduBoite& r, Taille avant, bool avaitTaille, CachesDe cachesDe) {
    auto& c = connaitreType(r, cachesDe(r));
    const bool rien = (c.genre & selonTaille) && (c.genre & rienEnPropre);
    if (!avaitTaille || (avant != r.taille() && !rien) || !(c.genre & selonTaille)) r.marquerPeinture();
    r.visiterEnfants([&](RenduBoite& e) {
        auto& ce = cachesDe(e);
        if (e.decalage() == ce.decalageMarque) return;
        ce.decalageMarque = e.decalage();
        e.marquerPeinture();
    });
}
} // namespace

RenduBoite::RenduBoite() : m_caches(std::make_unique<Caches>()) {}

RenduBoite::~RenduBoite() {
    if (m_proprietaire) m_proprietaire->oublier(this);
}

void RenduBoite::attacher(ProprietairePipeline* p) {
    assert(p && !m_proprietaire);
    m_proprietaire = p;
    if (m_besoinMiseEnPage && m_frontiere == this) p->ajouterMiseEnPage(this);
    m_peintureSale = false; // re-registered just below
    marquerPeinture();
    visiterEnfants([p](RenduBoite& e) { e.attacher(p); });
}

void RenduBoite::detacher() {
    if (!m_proprietaire) return;
    m_proprietaire->oublier(this);
    m_proprietaire = nullptr;
    visiterEnfants([](RenduBoite& e) { e.detacher(); });
}

void RenduBoite::adopter(RenduBoite* enfant) {
    assert(enfant && !enfant->m_parent);
    enfant->m_parent = this;
    enfant->redefinirProfondeur(m_profondeur + 1);
    enfant->m_frontiere = nullptr;
    if (enfant->m_proprietaire && enfant->m_proprietaire == m_proprietaire) {
        enfant->marquerPeinture();
    } else {
        if (enfant->m_proprietaire) enfant->detacher();
        if (m_proprietaire) enfant->attacher(m_proprietaire);
    }
    marquerAuChangementDEnfants();
}

void RenduBoite::abandonner(RenduBoite* enfant, bool resteAttache) {
    assert(enfant && enfant->m_parent == this);
    // Where it was painted shows what lies under it from the next frame, and an image kept above
    // it (a repaint boundary, a cached layer) no longer holds.
    if (m_proprietaire && !enfant->m_bornes.isEmpty()) {
        m_proprietaire->ajouterDommage(enfant->m_bornes);
        for (RenduBoite* a = this; a && !a->m_descendantSale; a = a->m_parent)
            a->m_descendantSale = true;
        // The nearest image kept above it repaints where it was.
        for (RenduBoite* a = this; a; a = a->m_parent)
            if (a->retenirRetrait(enfant->m_bornes)) break;
    }
    if (enfant->m_proprietaire && !resteAttache) enfant->detacher();
    enfant->m_parent = nullptr;
    enfant->m_donneesParent.decalage = {};
    enfant->m_frontiere = nullptr;
    marquerAuChangementDEnfants();
}

void RenduBoite::marquerAuChangementDEnfants() {
    // Children that come and go while the box lays itself out (the items a lazy list builds) are
    // that layout's business. Marking would drop the answers kept by the boxes above, being laid out
    // too, and with them the trail by which a later change reaches those that read them; a box whose
    // answers follow its children says so itself (`revoirReponses`).
    if (!m_enMiseEnPage) marquerMiseEnPage();
}

void RenduBoite::redefinirProfondeur(int p) {
    if (m_profondeur == p) return;
    m_profondeur = p;
    visiterEnfants([p](RenduBoite& e) { e.redefinirProfondeur(p + 1); });
}

bool RenduBoite::cachesVides() const {
    return m_caches->vides();
}
void RenduBoite::viderCaches() {
    Caches vides;
    vides.decalageMarque = m_caches->decalageMarque;
    vides.genre = m_caches->genre;
    vides.couverture = m_caches->couverture;
    *m_caches = std::move(vides);
}

void RenduBoite::marquerMiseEnPage() {
    const bool avaitCaches = !cachesVides();
    viderCaches();
    if (m_besoinMiseEnPage && !avaitCaches) return;
    m_besoinMiseEnPage = true;
    if (m_frontiere != this) {
        if (m_parent) m_parent->marquerMiseEnPage();
        return;
    }
    // A boundary whose answers a parent may have used (intrinsic sizes, dry layout) tells it too.
    if (avaitCaches && m_parent) m_parent->marquerMiseEnPage();
    if (m_proprietaire) m_proprietaire->ajouterMiseEnPage(this);
}

void RenduBoite::marquerMiseEnPageParent() {
    marquerMiseEnPage();
    if (m_parent) m_parent->marquerMiseEnPage();
}

void RenduBoite::propagerFrontiere(RenduBoite* f) {
    if (m_frontiere == this || m_frontiere == f) return;
    m_frontiere = f;
    visiterEnfants([f](RenduBoite& e) { e.propagerFrontiere(f); });
}

void RenduBoite::mettreEnPage(const Contraintes& c, bool parentUtiliseTaille) {
    assert(c.valides() && "contraintes invalides");
    // A box is laid out by its parent's layout only (or as a boundary from the pipeline's list).
    assert((!m_parent || !m_proprietaire || m_parent->m_enMiseEnPage) &&
           "mise en page hors de celle du parent");
    const bool frontiere = !parentUtiliseTaille || tailleParParent() || c.serree() || !m_parent;
    RenduBoite* f = frontiere ? this : m_parent->m_frontiere;
    if (!m_besoinMiseEnPage && m_aTaille && c == m_contraintes) {
        if (f != m_frontiere) {
            const bool etaitFrontiere = m_frontiere == this;
            m_frontiere = f;
            if (!etaitFrontiere || !frontiere) visiterEnfants([f](RenduBoite& e) { e.propagerFrontiere(f); });
        }
        return;
    }
    m_contraintes = c;
    if (m_frontiere != f) {
        m_frontiere = f;
        visiterEnfants([f](RenduBoite& e) { e.propagerFrontiere(f); });
    }
    if (m_caches->base) m_caches->base.reset();
    const Taille avant = m_taille;
    const bool avaitTaille = m_aTaille;
    m_enMiseEnPage = true;
    try {
        executerMiseEnPage();
    } catch (...) {
        // The box keeps its last size (the smallest allowed when it had none) and is no longer
        // marked, so that the next change inside it lays it out again; the frame goes on without it.
        m_enMiseEnPage = false;
        if (!m_aTaille) definirTaille(m_contraintes.plusPetite());
        m_besoinMiseEnPage = false;
        marquerPeinture();
        throw;
    }
    m_enMiseEnPage = false;
    assert(m_aTaille && "executerMiseEnPage doit définir la taille");
    assert(std::isfinite(m_taille.largeur) && std::isfinite(m_taille.hauteur) && "taille infinie");
    ++m_nbMisesEnPage;
    m_besoinMiseEnPage = false;
    marquerApresMiseEnPage(*this, avant, avaitTaille, [](RenduBoite& x) -> Caches& { return *x.m_caches; });
}

void RenduBoite::mettreEnPageFrontiere() {
    assert(m_frontiere == this && "seule une frontière est mise en page depuis la liste");
    if (!m_besoinMiseEnPage) return;
    if (m_caches->base) m_caches->base.reset();
    const Taille avant = m_taille;
    const bool avaitTaille = m_aTaille;
    m_enMiseEnPage = true;
    try {
        executerMiseEnPage();
    } catch (...) {
        // The box keeps its last size (the smallest allowed when it had none) and is no longer
        // marked, so that the next change inside it lays it out again; the frame goes on without it.
        m_enMiseEnPage = false;
        if (!m_aTaille) definirTaille(m_contraintes.plusPetite());
        m_besoinMiseEnPage = false;
        marquerPeinture();
        throw;
    }
    m_enMiseEnPage = false;
    ++m_nbMisesEnPage;
    m_besoinMiseEnPage = false;
    // A boundary's size cannot change from within: its parent did not ask for it.
    assert((!m_parent || !m_contraintes.serree() || avant == m_taille) &&
           "une frontière serrée a changé de taille");
    marquerApresMiseEnPage(*this, avant, avaitTaille, [](RenduBoite& x) -> Caches& { return *x.m_caches; });
}

void RenduBoite::executerMiseEnPage() {
    definirTaille(calculerTailleSeche(m_contraintes));
}

void RenduBoite::definirTaille(Taille t) {
    m_taille = t;
    m_aTaille = true;
}

namespace {
enum Genre { LMin, LMax, HMin, HMax };
}

#define MOTEUR_INTRINSEQUE(nom, genre, calcul)                                                               \
    double RenduBoite::nom(double v) {                                                                       \
        const auto cle = std::pair<int, double>(genre, v);                                                   \
        if (auto it = m_caches->intrinseques.find(cle); it != m_caches->intrinseques.end())                  \
            return it->second;                                                                               \
        const double r = std::max(0.0, calcul(v));                                                           \
        m_caches->intrinseques.emplace(cle, r);                                                              \
        return r;                                                                                            \
    }
MOTEUR_INTRINSEQUE(largeurMinIntrinseque, LMin, calculerLargeurMin)
MOTEUR_INTRINSEQUE(largeurMaxIntrinseque, LMax, calculerLargeurMax)
MOTEUR_INTRINSEQUE(hauteurMinIntrinseque, HMin, calculerHauteurMin)
MOTEUR_INTRINSEQUE(hauteurMaxIntrinseque, HMax, calculerHauteurMax)
#undef MOTEUR_INTRINSEQUE

RenduBoite::Reponses RenduBoite::reponsesDonnees() const {
    if (cachesVides()) return {};
    int lecteurs = 1;
    for (const RenduBoite* a = m_parent; a && !a->cachesVides(); a = a->m_parent)
        ++lecteurs;
    return {{m_caches->intrinseques.begin(), m_caches->intrinseques.end()}, m_caches->seches, lecteurs};
}

void RenduBoite::revoirReponses(const Reponses& donnees) {
    if (!m_proprietaire) return;
    const auto tient = [this](const std::pair<std::pair<int, double>, double>& e) {
        const auto [genre, v] = e.first;
        double r = 0;
        switch (genre) {
        case LMin: r = calculerLargeurMin(v); break;
        case LMax: r = calculerLargeurMax(v); break;
        case HMin: r = calculerHauteurMin(v); break;
        default: r = calculerHauteurMax(v); break;
        }
        return std::max(0.0, r) == e.second;
    };
    const bool tiennent =
        std::all_of(donnees.intrinseques.begin(), donnees.intrinseques.end(), tient) &&
        std::all_of(donnees.seches.begin(), donnees.seches.end(),
                    [this](const auto& e) { return calculerTailleSeche(e.first) == e.second; });
    if (!tiennent) m_proprietaire->ajouterRevision(this, donnees.lecteurs);
}

Taille RenduBoite::tailleSeche(const Contraintes& c) {
    for (auto& [k, v] : m_caches->seches)
        if (k == c) return v;
    const Taille t = calculerTailleSeche(c);
    m_caches->seches.emplace_back(c, t);
    return t;
}

std::optional<double> RenduBoite::ligneDeBase() {
    assert(m_aTaille && !m_besoinMiseEnPage && "ligne de base d’une boîte non mise en page");
    if (!m_caches->base) m_caches->base = calculerLigneDeBase();
    return *m_caches->base;
}

std::optional<double> RenduBoite::ligneDeBaseSeche(const Contraintes& c) {
    for (auto& [k, v] : m_caches->basesSeches)
        if (k == c) return v;
    const auto b = calculerLigneDeBaseSeche(c);
    m_caches->basesSeches.emplace_back(c, b);
    return b;
}

std::optional<double> RenduBoite::ligneDeBaseEnfant(RenduBoite& enfant) {
    const auto b = enfant.ligneDeBase();
    if (!b) return std::nullopt;
    return *b + enfant.decalage().dy;
}

void RenduBoite::marquerPeinture() {
    if (m_peintureSale) return;
    m_peintureSale = true;
    for (RenduBoite* a = m_parent; a && !a->m_descendantSale; a = a->m_parent)
        a->m_descendantSale = true;
    if (m_proprietaire) m_proprietaire->ajouterPeinture(this);
}

QRectF RenduBoite::zoneSurSurface(double ratio) const {
    if (!m_aTaille) return {};
    const QTransform t = transformationVers(nullptr) * QTransform::fromScale(ratio, ratio);
    return t.mapRect(debordPeinture().agrandir(Rect::de({}, m_taille)).qt());
}

QRectF ProprietairePipeline::ouIlPeindra(RenduBoite& r, double ratio) {
    if (!r.m_aTaille || r.m_proprietaire == nullptr) return {};
    connaitreType(r, *r.m_caches);
    if (r.m_caches->genre & rienEnPropre) return {};
    // Below a marked parent that paints its box, the parent's area and the second pass cover it.
    if (RenduBoite* p = r.m_parent; p && p->m_peintureSale) {
        connaitreType(*p, *p->m_caches);
        if (!(p->m_caches->genre & rienEnPropre)) return {};
    }
    return r.zoneSurSurface(ratio);
}

void RenduBoite::peindre(ContextePeinture& ctx, Decalage d) {
    const bool sale = m_peintureSale || ctx.m_sousSale > 0;
    if (!ctx.m_tout && !sale && !m_descendantSale && !m_bornes.intersects(ctx.m_dommage)) {
        // Untouched and outside the damage: its last bounds still hold.
        if (!ctx.m_bornes.empty()) ctx.m_bornes.back() |= m_bornes;
        return;
    }
    connaitreType(*this, *m_caches);
    // Its own box counts in what it painted, unless it paints nothing of its own.
    QRectF bornes;
    if (!(m_caches->genre & rienEnPropre))
        bornes = ctx.peintre()
                     .deviceTransform()
                     .mapRect(debordPeinture().agrandir(Rect::de(d, m_taille)).qt())
                     .translated(ctx.m_origine);
    if (m_peintureSale) ++ctx.m_sousSale;
    ctx.m_bornes.push_back({});
    ++m_nbPeintures;
    const size_t peintres = ctx.m_peintres.size();
    try {
        peindreContenu(ctx, d);
    } catch (...) {
        // What was painted stays; the offscreen layers it had opened are gone with the unwinding.
        ctx.m_peintres.resize(peintres);
        signalerErreur(std::current_exception());
    }
    bornes |= ctx.m_bornes.back();
    ctx.m_bornes.pop_back();
    if (m_peintureSale) --ctx.m_sousSale;
    m_bornes = bornes;
    m_descendantSale = false;
    if (!ctx.m_bornes.empty()) ctx.m_bornes.back() |= bornes;
}

void RenduBoite::toutOublier() {
    viderCaches();
    oublierCaches();
    m_besoinMiseEnPage = true;
    m_descendantSale = true;
    // Every boundary is listed: one its parent does not lay out this frame still answers to marks.
    if (m_proprietaire && (m_frontiere == this || !m_parent)) m_proprietaire->ajouterMiseEnPage(this);
    marquerPeinture();
    visiterEnfants([](RenduBoite& e) { e.toutOublier(); });
}

bool RenduBoite::testerImpact(ResultatImpact& r, Decalage p) {
    if (!m_taille.contient(p)) return false;
    if (testerEnfants(r, p) || testerSoi(p)) {
        r.ajouter(this, p);
        return true;
    }
    return false;
}

void RenduBoite::transformationEnfant(const RenduBoite& enfant, QTransform& t) const {
    t.translate(enfant.decalage().dx, enfant.decalage().dy);
}

QTransform RenduBoite::transformationVers(const RenduBoite* ancetre) const {
    // Child-to-parent transforms composed from this object up to `ancetre`.
    QTransform total;
    const RenduBoite* e = this;
    while (e->m_parent && e != ancetre) {
        QTransform t;
        e->m_parent->transformationEnfant(*e, t);
        total = total * t;
        e = e->m_parent;
    }
    return total;
}

Decalage RenduBoite::versGlobal(Decalage l) const {
    return Decalage::de(transformationVers(nullptr).map(l.qt()));
}

Decalage RenduBoite::versLocal(Decalage g) const {
    bool ok = false;
    const QTransform inv = transformationVers(nullptr).inverted(&ok);
    return ok ? Decalage::de(inv.map(g.qt())) : Decalage{};
}

bool ResultatImpact::contient(const RenduBoite* r) const {
    for (auto& e : m_entrees)
        if (e.cible == r) return true;
    return false;
}

} // namespace moteur
