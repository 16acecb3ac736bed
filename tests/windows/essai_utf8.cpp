// Prints, one line each, the UTF-8 bytes (hexadecimal, "-" when empty) that the host's
// conversion gives for texts a command line cannot carry under Wine: nothing, a lone surrogate,
// a text longer than 32,767 units (its length instead of its bytes), and "é".
#include "host/windows/arguments.h"

#include <cstdio>
#include <string>

namespace {
void afficher(const std::string& s) {
    if (s.empty()) std::printf("-");
    for (unsigned char c : s)
        std::printf("%02x", c);
    std::printf("\n");
}
} // namespace

int main() {
    afficher(Utf16ToUtf8(nullptr));
    const wchar_t seul[] = {L'a', wchar_t(0xD800), L'b', 0};
    afficher(Utf16ToUtf8(seul));
    std::printf("%zu\n", Utf16ToUtf8(std::wstring(40000, L'a').c_str()).size());
    afficher(Utf16ToUtf8(L"\u00e9"));
    return 0;
}
