// The secure store of Windows: each value protected for the current user by the system (DPAPI)
// and kept in a file of its own in a folder of the user's. Plain C++ and Win32, no Qt: the
// secure-storage plug-in of Windows wraps it.
#pragma once

#include <optional>
#include <string>

namespace moteur {

// Failures are thrown as std::runtime_error with a French text that never holds a value.
class StockageDpapi {
public:
    // `dossier`: the folder of the files (created when missing).
    explicit StockageDpapi(std::wstring dossier);

    // The stored text, or nothing when the key is absent; throws when the stored value cannot be
    // read back (damaged, or protected for another user).
    std::optional<std::string> lire(const std::string& cle) const;
    // Stores or replaces the text (the file is replaced whole).
    void ecrire(const std::string& cle, const std::string& valeur) const;
    // Removes the key; nothing happens when it is absent.
    void effacer(const std::string& cle) const;

    // The file of a key: its UTF-8 bytes in hexadecimal, so that any key makes a valid name.
    std::wstring chemin(const std::string& cle) const;

private:
    std::wstring m_dossier;
};

} // namespace moteur
