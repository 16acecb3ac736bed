/*
 * Wraps a Win32 top-level window around a C++ object. Create registers the shared window class on
 * first use, scales the requested rectangle to the target monitor's DPI and passes this to
 * CreateWindowExW; WindowProc stores it at WM_NCCREATE so later messages reach the virtual
 * MessageHandler. A global count of live objects decides when Destroy unregisters the class. The
 * title bar follows the user's light or dark app setting, and a child set through SetChildContent
 * is kept filling the client area and focused.
 */
#include "host/windows/win32_window.h"

#include "host/commun/demarrage.h"
#include "host/windows/resources.h"
#include "moteur/integration/embarquement.h"

#include <dwmapi.h>

#include <optional>

namespace {

constexpr const wchar_t* kClassName = L"BRASTO_WIN32_WINDOW";
constexpr const wchar_t* kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kLightThemeValue = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE, missing from older SDK headers.
constexpr DWORD kDarkModeAttribute = 20;

// Counts Win32Window objects rather than open windows: the constructor and destructor change it,
// and Destroy unregisters the class only when it is zero.
int g_live_windows = 0;
bool g_class_registered = false;

// Lets the system scale the non-client area of the window where it can (not on every Windows).
void ScaleNonClientArea(HWND window) {
    // Looked up at run time so that the program still starts on systems whose User32 lacks
    // EnableNonClientDpiScaling.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) return;
    using Fonction = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<Fonction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window() {
    ++g_live_windows;
}

Win32Window::~Win32Window() {
    // Decremented before Destroy, so destroying the last object unregisters the class.
    --g_live_windows;
    Destroy();
}

const wchar_t* Win32Window::WindowClass() {
    if (!g_class_registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
        g_class_registered = true;
    }
    return kClassName;
}

void Win32Window::UnregisterWindowClass() {
    UnregisterClassW(kClassName, nullptr);
    g_class_registered = false;
}

bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size) {
    Destroy();
    const wchar_t* window_class = WindowClass();

    const POINT target{origin.x, origin.y};
    // The monitor under the requested origin supplies the DPI, so the device-independent rectangle
    // is converted for the screen where the window will appear.
    const unsigned dpi = moteur_dpi_moniteur(MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST));
    const hote::Rectangle r = hote::aLEchelle({origin.x, origin.y, size.width, size.height}, dpi);

    // Passing this as the creation parameter lets WindowProc bind the object to the handle during
    // WM_NCCREATE, before CreateWindowExW returns; without WS_VISIBLE, the window stays hidden
    // until Show.
    HWND window = CreateWindowExW(0, window_class, title.c_str(), WS_OVERLAPPEDWINDOW, r.x, r.y, r.largeur,
                                  r.hauteur, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    ApplySystemTheme(window);
    return OnCreate();
}

bool Win32Window::Show() {
    return ShowWindow(window_handle_, SW_SHOWNORMAL) != 0;
}

void Win32Window::Destroy() {
    // Runs on every call, including when there is no window, so a subclass's OnDestroy must
    // tolerate being called repeatedly.
    OnDestroy();
    if (window_handle_) {
        DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    if (g_live_windows == 0) UnregisterWindowClass();
}

void Win32Window::SetChildContent(HWND content) {
    child_content_ = content;
    SetParent(content, window_handle_);
    const RECT frame = ClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(child_content_);
}

void Win32Window::SetQuitOnClose(bool quit_on_close) {
    quit_on_close_ = quit_on_close;
}

RECT Win32Window::ClientArea() const {
    RECT frame{};
    GetClientRect(window_handle_, &frame);
    return frame;
}

void Win32Window::ApplySystemTheme(HWND window) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    const std::optional<bool> dark = hote::barreDeTitreSombre(
        status == ERROR_SUCCESS ? std::optional<std::uint32_t>(value) : std::nullopt);
    // A missing or unreadable setting leaves the title bar as the system draws it.
    if (!dark) return;
    const BOOL use_dark = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kDarkModeAttribute, &use_dark, sizeof(use_dark));
}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        // Messages that arrive before WM_NCCREATE find no pointer and go to DefWindowProcW below.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        ScaleNonClientArea(window);
        self->window_handle_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->MessageHandler(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // The object may be gone before the last messages of the window (WM_NCDESTROY).
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window_handle_ = nullptr;
        // window_handle_ is cleared first, so Destroy does not call DestroyWindow on a window that
        // is already being destroyed; it still runs OnDestroy.
        Destroy();
        if (quit_on_close_) PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // lparam holds the rectangle the system suggests in pixels for the new DPI, and adopting
        // it keeps the window's apparent size across monitors.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (child_content_) {
            const RECT frame = ClientArea();
            MoveWindow(child_content_, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        // Reactivating the window gives the keyboard focus back to the child content.
        if (child_content_) SetFocus(child_content_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnCreate() {
    return true;
}

void Win32Window::OnDestroy() {}
