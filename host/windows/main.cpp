// The program brasto: gives the process a console when useful, starts COM, opens the main window
// over the engine (the folder "data" beside the program) and runs the message loop until the
// window is closed. Exit code 0 then; 1 when the window or the engine cannot be created.
#include "host/commun/demarrage.h"
#include "host/windows/arguments.h"
#include "host/windows/engine_window.h"
#include "moteur/integration/embarquement.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <objbase.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// A console of the process's own, with the standard streams pointed at it.
void AttachDebugConsole() {
    if (!AllocConsole()) return;
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    moteur_resynchroniser_sorties();
}

// The folder of the program, in UTF-8 (the folder "data" is beside the program, wherever the
// program was started from).
std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return ".";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::wstring::size_type slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ".";
    path.resize(slash);
    const std::string folder = Utf16ToUtf8(path.c_str());
    return folder.empty() ? "." : folder;
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) AttachDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project = EngineProject::FromDataFolder(ProgramFolder() + "\\data");
    project.arguments = CommandLineArgumentsUtf8();

    int exit_code = 0;
    {
        EngineWindow window(project);
        const hote::Rectangle& r = hote::fenetrePrincipale;
        if (!window.Create(L"Brasto", {r.x, r.y}, {r.largeur, r.hauteur})) {
            exit_code = 1;
        } else {
            window.SetQuitOnClose(true);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            CoUninitialize();
        }
    }
    return exit_code;
}
