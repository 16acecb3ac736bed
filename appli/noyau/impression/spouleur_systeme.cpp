// The spooler's functions of this machine. Built for Windows only in earnest; elsewhere there is no
// spooler to reach.
#include "noyau/impression/spouleur.h"

#ifdef _WIN32

#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace impression::spouleur {

namespace {

// The table's types must have the size and layout of the Windows ones they stand for.
template <typename A, typename B> struct MemeForme : std::false_type {};
template <typename RA, typename... A, typename RB, typename... B>
struct MemeForme<RA (*)(A...), RB (*)(B...)>
    : std::bool_constant<sizeof(RA) == sizeof(RB) && sizeof...(A) == sizeof...(B) &&
                         ((sizeof(A) == sizeof(B)) && ...)> {};

static_assert(sizeof(WCHAR) == sizeof(char16_t));
static_assert(sizeof(DOC_INFO_1W) == sizeof(DocInfo1) &&
              offsetof(DOC_INFO_1W, pDatatype) == offsetof(DocInfo1, typeDonnees));
static_assert(sizeof(PRINTER_INFO_4W) == sizeof(PrinterInfo4) &&
              offsetof(PRINTER_INFO_4W, Attributes) == offsetof(PrinterInfo4, attributs));
static_assert(MemeForme<decltype(&::EnumPrintersW), decltype(Fonctions::enumPrinters)>::value);
static_assert(MemeForme<decltype(&::OpenPrinterW), decltype(Fonctions::openPrinter)>::value);
static_assert(MemeForme<decltype(&::StartDocPrinterW), decltype(Fonctions::startDocPrinter)>::value);
static_assert(MemeForme<decltype(&::StartPagePrinter), decltype(Fonctions::startPagePrinter)>::value);
static_assert(MemeForme<decltype(&::WritePrinter), decltype(Fonctions::writePrinter)>::value);
static_assert(MemeForme<decltype(&::EndPagePrinter), decltype(Fonctions::endPagePrinter)>::value);
static_assert(MemeForme<decltype(&::EndDocPrinter), decltype(Fonctions::endDocPrinter)>::value);
static_assert(MemeForme<decltype(&::ClosePrinter), decltype(Fonctions::closePrinter)>::value);

template <typename T> void prendre(HMODULE module, const char* nom, T& fonction) {
    const FARPROC adresse = GetProcAddress(module, nom);
    if (!adresse) throw std::runtime_error(std::string("winspool.drv : fonction absente : ") + nom);
    fonction = reinterpret_cast<T>(reinterpret_cast<void*>(adresse));
}

Fonctions charger() {
    const HMODULE module = LoadLibraryW(L"winspool.drv");
    if (!module) throw std::runtime_error("winspool.drv n’a pas pu être chargée");
    Fonctions f{};
    prendre(module, "EnumPrintersW", f.enumPrinters);
    prendre(module, "OpenPrinterW", f.openPrinter);
    prendre(module, "StartDocPrinterW", f.startDocPrinter);
    prendre(module, "StartPagePrinter", f.startPagePrinter);
    prendre(module, "WritePrinter", f.writePrinter);
    prendre(module, "EndPagePrinter", f.endPagePrinter);
    prendre(module, "EndDocPrinter", f.endDocPrinter);
    prendre(module, "ClosePrinter", f.closePrinter);
    return f;
}

} // namespace

const Fonctions* fonctionsSysteme() {
    // Loaded once, on the first worker that needs it; a failed load is tried again next time.
    static const Fonctions fonctions = charger();
    return &fonctions;
}

} // namespace impression::spouleur

#else

namespace impression::spouleur {

const Fonctions* fonctionsSysteme() {
    return nullptr;
}

} // namespace impression::spouleur

#endif
