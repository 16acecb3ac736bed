/*
 * Runs the engine inside a Win32 window. OnCreate, once the base window exists, builds a fresh
 * ViewController and drives the shared start sequence through Start, which fills the controller
 * with the engine and the view. The view becomes the window's child content, and the window is
 * shown only when the engine's next-frame callback calls ShowOnFirstFrame. While an engine exists,
 * MessageHandler offers each message to it before the base handling. The controller releases the
 * view before the engine, on OnDestroy or on destruction.
 */
#include "host/windows/engine_window.h"

#include "host/commun/demarrage.h"
#include "moteur/integration/embarquement.h"

EngineProject EngineProject::FromDataFolder(const std::string& data_folder) {
    const hote::CheminsProjet chemins = hote::cheminsProjet(data_folder, '\\');
    return {chemins.assets, chemins.donneesTexte, chemins.application, {}};
}

EngineWindow::ViewController::~ViewController() {
    moteur_vue_liberer(view);
    if (engine) moteur_liberer(engine);
}

// The start in the order both hosts share: engine, plug-ins, view, view as the child content,
// show on the next frame, redraw.
class EngineWindow::Start final : public hote::EtapesDemarrage {
public:
    Start(EngineWindow& window, ViewController& controller) : window_(window), controller_(controller) {}

    bool creerMoteur() override {
        const EngineProject& p = window_.project_;
        // The pointers borrow the strings held in project_, so they stay valid as long as the
        // window's project does.
        std::vector<const char*> argv;
        for (const std::string& a : p.arguments)
            argv.push_back(a.c_str());
        const moteur_projet projet{p.assets_directory.c_str(), p.icu_data_path.c_str(),
                                   p.application_library.c_str(), static_cast<int>(argv.size()), argv.data()};
        controller_.engine = moteur_creer(&projet);
        return controller_.engine != nullptr;
    }
    // Passes the plug-in's registrar to its registration function.
    void enregistrerPlugin(const char* nom) override {
        moteur_plugin_systeme_enregistrer(moteur_registraire_plugin(controller_.engine, nom));
    }
    // The client area in pixels; the engine sizes its view in device-independent units.
    bool creerVue() override {
        const RECT frame = window_.ClientArea();
        // The view size is the pixel size divided by the scale: a 1920 x 1200 client area at a
        // scale of 1.5 gives a view of 1280 x 800.
        const double scale = hote::echelle(
            moteur_dpi_moniteur(MonitorFromWindow(window_.GetHandle(), MONITOR_DEFAULTTONEAREST)));
        controller_.view =
            moteur_vue_creer(controller_.engine, static_cast<int>((frame.right - frame.left) / scale),
                             static_cast<int>((frame.bottom - frame.top) / scale));
        return controller_.view != nullptr;
    }
    void placerVue() override {
        window_.SetChildContent(reinterpret_cast<HWND>(moteur_vue_fenetre_native(controller_.view)));
    }
    void montrerApresImage() override {
        moteur_sur_image_suivante(controller_.engine, &EngineWindow::ShowOnFirstFrame, &window_);
    }
    void redessiner() override { moteur_vue_redessiner(controller_.view); }

private:
    EngineWindow& window_;
    ViewController& controller_;
};

EngineWindow::EngineWindow(const EngineProject& project) : project_(project) {}

// The base destructor cannot reach OnDestroy of this class any more: the view goes here.
EngineWindow::~EngineWindow() {
    view_controller_.reset();
}

bool EngineWindow::OnCreate() {
    if (!Win32Window::OnCreate()) return false;
    // Create may run again on the same object, so any previous engine and view are released before
    // new ones are made.
    view_controller_.reset();
    view_controller_ = std::make_unique<ViewController>();
    Start start(*this, *view_controller_);
    return hote::demarrer(start);
}

void EngineWindow::OnDestroy() {
    view_controller_.reset();
}

void EngineWindow::ShowOnFirstFrame(void* window) {
    static_cast<EngineWindow*>(window)->Show();
}

LRESULT EngineWindow::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    // Before OnCreate has built the engine, and after OnDestroy has released it, messages go
    // straight to the base handling.
    if (view_controller_ && view_controller_->engine) {
        intptr_t result = 0;
        if (moteur_traiter_message(view_controller_->engine, window, message, wparam, lparam, &result))
            return result;
    }
    // The engine is told to reload the system fonts only when it did not consume WM_FONTCHANGE
    // itself, and the base handler still runs afterwards.
    if (message == WM_FONTCHANGE && view_controller_ && view_controller_->engine)
        moteur_recharger_polices_systeme(view_controller_->engine);
    return Win32Window::MessageHandler(window, message, wparam, lparam);
}
