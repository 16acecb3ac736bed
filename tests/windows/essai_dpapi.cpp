// Drives the Windows secure store from the command line, for the tests run under Wine:
//   essai_dpapi ecrire <dossier> <clé> <valeur> | lire <dossier> <clé> | effacer <dossier> <clé>
// `lire` prints the value; exit code 0, 3 when the key is absent, 2 with the error on stderr.
#include "moteur/plateforme/windows/stockage_dpapi.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {
std::string utf8(const wchar_t* texte) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, texte, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, texte, -1, s.data(), n, nullptr, nullptr);
    return s;
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 64;
    const std::wstring commande = argv[1];
    try {
        const moteur::StockageDpapi stockage(argv[2]);
        const std::string cle = utf8(argv[3]);
        if (commande == L"ecrire" && argc == 5) {
            stockage.ecrire(cle, utf8(argv[4]));
        } else if (commande == L"lire") {
            const auto valeur = stockage.lire(cle);
            if (!valeur) return 3;
            std::fwrite(valeur->data(), 1, valeur->size(), stdout);
        } else if (commande == L"effacer") {
            stockage.effacer(cle);
        } else {
            return 64;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
