/*
 * Converts the process's command line to UTF-8 strings: CommandLineArgumentsUtf8 splits it with
 * the system's rules, drops the program name and converts each argument through Utf16ToUtf8, which
 * first measures the output and then fills it.
 */
#include "host/windows/arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

std::string Utf16ToUtf8(const wchar_t* text) {
    if (!text) return {};
    const int units = static_cast<int>(wcsnlen(text, 32767));
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    // Zero means the input was empty or not valid UTF-16 under WC_ERR_INVALID_CHARS, and both give
    // an empty string.
    if (size == 0) return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), size, nullptr,
                            nullptr) == 0)
        return {};
    return utf8;
}

std::vector<std::string> CommandLineArgumentsUtf8() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return {};
    std::vector<std::string> utf8;
    for (int i = 1; i < count; ++i)
        utf8.push_back(Utf16ToUtf8(arguments[i]));
    LocalFree(arguments);
    return utf8;
}
