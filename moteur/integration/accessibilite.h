// Exposes a view's semantics tree to the platform through Qt's accessibility interfaces: one
// interface for the window and one per exposed entry (name, role, states, geometry on screen, press
// and focus actions, the text of fields), and the events that tell assistive tools what changed:
// names, values and states, children, focus, and live regions (an `Alert` event on the region, whose
// name and value are what is read out). On Linux Qt's own bridge carries them to the desktop's screen
// readers; on Windows its UI Automation bridge. One per shown view: the window makes its own.
#pragma once

#include <functional>
#include <memory>

class QWindow;
class QAccessibleInterface;
class QAccessibleEvent;

namespace moteur {

class Vue;
class EntreeSemantique;

class Accessibilite {
public:
    // `fenetre` shows `vue`; both outlive this object.
    Accessibilite(Vue& vue, QWindow& fenetre);
    ~Accessibilite();
    Accessibilite(const Accessibilite&) = delete;
    Accessibilite& operator=(const Accessibilite&) = delete;

    // The window's interface (what QAccessible::queryAccessibleInterface(&fenetre) answers).
    QAccessibleInterface* interfaceFenetre();
    // The interface of an exposed entry (made on first use).
    QAccessibleInterface* interfaceDe(EntreeSemantique& e);

    // Every event sent to the platform is also given to these listeners, in the same order, even
    // when no assistive tool is connected (the tests listen here). Answers an id for `nePlusEcouter`.
    static int ecouter(std::function<void(QAccessibleEvent&)> f);
    static void nePlusEcouter(int id);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace moteur
