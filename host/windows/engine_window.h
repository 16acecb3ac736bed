// The main window: fills its client area with the engine's view, registers the native plug-ins,
// lets the engine see every top-level message first, and shows itself once the engine has drawn
// its first frame.
#pragma once

#include "host/windows/win32_window.h"

#include <memory>
#include <string>
#include <vector>

struct moteur_moteur;
struct moteur_vue;

// What the engine starts from: its assets, its text data file, the application library (UTF-8
// paths) and the arguments of the application's entry point (UTF-8).
struct EngineProject {
    std::string assets_directory;
    std::string icu_data_path;
    std::string application_library;
    std::vector<std::string> arguments;

    // The project of the folder `data_folder` (UTF-8, without a trailing backslash).
    static EngineProject FromDataFolder(const std::string& data_folder);
};

class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const EngineProject& project);
    ~EngineWindow() override;

protected:
    LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    // The engine and its view, released together (the view first).
    struct ViewController {
        moteur_moteur* engine = nullptr;
        moteur_vue* view = nullptr;
        ~ViewController();
    };
    class Start;

    static void ShowOnFirstFrame(void* window);

    EngineProject project_;
    std::unique_ptr<ViewController> view_controller_;
};
