// Haptic feedback: one short vibration. Desktops have none, so the system one does nothing.
#pragma once

namespace moteur {

class RetourHaptique {
public:
    virtual ~RetourHaptique() = default;
    virtual void vibrer() {}
};

// Test double: counts the vibrations asked for.
class RetourHaptiqueFactice : public RetourHaptique {
public:
    void vibrer() override { ++nombre; }
    int nombre = 0;
};

} // namespace moteur
