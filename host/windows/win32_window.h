// A reusable Win32 top-level window: registers its window class once, creates itself at the size
// asked for scaled to the monitor's DPI, gives its title bar the system's light or dark setting
// and dispatches window messages to virtual operations.
#pragma once

#include <windows.h>

#include <string>

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at `origin` and `size` in device-independent units; false when
    // the system refuses the window or OnCreate fails. A window this object had is destroyed first.
    bool Create(const std::wstring& title, const Point& origin, const Size& size);
    // Shows the window; true when it was visible before.
    bool Show();
    // OnDestroy, then the window (when it exists); the class goes when no window object is left.
    void Destroy();
    // Makes `content` the child filling the client area, with the keyboard focus.
    void SetChildContent(HWND content);
    // When set, the destruction of the window ends the message loop.
    void SetQuitOnClose(bool quit_on_close);
    HWND GetHandle() const { return window_handle_; }
    RECT ClientArea() const;

    // The title bar follows the system's setting for applications: dark exactly when it says
    // dark, left alone when the setting cannot be read.
    static void ApplySystemTheme(HWND window);

protected:
    virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static const wchar_t* WindowClass();
    static void UnregisterWindowClass();

    bool quit_on_close_ = false;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
};
