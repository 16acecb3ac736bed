#include "moteur/plateforme/image_entiere.h"

#include <cstdint>
#include <cstdlib>

namespace moteur {
namespace {

using Octets = QByteArrayView;

std::uint8_t octetA(Octets o, qsizetype i) {
    return static_cast<std::uint8_t>(o[i]);
}

std::uint32_t petitBoutiste(Octets o, qsizetype i, int largeur) {
    std::uint32_t v = 0;
    for (int k = largeur - 1; k >= 0; --k)
        v = (v << 8) | octetA(o, i + k);
    return v;
}

// A JPEG: segments with their lengths, then after each scan header the entropy-coded data, up to the
// end marker (EOI). libjpeg meets a cut file's end as if EOI were there, with only a warning.
bool jpegJusquASaFin(Octets o) {
    const qsizetype n = o.size();
    if (n < 4 || octetA(o, 0) != 0xFF || octetA(o, 1) != 0xD8) return false;
    qsizetype i = 2;
    while (true) {
        // Bytes outside any segment are skipped, as the decoder does; FF fill bytes precede a marker.
        while (i < n && octetA(o, i) != 0xFF)
            ++i;
        while (i < n && octetA(o, i) == 0xFF)
            ++i;
        if (i >= n) return false;
        const std::uint8_t marqueur = octetA(o, i++);
        if (marqueur == 0xD9) return true;
        if (marqueur == 0x01 || marqueur == 0xD8 || (marqueur >= 0xD0 && marqueur <= 0xD7)) continue;
        if (i + 2 > n) return false;
        const qsizetype longueur = (qsizetype(octetA(o, i)) << 8) | octetA(o, i + 1);
        if (longueur < 2 || i + longueur > n) return false;
        i += longueur;
        if (marqueur != 0xDA) continue;
        // Entropy-coded data: FF 00 is a stuffed byte and FF D0–D7 a restart; any other marker ends it.
        while (true) {
            while (i < n && octetA(o, i) != 0xFF)
                ++i;
            if (i + 1 >= n) return false;
            const std::uint8_t suivant = octetA(o, i + 1);
            if (suivant == 0x00 || (suivant >= 0xD0 && suivant <= 0xD7)) {
                i += 2;
                continue;
            }
            break; // a marker (FF FF: fill bytes before it)
        }
    }
}

// A GIF: its blocks up to the trailer. A file that ends right after a whole frame's data is whole too
// (some writers leave the trailer out); one that ends inside a block is cut.
bool gifJusquASaFin(Octets o) {
    const qsizetype n = o.size();
    if (n < 13) return false;
    qsizetype i = 13;
    const auto table = [](std::uint8_t drapeaux) -> qsizetype {
        return (drapeaux & 0x80) ? 3 * (qsizetype(2) << (drapeaux & 0x07)) : 0;
    };
    i += table(octetA(o, 10));
    // Sub-blocks, each led by its length, up to the empty one.
    const auto sousBlocs = [&](qsizetype& j) {
        while (j < n) {
            const std::uint8_t taille = octetA(o, j++);
            if (taille == 0) return true;
            j += taille;
        }
        return false;
    };
    bool image = false;
    while (true) {
        if (i >= n) return image && i == n;
        const std::uint8_t bloc = octetA(o, i++);
        if (bloc == 0x3B) return true;
        if (bloc == 0x21) {
            if (++i > n || !sousBlocs(i)) return false;
        } else if (bloc == 0x2C) {
            if (i + 9 > n) return false;
            i += 9;
            i += table(octetA(o, i - 1)) + 1; // local colours, then the LZW code size
            if (i > n || !sousBlocs(i)) return false;
            image = true;
        } else {
            return false;
        }
    }
}

// A BMP: uncompressed rows (each padded to 4 bytes) from the pixel offset; other encodings are left to
// the decoder.
bool bmpJusquASaFin(Octets o) {
    if (o.size() < 26) return false;
    const std::uint32_t debut = petitBoutiste(o, 10, 4);
    const std::uint32_t tailleEntete = petitBoutiste(o, 14, 4);
    qint64 largeur = 0, hauteur = 0, bits = 0;
    if (tailleEntete == 12) {
        largeur = petitBoutiste(o, 18, 2), hauteur = petitBoutiste(o, 20, 2), bits = petitBoutiste(o, 24, 2);
    } else if (tailleEntete >= 40) {
        if (o.size() < 34) return false;
        const std::uint32_t compression = petitBoutiste(o, 30, 4);
        if (compression != 0 && compression != 3 && compression != 6) return true; // RLE, JPEG, PNG
        largeur = static_cast<std::int32_t>(petitBoutiste(o, 18, 4));
        hauteur = std::abs(qint64(static_cast<std::int32_t>(petitBoutiste(o, 22, 4))));
        bits = petitBoutiste(o, 28, 2);
    } else {
        return true;
    }
    if (largeur <= 0 || bits <= 0 || bits > 32) return true; // the decoder refuses it
    const qint64 ligne = (largeur * bits + 31) / 32 * 4;
    if (hauteur != 0 && ligne > qint64(o.size()) / hauteur) return false;
    return qint64(o.size()) >= qint64(debut) + ligne * hauteur;
}

} // namespace

bool imageEntiere(QByteArrayView octets, QByteArrayView format) {
    if (format == "jpeg") return jpegJusquASaFin(octets);
    if (format == "gif") return gifJusquASaFin(octets);
    if (format == "bmp") return bmpJusquASaFin(octets);
    return true;
}

} // namespace moteur
