// The gesture arena: every recogniser that wants a pointer's gesture joins; one wins, the others are
// rejected (a tap is cancelled when a scroll wins). Resolved when a member claims it, when only one
// is left once the arena is closed, or at pointer-up in favour of the first member.
#pragma once

#include <unordered_map>
#include <vector>

namespace moteur {

class MembreArene {
public:
    virtual ~MembreArene() = default;
    virtual void accepterGeste(int pointeur) = 0;
    virtual void rejeterGeste(int pointeur) = 0;
};

class Arene {
public:
    void ajouter(int pointeur, MembreArene* m);
    void fermer(int pointeur);
    void balayer(int pointeur);
    void resoudre(int pointeur, MembreArene* m, bool accepte);
    // A member going away leaves every arena it is in.
    void retirer(MembreArene* m);

private:
    struct Entree {
        std::vector<MembreArene*> membres;
        bool ouverte = true;
        MembreArene* gagnantAnticipe = nullptr;
    };
    void gagner(int pointeur, MembreArene* m);
    std::unordered_map<int, Entree> m_entrees;
};

} // namespace moteur
