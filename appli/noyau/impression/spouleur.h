// Raw print jobs and the printer listing of the Windows print spooler, written against a table of
// the spooler's functions so that the calls, their order and their clean-up do not depend on the
// platform. Plain C++: this file also builds for Windows without anything else of the application.
#pragma once

#include "noyau/impression/texte_ticket.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace impression::spouleur {

// The Windows DOC_INFO_1W and PRINTER_INFO_4W structures, UTF-16 texts.
struct DocInfo1 {
    char16_t* nomDocument;
    char16_t* fichierSortie;
    char16_t* typeDonnees;
};
struct PrinterInfo4 {
    char16_t* nomImprimante;
    char16_t* nomServeur;
    std::uint32_t attributs;
};
static_assert(sizeof(void*) != 8 || sizeof(PrinterInfo4) == 24,
              "PRINTER_INFO_4 is 24 bytes on 64-bit Windows");

// The spooler's functions (winspool.drv), with their Windows signatures: BOOL is int, DWORD is a
// 32-bit unsigned integer, a handle is a pointer.
struct Fonctions {
    using Poignee = void*;
    int (*enumPrinters)(std::uint32_t drapeaux, char16_t* nom, std::uint32_t niveau, std::uint8_t* tampon,
                        std::uint32_t taille, std::uint32_t* requis, std::uint32_t* nombre);
    int (*openPrinter)(char16_t* nom, Poignee* poignee, void* defauts);
    std::uint32_t (*startDocPrinter)(Poignee poignee, std::uint32_t niveau, std::uint8_t* document);
    int (*startPagePrinter)(Poignee poignee);
    int (*writePrinter)(Poignee poignee, void* octets, std::uint32_t taille, std::uint32_t* ecrits);
    int (*endPagePrinter)(Poignee poignee);
    int (*endDocPrinter)(Poignee poignee);
    int (*closePrinter)(Poignee poignee);
};

enum class Issue { imprime, introuvable, refus };

// One raw job ("Brasto", data type "RAW") of all the bytes on the printer of that name. Every
// handle opened is closed and every document or page started is ended, also when a call throws
// (the exception then goes on).
Issue imprimerBrut(const Fonctions& f, std::string_view nom, const std::vector<std::uint8_t>& octets);

// The names of the local printers and printer connections, in the spooler's order.
std::vector<std::string> imprimantesInstallees(const Fonctions& f);

// The spooler of this machine, its functions looked up by name in winspool.drv. Nothing on a
// system without the Windows print spooler; throws std::runtime_error when the library or one of
// its functions cannot be loaded.
const Fonctions* fonctionsSysteme();

} // namespace impression::spouleur
