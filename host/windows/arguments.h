// The program's command-line arguments as UTF-8 texts.
#pragma once

#include <string>
#include <vector>

// The UTF-8 form of at most the first 32,767 units of `text`; empty for nothing or for text that
// is not valid UTF-16.
std::string Utf16ToUtf8(const wchar_t* text);

// The arguments after the program's name, split by the system's rules; empty when the split fails.
std::vector<std::string> CommandLineArgumentsUtf8();
