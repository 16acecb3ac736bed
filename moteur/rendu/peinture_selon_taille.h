// Render object types whose own painting depends only on their size, their position and what their
// setters mark (boxes that place children, decorate or clip by their size). A layout that keeps such
// a box's size repaints only its children that moved, grew, shrank, came or went, not its whole
// area. Each type declares itself from its source file; a subclass is not covered by its base's
// declaration, so painting that follows the layout (wrapped text, separators) stays repainted.
// A type that paints nothing of its own (it only places its children) also says so: the area it
// repaints is then only where its children paint, not its whole box (a child moved outside it).
#pragma once

#include <typeinfo>

namespace moteur {

// Answers true, so that a source file can declare its type in a namespace-scope constant.
bool declarerPeintSelonTaille(const std::type_info& type, bool rienEnPropre = false);

} // namespace moteur
