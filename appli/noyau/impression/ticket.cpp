/*
 * Turns a Ticket into the ESC/POS bytes of one print job. enOctets first visits each Element with
 * Mise, which lays it out into padded Ligne records at the given column count: wrapping,
 * indenting, centring and right-aligning values. Each record then becomes a prefix of alignment,
 * bold and size bytes, its encoded text and a line feed, or a QR block. A fixed header and trailer
 * enclose the lines. octetsQr and octetsTiroir give blocks sent on their own.
 */
#include "noyau/impression/ticket.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace impression {

namespace {

// One printer line, already padded; a QR line has no text of its own.
struct Ligne {
    std::u16string texte;
    bool gras = false;
    Taille taille = Taille::normale;
    // Set only on QR lines; enOctets then ignores texte, gras and taille.
    std::optional<std::string> qr;
};

// The store command's length field holds at most 65 535 (payload + 3): a longer payload would
// spill its tail into the command stream.
constexpr std::size_t qrMaximum = 65535 - 3;

// Large print halves the width by integer division: 48 columns give 24, 33 give 16.
int largeurDe(Taille taille, int colonnes) {
    return taille == Taille::grande ? colonnes / 2 : colonnes;
}

void ajouter(Octets& sortie, std::initializer_list<std::uint8_t> octets) {
    for (std::uint8_t o : octets)
        sortie.push_back(o);
}

// Visitor that appends to the record list owned by enOctets; colonnes is the full paper width
// before any halving.
struct Mise {
    int colonnes;
    std::vector<Ligne>& lignes;

    // The text is swapped into the new record, not copied, so each caller's string is consumed and
    // must not be reused.
    void ligne(std::u16string& texte, bool gras = false, Taille taille = Taille::normale) const {
        Ligne& l = lignes.emplace_back();
        l.texte.swap(texte);
        l.gras = gras;
        l.taille = taille;
    }

    void operator()(const CodeQr& e) const { lignes.emplace_back().qr = e.texte; }

    // A count of zero or below adds no line.
    void operator()(const Vide& e) const {
        for (int i = 0; i < e.n; ++i)
            lignes.emplace_back();
    }

    void operator()(const Trait&) const {
        // A negative width gives an empty rule rather than a negative size.
        std::u16string trait(static_cast<std::size_t>(std::max(colonnes, 0)), u'-');
        ligne(trait);
    }

    void operator()(const LigneTexte& e) const {
        const int w = largeurDe(e.taille, colonnes);
        const int retrait = std::max(e.retrait, 0);
        // The wrap width excludes the indent. For w=48 and retrait 4, pieces hold 44 units and
        // each gets 4 leading spaces. An indent of w or more leaves a width below 1, so the text
        // comes back unwrapped.
        for (auto& morceau : couper(versUtf16(e.texte), w - retrait)) {
            std::u16string texte(static_cast<std::size_t>(retrait), u' ');
            texte += morceau;
            // Only the left side is padded, by half the free space: a 20-unit line at w=48 gets 14
            // spaces.
            if (e.centre && longueur(texte) < w) {
                texte.insert(0, static_cast<std::size_t>((w - longueur(texte)) / 2), u' ');
            }
            ligne(texte, e.gras, e.taille);
        }
    }

