// Routes a view's pointer events: hit test at pointer-down, the recognisers of the listeners hit then
// follow that pointer; the arena decides between them. Wheel events go to the deepest listener that
// takes them.
#pragma once

#include "moteur/gestes/arene.h"
#include "moteur/gestes/evenement.h"

#include <unordered_map>
#include <vector>

namespace moteur {

class RenduBoite;
class Reconnaisseur;

class GestionnaireGestes {
public:
    void traiter(const EvenementPointeur& e, RenduBoite& racine);
    Arene& arene() { return m_arene; }
    void suivre(int pointeur, Reconnaisseur* r);
    void oublier(Reconnaisseur* r);

private:
    Arene m_arene;
    std::unordered_map<int, std::vector<Reconnaisseur*>> m_routes;
};

} // namespace moteur
