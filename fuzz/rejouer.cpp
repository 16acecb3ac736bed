// Replays a fuzz target's corpus without the fuzzing engine: every file of the folders (or the files)
// given is run once through the target's entry point, in name order. A crash, a sanitizer report or
// a broken invariant stops the program with the file named just above it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> fichiers;
    for (int i = 1; i < argc; ++i) {
        const fs::path chemin(argv[i]);
        if (fs::is_directory(chemin)) {
            for (const auto& entree : fs::directory_iterator(chemin))
                if (entree.is_regular_file()) fichiers.push_back(entree.path());
        } else {
            fichiers.push_back(chemin);
        }
    }
    std::sort(fichiers.begin(), fichiers.end());
    if (fichiers.empty()) {
        std::fprintf(stderr, "Aucune entrée à rejouer.\n");
        return 1;
    }
    for (const auto& fichier : fichiers) {
        std::ifstream flux(fichier, std::ios::binary);
        if (!flux) {
            std::fprintf(stderr, "Entrée illisible : %s\n", fichier.c_str());
            return 1;
        }
        const std::vector<char> octets((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s\n", fichier.c_str());
        std::fflush(stderr);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
    }
    std::printf("%zu entrées rejouées\n", fichiers.size());
    return 0;
}
