// A render object of the box protocol: constraints go down, sizes come up, the parent places each
// child by the offset kept in the child's parent data. `mettreEnPage` is not virtual and does nothing
// when neither the constraints nor the object changed; subclasses override the protected hooks.
#pragma once

#include "moteur/base/contraintes.h"
#include "moteur/base/marges.h"

#include <QRectF>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QRect;
class QRegion;

namespace moteur {

class ProprietairePipeline;
class ContextePeinture;
class ResultatImpact;

// What a parent keeps on each child: its offset, and what flex and stack parents read.
struct DonneesParent {
    Decalage decalage;
    int flex = 0;
    bool flexSerre = true; // tight: the child fills its share; loose: at most its share
    std::optional<double> gauche, haut, droite, bas, largeur, hauteur; // in a stack
    bool positionne() const { return gauche || haut || droite || bas || largeur || hauteur; }
    bool operator==(const DonneesParent&) const = default;
};

// The setters' idiom: `if (changer(m_v, v)) marquerMiseEnPage();` marks only on a real change.
template <class T> bool changer(T& champ, const T& v) {
    if (champ == v) return false;
    champ = v;
    return true;
}

class RenduBoite {
public:
    RenduBoite();
    virtual ~RenduBoite();
    RenduBoite(const RenduBoite&) = delete;
    RenduBoite& operator=(const RenduBoite&) = delete;

    // Tree
    RenduBoite* parent() const { return m_parent; }
    int profondeur() const { return m_profondeur; }
    ProprietairePipeline* proprietaire() const { return m_proprietaire; }
    bool attache() const { return m_proprietaire != nullptr; }
    void attacher(ProprietairePipeline* p);
    void detacher();
    virtual void visiterEnfants(const std::function<void(RenduBoite&)>& f) const {}
    DonneesParent& donneesParent() { return m_donneesParent; }
    const DonneesParent& donneesParent() const { return m_donneesParent; }
    Decalage decalage() const { return m_donneesParent.decalage; }

    // Layout
    void mettreEnPage(const Contraintes& c, bool parentUtiliseTaille = false);
    const Contraintes& contraintes() const { return m_contraintes; }
    Taille taille() const { return m_taille; }
    bool aUneTaille() const { return m_aTaille; }
    bool besoinMiseEnPage() const { return m_besoinMiseEnPage; }
    bool estFrontiere() const { return m_frontiere == this; }
    void marquerMiseEnPage();
    // The parent must lay out again too (its size depends on this object's answers).
    void marquerMiseEnPageParent();

    // Intrinsic sizes (cached until the next change), dry layout and baselines.
    double largeurMinIntrinseque(double hauteur);
    double largeurMaxIntrinseque(double hauteur);
    double hauteurMinIntrinseque(double largeur);
    double hauteurMaxIntrinseque(double largeur);
    Taille tailleSeche(const Contraintes& c);
    // Distance from the top to the alphabetic baseline, none when the box has no text.
    std::optional<double> ligneDeBase();
    std::optional<double> ligneDeBaseSeche(const Contraintes& c);

    // Painting
    void marquerPeinture();
    bool peintureSale() const { return m_peintureSale; }
    // Whether something below it was marked since its last paint.
    bool descendantSale() const { return m_descendantSale; }
    void peindre(ContextePeinture& ctx, Decalage decalage);
    QRectF bornesPeintes() const { return m_bornes; } // in device pixels of the surface, at the last paint
    // Where its box and what it paints beyond lie on the surface (device pixels) at the current layout.
    QRectF zoneSurSurface(double ratio) const;

    // Drops what it and every object below keep between frames only to go faster (answers above,
    // kept images, measured text), and marks each to be laid out and painted again: the next frame is
    // made as if afresh from the same objects. The harness compares such a frame with one made step
    // by step.
    void toutOublier();

    // Hit testing at `position` in this box's coordinates; adds itself to the result when hit.
    virtual bool testerImpact(ResultatImpact& r, Decalage position);
    // Maps a child's coordinates into this box's (the child's offset by default).
    virtual void transformationEnfant(const RenduBoite& enfant, QTransform& t) const;
    QTransform transformationVers(const RenduBoite* ancetre) const; // nullptr: the root
    Decalage versGlobal(Decalage local) const;
    Decalage versLocal(Decalage global) const;

