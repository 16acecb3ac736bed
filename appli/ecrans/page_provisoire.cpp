/*
 * Builds the staff header page with the given title over the comes-soon line.
 */
#include "ecrans/page_provisoire.h"

#include "ui/page_titre.h"

moteur::PtrElement pageProvisoire(std::string titre) {
    return pageTitre(std::move(titre), texteBientot);
}
