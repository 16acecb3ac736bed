// What both programs started by the cold-start benchmark say once their first frame is painted:
// "image <shared libraries mapped>" on their output; then they end at once.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

namespace banc {

// The shared libraries mapped into this process.
inline int bibliotheques() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> noms;
    for (std::string ligne; std::getline(maps, ligne);) {
        const auto i = ligne.find('/');
        if (i != std::string::npos && ligne.find(".so") != std::string::npos) noms.insert(ligne.substr(i));
    }
    return int(noms.size());
}

[[noreturn]] inline void annoncerImage() {
    std::printf("image %d\n", bibliotheques());
    std::fflush(stdout);
    std::_Exit(0); // the measure ends at the first frame; nothing to release for it
}

} // namespace banc
