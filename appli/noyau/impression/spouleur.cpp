/*
 * Drives one raw print job and the printer listing through the function table. imprimerBrut opens
 * the printer, then a document, then a page. Booleans record what is open, so both the normal path
 * and the exception path end exactly those in reverse order. imprimantesInstallees uses the
 * spooler's two-call pattern: first ask the needed size, then fill a buffer of that size.
 */
#include "noyau/impression/spouleur.h"

#include <cstring>
#include <limits>

namespace impression::spouleur {

namespace {

// Local printers and printer connections.
constexpr std::uint32_t enumLocalEtConnexions = 0x2 | 0x4;

// A clean-up call that must not hide the exception being handled.
template <typename Fonction> void sansEchec(Fonction fonction, Fonctions::Poignee poignee) noexcept {
    try {
        fonction(poignee);
    } catch (...) {
    }
}

} // namespace

Issue imprimerBrut(const Fonctions& f, std::string_view nom, const std::vector<std::uint8_t>& octets) {
    std::u16string nomImprimante = versUtf16(nom);
    Fonctions::Poignee poignee = nullptr;
    // A failed open leaves nothing to close and means no printer of that name.
    if (!f.openPrinter(nomImprimante.data(), &poignee, nullptr)) return Issue::introuvable;

    bool imprimanteOuverte = true;
    bool documentOuvert = false;
    bool pageOuverte = false;
    const auto fermer = [&] {
        imprimanteOuverte = false;
        f.closePrinter(poignee);
    };
    try {
        std::u16string nomDocument = u"Brasto";
        std::u16string typeDonnees = u"RAW";
        DocInfo1 document{nomDocument.data(), nullptr, typeDonnees.data()};
        // StartDocPrinter returns a job number, with 0 meaning failure; only the printer is open
        // at this point.
        if (f.startDocPrinter(poignee, 1, reinterpret_cast<std::uint8_t*>(&document)) == 0) {
            fermer();
            return Issue::refus;
        }
        documentOuvert = true;
        if (!f.startPagePrinter(poignee)) {
            documentOuvert = false;
            f.endDocPrinter(poignee);
            fermer();
            return Issue::refus;
        }
        pageOuverte = true;

        bool bon = false;
        // A job larger than a DWORD can describe is never written; bon stays false and the job
        // ends as refus.
        if (octets.size() <= std::numeric_limits<std::uint32_t>::max()) {
            // The copy gives a mutable buffer, because writePrinter takes a non-const void*.
            std::vector<std::uint8_t> tampon(octets);
            const auto taille = static_cast<std::uint32_t>(tampon.size());
            std::uint32_t ecrits = 0;
            // A short write counts as a failure.
            bon = f.writePrinter(poignee, tampon.data(), taille, &ecrits) && ecrits == taille;
        }
        pageOuverte = false;
        f.endPagePrinter(poignee);
        documentOuvert = false;
        f.endDocPrinter(poignee);
        fermer();
        return bon ? Issue::imprime : Issue::refus;
    } catch (...) {
        if (pageOuverte) sansEchec(f.endPagePrinter, poignee);
        if (documentOuvert) sansEchec(f.endDocPrinter, poignee);
        if (imprimanteOuverte) sansEchec(f.closePrinter, poignee);
        throw;
    }
}

std::vector<std::string> imprimantesInstallees(const Fonctions& f) {
    std::uint32_t requis = 0;
    std::uint32_t nombre = 0;
    f.enumPrinters(enumLocalEtConnexions, nullptr, 4, nullptr, 0, &requis, &nombre);
    // The first call passes no buffer only to learn `requis`; 0 means there are no printers to
    // list.
    if (requis == 0) return {};
    std::vector<std::uint8_t> tampon(requis);
    if (!f.enumPrinters(enumLocalEtConnexions, nullptr, 4, tampon.data(), requis, &requis, &nombre))
        return {};

    std::vector<std::string> noms;
    // Never reads more entries than the buffer holds, whatever count was returned.
    const std::size_t entrees = std::min<std::size_t>(nombre, tampon.size() / sizeof(PrinterInfo4));
    noms.reserve(entrees);
    for (std::size_t i = 0; i < entrees; ++i) {
        PrinterInfo4 entree;
        // The entry is copied out instead of being read through a cast pointer. Its name pointers
        // point into tampon, which must outlive the conversion below.
        std::memcpy(&entree, tampon.data() + i * sizeof(PrinterInfo4), sizeof entree);
        noms.push_back(entree.nomImprimante ? versUtf8(std::u16string_view(entree.nomImprimante))
                                            : std::string());
    }
    return noms;
}

} // namespace impression::spouleur
