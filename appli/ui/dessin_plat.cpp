/*
 * Holds the pictogram table and turns one of its entries into an SVG document. pictogramme finds
 * an entry by key and falls back to the first one. documentPictogramme wraps the entry's drawing
 * in a 48 × 48 document whose group sets the shared stroke. DessinPlat builds that document into
 * an Svg element of the requested size and snaps it onto the device pixel grid through
 * DecalageTexte. The table, the lookup and the document builder have no mutable state and need no
 * order of calls.
 */
#include "ui/dessin_plat.h"

#include "moteur/elements/images.h"
#include "moteur/elements/media.h"
#include "ui/decalage_texte.h"

using namespace moteur;

// Palette: white #FFF, brown #C8742F, orange #E8A13A, green #3FA66B, yellow #FFD23F, red #E63B2E,
// light blue #9CC3F5 (water only). Outlines come from the group, except white highlights.
const std::array<Pictogramme, 23>
    pictogrammes{
        {
            {"plat", "Plat",
             R"s(<ellipse cx="24" cy="34" rx="20" ry="7" fill="#FFF"/><path d="M10 32a14 10 0 0 1 28 0z" fill="#E8A13A"/><path d="M18 8c-2 3 2 5 0 8M24 6c-2 3 2 5 0 8M30 8c-2 3 2 5 0 8" fill="none"/>)s"},
            {"poisson", "Poisson",
             R"s(<path d="M6 24c6-9 20-11 30 0-10 11-24 9-30 0z" fill="#E8A13A"/><path d="M36 24l8-7v14z" fill="#E8A13A"/><circle cx="14" cy="22" r="1.5" fill="#FFF"/><path d="M22 18c2 4 2 8 0 12" fill="none"/>)s"},
            {"poulet", "Poulet, volaille",
             R"s(<path d="M28 6c8 0 14 6 14 14 0 9-9 14-16 12l-8 8-4-4 8-8C20 21 20 6 28 6z" fill="#C8742F"/><circle cx="9" cy="41" r="3.5" fill="#FFF"/><circle cx="7" cy="36" r="3" fill="#FFF"/>)s"},
            {"viande", "Viande, brochette",
             R"s(<path d="M6 42L42 6" fill="none"/><rect x="9" y="27" width="10" height="10" rx="2" transform="rotate(-45 14 32)" fill="#C8742F"/><rect x="17" y="19" width="10" height="10" rx="2" transform="rotate(-45 22 24)" fill="#E63B2E"/><rect x="25" y="11" width="10" height="10" rx="2" transform="rotate(-45 30 16)" fill="#C8742F"/>)s"},
            {"riz", "Riz, céréales, pâtes",
             R"s(<path d="M6 24h36a18 16 0 0 1-36 0z" fill="#FFF"/><path d="M10 24c2-8 26-8 28 0" fill="#FFF"/><circle cx="18" cy="20" r="1" fill="#E8A13A"/><circle cx="26" cy="19" r="1" fill="#E8A13A"/><circle cx="31" cy="21" r="1" fill="#E8A13A"/>)s"},
            {"pate", "Pâte, akassa, igname pilée",
             R"s(<ellipse cx="24" cy="36" rx="20" ry="7" fill="#FFF"/><path d="M11 34c0-12 6-20 13-20s13 8 13 20z" fill="#FFF"/><path d="M18 22c2-3 5-4 8-4" fill="none" stroke="#FFF"/>)s"},
            {"sauce", "Sauce, soupe",
             R"s(<path d="M6 22h36a18 18 0 0 1-36 0z" fill="#E63B2E"/><ellipse cx="24" cy="22" rx="18" ry="4" fill="#E8A13A"/><path d="M17 6c-2 3 2 5 0 8M24 4c-2 3 2 5 0 8M31 6c-2 3 2 5 0 8" fill="none"/>)s"},
            {"salade", "Salade, crudités",
             R"s(<path d="M8 40C8 20 20 8 40 8c0 20-12 32-32 32z" fill="#3FA66B"/><path d="M8 40L30 18M18 30v-8M24 24h8" fill="none"/>)s"},
            {"friture", "Frites, alloco, beignets",
             R"s(<path d="M15 22l-3-14 4-1 3 15M21 22l-1-16h4l1 16M27 22l2-15 4 1-2 14" fill="#FFD23F"/><path d="M10 22h28l-4 20H14z" fill="#E63B2E"/>)s"},
            {"sandwich", "Sandwich, burger",
             R"s(<path d="M8 20c0-8 7-12 16-12s16 4 16 12z" fill="#E8A13A"/><rect x="6" y="20" width="36" height="4" rx="2" fill="#3FA66B"/><rect x="7" y="24" width="34" height="6" rx="3" fill="#C8742F"/><path d="M8 30h32v4a4 4 0 0 1-4 4H12a4 4 0 0 1-4-4z" fill="#E8A13A"/>)s"},
            {"pizza", "Pizza",
             R"s(<path d="M6 10c12-6 24-6 36 0L24 44z" fill="#FFD23F"/><path d="M6 10c12-6 24-6 36 0l-2 4c-11-5-21-5-32 0z" fill="#E8A13A"/><circle cx="20" cy="18" r="3" fill="#E63B2E"/><circle cx="28" cy="24" r="3" fill="#E63B2E"/><circle cx="22" cy="31" r="2.5" fill="#E63B2E"/>)s"},
            {"oeuf", "Œuf, omelette",
             R"s(<path d="M10 14c6-8 18-8 26-2 8 6 6 18-2 24-8 6-22 6-26-2-4-7-4-14 2-20z" fill="#FFF"/><circle cx="23" cy="24" r="7" fill="#FFD23F"/>)s"},
            {"dessert", "Dessert, glace, gâteau", R"s(<circle cx="24" cy="5.5" r="2.5" fill="#E63B2E"/><path d="M13 20a11 11 0 0 1 22 0z" fill="#FFF"/><path d="M10 20h28l-3 8H13z" fill="#E8A13A"/><path d="M20 28h8v10h6v4H14v-4h6z" fill="#FFF"/>)s"},
            {"fruit", "Fruit",
             R"s(<path d="M24 14c-8-4-18 0-18 12s8 18 12 18c3 0 4-1 6-1s3 1 6 1c4 0 12-6 12-18s-10-16-18-12z" fill="#E63B2E"/><path d="M24 14c0-4 1-7 3-9" fill="none"/><path d="M27 10c2-5 8-6 11-4-2 4-7 6-11 4z" fill="#3FA66B"/>)s"},
            {"boisson", "Boisson",
             R"s(<path d="M12 6h24l-3 36H15z" fill="#FFF"/><path d="M13.5 18h21l-2 24h-17z" fill="#E8A13A"/>)s"},
            {"biere", "Bière",
             R"s(<path d="M20 4h8v8c0 3 6 6 6 12v18a2 2 0 0 1-2 2H16a2 2 0 0 1-2-2V24c0-6 6-9 6-12z" fill="#C8742F"/><rect x="15" y="24" width="18" height="10" fill="#FFD23F"/><path d="M20 4h8" fill="none"/>)s"},
            {"sucrerie", "Sucrerie, soda",
             R"s(<path d="M14 8h20l2 4v26l-2 4H14l-2-4V12z" fill="#E63B2E"/><path d="M12 16h24M12 34h24" fill="none"/><path d="M18 20v10" fill="none" stroke="#FFF"/>)s"},
            {"eau", "Eau",
             R"s(<path d="M24 4C18 14 10 22 10 30a14 14 0 0 0 28 0c0-8-8-16-14-26z" fill="#9CC3F5"/><path d="M17 31a7 7 0 0 0 5 7" fill="none" stroke="#FFF"/>)s"},
            {"vin", "Vin, champagne",
             R"s(<path d="M14 4h20c0 10-2 20-10 20S14 14 14 4z" fill="#FFF"/><path d="M14.5 12h19c-1 6-4 12-9.5 12s-8.5-6-9.5-12z" fill="#E63B2E"/><path d="M24 24v16M16 44h16" fill="none"/>)s"},
            {"jus", "Jus, cocktail",
             R"s(<path d="M30 16l6-12" fill="none"/><path d="M10 16h28l-4 28H14z" fill="#E8A13A"/><path d="M11 23h26" fill="none"/><circle cx="36" cy="16" r="6" fill="#FFD23F"/><path d="M36 10v12M30 16h12" fill="none"/>)s"},
            {"cafe", "Café, thé, boisson chaude",
             R"s(<path d="M8 18h26v12a12 12 0 0 1-12 12h-2A12 12 0 0 1 8 30z" fill="#FFF"/><path d="M34 22h3a5 5 0 0 1 0 10h-4" fill="none"/><ellipse cx="21" cy="18" rx="13" ry="2" fill="#C8742F"/><path d="M16 4c-2 3 2 5 0 8M22 4c-2 3 2 5 0 8M28 4c-2 3 2 5 0 8" fill="none"/>)s"},
            {"alcool", "Whisky, liqueur, sodabi",
             R"s(<path d="M10 12h28l-3 30H13z" fill="#FFF"/><path d="M11.5 24h25l-1.8 18H13.3z" fill="#E8A13A"/><rect x="16" y="18" width="8" height="8" rx="1.5" fill="#FFF"/><rect x="25" y="20" width="8" height="8" rx="1.5" fill="#FFF"/><path d="M14 16l2 20" fill="none" stroke="#FFF"/>)s"},
            {"article", "Article, paquet",
             R"s(<path d="M24 4l18 9v22l-18 9-18-9V13z" fill="#E8A13A"/><path d="M6 13l18 9 18-9M24 22v22" fill="none"/><path d="M15 8.5l18 9v7" fill="none"/>)s"},
        }};

// A linear scan over the 23 entries that compares keys exactly, so case and accents count; the
// first match wins.
const Pictogramme& pictogramme(std::string_view cle) {
    for (const auto& p : pictogrammes)
        if (p.cle == cle) return p;
    // An unknown or empty key gets the first entry, so a caller always receives a pictogram it can
    // draw and never has to check for a missing one.
    return pictogrammes.front();
}

// Builds a new string on each call: the drawing of the entry found goes between the opening svg
// and group tags and the closing tags, so an unknown key still yields a complete document.
std::string documentPictogramme(std::string_view cle) {
    // The viewBox matches the 48 × 48 box the drawings use, and DessinPlat gives the Svg element
    // its own size. The group's stroke colour, 2.5 width and round caps and joins apply to every
    // shape that sets no stroke of its own.
    std::string doc =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)"
        R"(<g stroke="#10204F" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round">)";
    // Entries are raw SVG fragments and are appended as they are, without escaping.
    doc += pictogramme(cle).dessin;
    // Closes the group first and then the document, matching the two opening tags above.
    doc += "</g></svg>";
    return doc;
}

// Rebuilds the SVG document from the stored key on every build.
PtrElement DessinPlat::construire(Contexte& ctx) const {
    const std::string doc = documentPictogramme(cle);
    // With no base and no line height, DecalageTexte snaps the drawing's top-left corner on both
    // axes, using the device pixel ratio as its grid. The bytes are copied into the QByteArray, so
    // the local string can go when construire returns. The drawing is drawn taille by taille,
    // which keeps its square box.
    return cree<DecalageTexte>(std::nullopt, std::nullopt, DonneesMedia::de(ctx).ratio,
                               cree<Svg>(QByteArray(doc.data(), qsizetype(doc.size())), taille, taille));
}