    void operator()(const LigneDouble& e) const {
        const int w = largeurDe(e.taille, colonnes);
        // The value is cleaned before it is measured, because its length places it. The label is
        // cleaned later by couper.
        const std::u16string droite = propre(versUtf16(e.droite));
        const int l = longueur(droite);
        const std::u16string gauche = versUtf16(e.gauche);
        // An empty value, as in "PAYÉ", just wraps the label at full width.
        if (l == 0) {
            for (auto& morceau : couper(gauche, w))
                ligne(morceau, e.gras, e.taille);
            return;
        }
        const int d = w - l;
        // With at least 9 columns beside the value, the label wraps to d-1 so its last piece can
        // share a line with a one-space gap. Otherwise it wraps at full width. Example: w=48, "10
        // 000 F" (l=8) gives d=40, so the wrap is at 39.
        auto morceaux = couper(gauche, d >= 9 ? d - 1 : w);
        for (std::size_t i = 0; i + 1 < morceaux.size(); ++i) {
            ligne(morceaux[i], e.gras, e.taille);
        }
        // Relies on couper giving at least one line per paragraph.
        std::u16string derniere = std::move(morceaux.back());
        const int k = longueur(derniere);
        // d-k spaces make the value end exactly at column w: k=20 gets 20 spaces, then 8 units,
        // for 48.
        if (k + 1 + l <= w) {
            derniere.append(static_cast<std::size_t>(d - k), u' ');
            derniere += droite;
            ligne(derniere, e.gras, e.taille);
        } else {
            ligne(derniere, e.gras, e.taille);
            // The value goes alone, right-aligned, on the next line. A value wider than the line
            // gets no padding and is not wrapped.
            std::u16string seule(static_cast<std::size_t>(std::max(d, 0)), u' ');
            seule += droite;
            ligne(seule, e.gras, e.taille);
        }
    }
};

std::uint8_t tailleEscPos(Taille taille) {
    switch (taille) {
    case Taille::haute:
        return 1;
    case Taille::grande:
        return 17;
    case Taille::normale:
        break;
    }
    return 0;
}

// The payload is raw UTF-8, not passed through encoder, and is cut to qrMaximum bytes. Its length
// field is k+3 written low byte first: k=300 gives 47, then 1.
void ajouterQr(Octets& sortie, std::string_view texte) {
    const std::size_t k = std::min(texte.size(), qrMaximum);
    ajouter(sortie, {27, 97, 1});
    ajouter(sortie, {29, 40, 107, 4, 0, 49, 65, 50, 0});
    ajouter(sortie, {29, 40, 107, 3, 0, 49, 67, 6});
    ajouter(sortie, {29, 40, 107, 3, 0, 49, 69, 49});
    ajouter(sortie, {29, 40, 107, static_cast<std::uint8_t>((k + 3) % 256),
                     static_cast<std::uint8_t>((k + 3) / 256), 49, 80, 48});
    sortie.insert(sortie.end(), texte.begin(), texte.begin() + static_cast<std::ptrdiff_t>(k));
    ajouter(sortie, {29, 40, 107, 3, 0, 49, 81, 48});
    ajouter(sortie, {27, 97, 0});
}

} // namespace

// Layout happens fully before encoding. The reserve is an estimate: 16 bytes plus the width and 10
// per line.
Octets Ticket::enOctets(int colonnes, bool sansAccents) const {
    std::vector<Ligne> lignes;
    const Mise mise{colonnes, lignes};
    for (const auto& element : elements)
        std::visit(mise, element);

    Octets sortie;
    sortie.reserve(16 + lignes.size() * (static_cast<std::size_t>(std::max(colonnes, 0)) + 10));
    ajouter(sortie, {27, 64, 28, 46, 27, 116, 2});
    for (const auto& ligne : lignes) {
        if (ligne.qr) {
            ajouterQr(sortie, *ligne.qr);
            continue;
        }
        // Each text line repeats its full prefix, so one line's bold or size never carries into
        // the next, even after a QR block.
        ajouter(sortie, {27, 97, 0, 27, 69, static_cast<std::uint8_t>(ligne.gras ? 1 : 0), 29, 33,
                         tailleEscPos(ligne.taille)});
        encoder(ligne.texte, sansAccents, sortie);
        sortie.push_back(10);
    }
    // The trailer repeats the size and bold commands of the prefix with 0 before its remaining
    // bytes.
    ajouter(sortie, {29, 33, 0, 27, 69, 0, 27, 100, 3, 29, 86, 66, 0});
    return sortie;
}

Octets octetsQr(std::string_view texte) {
    Octets sortie;
    ajouterQr(sortie, texte);
    return sortie;
}

// Built once and shared by reference across calls.
const Octets& octetsTiroir() {
    static const Octets octets{27, 112, 0, 25, 250};
    return octets;
}

} // namespace impression
