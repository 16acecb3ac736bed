// What both programs started by the cold-start benchmark say once their first frame is painted:
// "image <shared libraries mapped>" on their output; then they end at once (the application, when
// asked, goes on to its first useful screen and says "utile" there).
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

// "image <libraries>" said; `finir`: the process ends there.
inline void annoncerImage(bool finir = true) {
    std::printf("image %d\n", bibliotheques());
    std::fflush(stdout);
    if (finir) std::_Exit(0); // the measure ends at the first frame; nothing to release for it
}

} // namespace banc
