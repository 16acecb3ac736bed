// Test stand-in of the system's dwmapi.dll: records the window attributes the host sets in
// "journal.txt" beside it (loaded in place of the system's by WINEDLLOVERRIDES=dwmapi=n).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
HMODULE g_module = nullptr;
}

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD raison, LPVOID) {
    if (raison == DLL_PROCESS_ATTACH) g_module = module;
    return TRUE;
}

__declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND, DWORD attribut, LPCVOID valeur, DWORD taille) {
    wchar_t chemin[MAX_PATH];
    const DWORD n = GetModuleFileNameW(g_module, chemin, MAX_PATH);
    std::wstring fichier(chemin, n);
    fichier = fichier.substr(0, fichier.find_last_of(L'\\') + 1) + L"journal.txt";
    if (FILE* f = _wfopen(fichier.c_str(), L"ab")) {
        const long v = valeur && taille == 4 ? *static_cast<const LONG*>(valeur) : -1;
        std::fprintf(f, "dwm attribut=%lu valeur=%ld taille=%lu\n", attribut, v, taille);
        std::fclose(f);
    }
    return S_OK;
}

} // extern "C"