    // Counters for the tests: work done, not time.
    int nombreMisesEnPage() const { return m_nbMisesEnPage; }
    int nombrePeintures() const { return m_nbPeintures; }

protected:
    virtual bool tailleParParent() const { return false; }
    virtual void executerMiseEnPage(); // default: the dry size
    virtual Taille calculerTailleSeche(const Contraintes& c) { return c.plusPetite(); }
    virtual double calculerLargeurMin(double hauteur) { return 0; }
    virtual double calculerLargeurMax(double hauteur) { return 0; }
    virtual double calculerHauteurMin(double largeur) { return 0; }
    virtual double calculerHauteurMax(double largeur) { return 0; }
    virtual std::optional<double> calculerLigneDeBase() { return std::nullopt; }
    virtual std::optional<double> calculerLigneDeBaseSeche(const Contraintes& c) { return std::nullopt; }
    virtual void peindreContenu(ContextePeinture& ctx, Decalage decalage) {}
    virtual bool testerEnfants(ResultatImpact& r, Decalage position) { return false; }
    virtual bool testerSoi(Decalage position) { return false; }
    // How far this object's own painting reaches outside its box (shadows, outlines).
    virtual Marges debordPeinture() const { return {}; }
    // What a type keeps between frames besides the answers cached here (an image, a measured text):
    // dropped by `toutOublier`.
    virtual void oublierCaches() {}

    void definirTaille(Taille t);
    // For a box whose answers (intrinsic sizes, dry layouts) follow what its own layout finds, as a
    // lazy list answers with the lengths it measured: the answers it gave, taken when its layout
    // starts, are set beside those it would give at the end; when one changed, this box and those
    // above it that read them are laid out again in the same frame.
    struct Reponses {
        std::vector<std::pair<std::pair<int, double>, double>> intrinseques;
        std::vector<std::pair<Contraintes, Taille>> seches;
        // How far above it the answers were read: the boxes above that kept answers made from them,
        // and the one that read theirs.
        int lecteurs = 0;
    };
    Reponses reponsesDonnees() const;
    void revoirReponses(const Reponses& donnees);
    // A child comes in. One let go attached (`abandonner(e, true)`, moved from another parent of the
    // same pipeline) keeps its marks and its painting: only its new place is painted.
    void adopter(RenduBoite* enfant);
    // A child leaves: where it was painted is damaged. `resteAttache`: it is on its way to another
    // parent of this pipeline, and stays attached to it meanwhile.
    void abandonner(RenduBoite* enfant, bool resteAttache = false);
    // A box below it, painted at `bornes` (device pixels of the surface), was removed: true when this
    // object keeps an image of what lies below it and takes note of where it must be painted again.
    virtual bool retenirRetrait(const QRectF& bornes) { return false; }

    // The alphabetic baseline of a laid-out child, in this box's coordinates.
    static std::optional<double> ligneDeBaseEnfant(RenduBoite& enfant);

private:
    friend class ProprietairePipeline;
    friend class ContextePeinture;
    friend QRegion couverturesDessous(const RenduBoite&, const QPainter&, Decalage, const QRect&);
    friend QRect couvertureOpaque(const RenduBoite&, const QPainter&, Decalage);
    void mettreEnPageFrontiere();
    // Adds to `trouvees` the covers of the children, and of theirs through passages (see
    // couverture_opaque.h), when this box is painted at `d`.
    void chercherCouvertures(const QPainter& p, Decalage d, const QRect& limite, std::vector<QRect>& trouvees) const;
    void redefinirProfondeur(int p);
    void marquerAuChangementDEnfants();
    void propagerFrontiere(RenduBoite* f);
    void viderCaches();
    bool cachesVides() const;

    RenduBoite* m_parent = nullptr;
    ProprietairePipeline* m_proprietaire = nullptr;
    RenduBoite* m_frontiere = nullptr;
    int m_profondeur = 0;
    DonneesParent m_donneesParent;
    Contraintes m_contraintes;
    Taille m_taille;
    bool m_aTaille = false;
    bool m_besoinMiseEnPage = true;
    bool m_peintureSale = true;
    bool m_descendantSale = true;
    bool m_enMiseEnPage = false;
    QRectF m_bornes;
    int m_nbMisesEnPage = 0;
    int m_nbPeintures = 0;

    struct Caches;
    std::unique_ptr<Caches> m_caches;
};

// Every render object of the engine speaks the box protocol.
using Rendu = RenduBoite;

} // namespace moteur
