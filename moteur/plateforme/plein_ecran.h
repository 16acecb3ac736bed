// Full screen for the application's windows (a register or a kitchen display that fills its
// screen). The engine gives the implementation over its own windows; a host without windows has
// none.
#pragma once

namespace moteur {

class PleinEcran {
public:
    virtual ~PleinEcran() = default;
    virtual bool actif() const = 0;
    virtual void definir(bool actif) = 0;
};

// Test double: keeps the last request and counts them.
class PleinEcranFactice : public PleinEcran {
public:
    bool actif() const override { return etat; }
    void definir(bool actif) override {
        etat = actif;
        ++demandes;
    }
    bool etat = false;
    int demandes = 0;
};

} // namespace moteur
