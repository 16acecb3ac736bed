// A view: one element tree shown at a logical size and device pixel ratio r. A frame runs the
// microtasks, rebuilds the dirty nodes, lays out the dirty boundaries, paints what changed into a
// device-pixel image, then runs the post-frame callbacks. Frames are requested, never polled.
#pragma once

#include "moteur/base/flux.h"
#include "moteur/base/geometrie.h"
#include "moteur/base/marges.h"
#include "moteur/elements/element.h"
#include "moteur/gestes/evenement.h"
#include "moteur/saisie/clavier.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <functional>
#include <memory>
#include <vector>

namespace moteur {

class Noeud;
class NoeudRendu;
class RenduVue;
class ProprietairePipeline;
class ProprietaireConstruction;
class GestionnaireGestes;
class GestionnaireFocus;
class ArbreSemantique;

class Vue {
public:
    // `semantique`: keep the semantics tree that assistive tools read (off only to measure its cost).
    Vue(Taille logique, double ratio, bool semantique = true);
    ~Vue();
    Vue(const Vue&) = delete;
    Vue& operator=(const Vue&) = delete;

    void monter(PtrElement racine);
    // The element last mounted (without what the view puts around it).
    const PtrElement& element() const { return m_element; }
    void definirGeometrie(Taille logique, double ratio);
    // What the system keeps (bars, notches) and what it covers (on-screen keyboard), for the media data.
    void definirMarges(Marges remplissage, Marges encarts);
    Marges remplissage() const { return m_remplissage; }
    Marges encarts() const { return m_encarts; }
    Taille tailleLogique() const { return m_taille; }
    double ratio() const { return m_ratio; }
    QSize tailleDevice() const;

    // Told once whenever a frame becomes necessary (the window calls requestUpdate): something was
    // marked, or an animation waits for the next frame.
    std::function<void()> surDemandeImage;
    // Something was marked since the last frame (an animation waiting for a frame is not counted:
    // the harness gives it frames as virtual time passes).
    bool imageDemandee() const { return m_demandee; }
    // An animation waits for the next frame.
    bool imageAnimationDemandee() const { return m_demandeeAnimation; }
    void demanderImage();
    // Runs one frame into `surface` (recreated at the device size when it differs): the frame
    // callbacks of animations first, at the clock's time, then the pipeline. Answers the repainted
    // area in device pixels.
    QRegion produireImage(QImage& surface);
    // The next frame lays out and paints the whole tree as if just made, from the same nodes, states
    // and render objects: every cache of layout and painting (and the process-wide ones of text and
    // decorations) is dropped first. For the harness's check of frames made step by step.
    void toutRefaire();
    // Runs once after the next frame; exceptions go to the error hook.
    void apresImage(std::function<void()> f);

    void pointeur(const EvenementPointeur& e);
    // Keyboard: routed through the focus tree (answers whether something used the event).
    bool touche(const EvenementTouche& e);
    GestionnaireFocus& focus() { return *m_focus; }
    // The semantics tree, published after every frame; nullptr when the view keeps none.
    ArbreSemantique* semantique() const { return m_semantique.get(); }

    Noeud* racine() const;
    RenduVue* rendu() const;
    QColor fond = Qt::white;
    int nombreImages() const { return m_nbImages; }

private:
    PtrElement envelopper(PtrElement racine) const;
    Taille m_taille;
    double m_ratio;
    Marges m_remplissage, m_encarts;
    bool m_demandee = false;
    bool m_demandeeAnimation = false;
    Abonnement m_demandesAnimation;
    bool m_toutRepeindre = true;
    int m_nbImages = 0;
    PtrElement m_element;
    std::unique_ptr<GestionnaireFocus> m_focus; // outlives the tree
    std::unique_ptr<ArbreSemantique> m_semantique;
    std::unique_ptr<ProprietairePipeline> m_pipeline;
    std::unique_ptr<ProprietaireConstruction> m_construction;
    std::unique_ptr<GestionnaireGestes> m_gestes;
    std::unique_ptr<NoeudRendu> m_racine;
    std::vector<std::function<void()>> m_apresImage;
};

} // namespace moteur
