// The box of an editable text: lays out what is shown (the text, or bullets when hidden, with the
// text being composed underlined at the caret), scrolls a single line sideways, and lines past the
// most it shows up and down, to keep the caret in view, and paints the selection, the text and the
// caret. Its queries speak offsets of the text.
#pragma once

#include "moteur/rendu/rendu.h"
#include "moteur/saisie/controleur.h"
#include "moteur/texte/paragraphe.h"

#include <QColor>

namespace moteur {

struct ApparenceEditable {
    StyleTexte style; // fully merged
    AlignementTexte alignement = AlignementTexte::debut;
    bool multiligne = false;
    int lignesMin = 1;
    int lignesMax = 0; // multi-line: the most lines the box shows (0: all)
    bool masque = false;
    bool focalise = false;
    QColor couleurCurseur{0x10, 0x20, 0x4F};
    QColor couleurSelection{0x1F, 0x4F, 0xD1, 0x50};
    double largeurCurseur = 2;
    bool operator==(const ApparenceEditable&) const = default;
};

class RenduEditable : public RenduBoite {
public:
    RenduEditable();
    ~RenduEditable() override;
    void definir(const ValeurEdition& v, const ApparenceEditable& a);
    void definirCurseurVisible(bool v);
    bool curseurVisible() const { return m_curseurVisible; }

    // Text offset nearest to a point of this box.
    int positionPour(Decalage local);
    PlageTexte limitesMot(int decalage);
    PlageTexte limitesLigne(int decalage);
    // Offset on the line above (sens < 0) or below, at the caret's x; none past the first/last line.
    std::optional<int> ligneVoisine(int decalage, int sens);
    // The caret in this box's coordinates.
    Rect rectCurseur();
    const QString& texteAffiche() const { return m_affiche; }
    double defilement() const { return m_defilement; }
    double defilementVertical() const { return m_defilementVertical; }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double) override;
    double calculerLargeurMax(double) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override { return calculerHauteurMin(l); }
    std::optional<double> calculerLigneDeBase() override;
    std::optional<double> calculerLigneDeBaseSeche(const Contraintes& c) override;
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;
    Marges debordPeinture() const override;
    bool testerSoi(Decalage) override { return true; }

private:
    void preparer();
    // Whether the lines pass the most shown, and are clipped to the box.
    bool defileVerticalement() const;
    Taille tailleDe(Paragraphe& p, const Contraintes& c);
    void mettreEnPageParagraphe(Paragraphe& p, double largeur);
    int versAffiche(int i) const;
    int depuisAffiche(int d) const;
    int curseurAffiche() const;

    ValeurEdition m_valeur;
    ApparenceEditable m_apparence;
    bool m_curseurVisible = true;
    QString m_affiche;
    std::vector<int> m_versAffiche;
    int m_debutPreedit = -1;
    std::unique_ptr<Paragraphe> m_paragraphe;
    std::unique_ptr<Paragraphe> m_mesure;
    double m_defilement = 0;
    double m_defilementVertical = 0;
    double m_largeur = 0;
};

} // namespace moteur
