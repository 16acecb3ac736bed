/*
 * Implements the Windows store: each key maps to its own file in one folder, named by the key's
 * bytes in hex. The value is encrypted with CryptProtectData, using the key as extra entropy.
 * Writing first fills a temporary file beside the target, then moves it into place. Reading
 * decrypts the file and wipes the plain buffer before the system frees it. Failures are thrown as
 * std::runtime_error; the message quotes the key but never the value.
 */
#include "moteur/plateforme/windows/stockage_dpapi.h"

#include <windows.h>

#include <dpapi.h>

#include <stdexcept>
#include <vector>

namespace moteur {

namespace {

// The key is mixed into the protection: a file moved under another key's name does not read.
DATA_BLOB blob(const std::string& octets) {
    // The blob points into the string's own buffer without copying, so the string must outlive
    // every use of the blob.
    return {static_cast<DWORD>(octets.size()), reinterpret_cast<BYTE*>(const_cast<char*>(octets.data()))};
}

// GetLastError is read when the message is built, so call this before any other Win32 call can
// overwrite the code.
std::string erreurSysteme(const std::string& texte) {
    return texte + " (erreur Windows " + std::to_string(GetLastError()) + ")";
}

// Frees a buffer given by the system.
struct Local {
    // Buffer allocated by CryptProtectData or CryptUnprotectData; the destructor releases it with
    // LocalFree on every exit path, including throws.
    BYTE* p = nullptr;
    ~Local() {
        if (p) {
            LocalFree(p);
        }
    }
};

// Creates each prefix of the path in turn. For "C:\a\b" it skips "C:" and creates "C:\a", then
// "C:\a\b". The last pass finds npos, takes the whole string and ends the loop. The results of
// CreateDirectoryW are ignored, so existing folders are not an error.
void creerDossiers(const std::wstring& dossier) {
    for (std::wstring::size_type i = 0; i != std::wstring::npos;) {
        i = dossier.find_first_of(L"\\/", i + 1);
        const std::wstring partie = dossier.substr(0, i);
        if (!partie.empty() && partie.back() != L':') CreateDirectoryW(partie.c_str(), nullptr);
    }
}

} // namespace

StockageDpapi::StockageDpapi(std::wstring dossier) : m_dossier(std::move(dossier)) {}

std::wstring StockageDpapi::chemin(const std::string& cle) const {
    static const wchar_t chiffres[] = L"0123456789abcdef";
    std::wstring nom;
    // Two lowercase hex digits per byte, high nibble first: the key "ab" gives "6162.dpapi".
    for (unsigned char c : cle) {
        nom += chiffres[c >> 4];
        nom += chiffres[c & 0xF];
    }
    return m_dossier + L"\\" + nom + L".dpapi";
}

std::optional<std::string> StockageDpapi::lire(const std::string& cle) const {
    const std::wstring fichier = chemin(cle);
    HANDLE h = CreateFileW(fichier.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // A missing file or folder only means the key was never stored; any other open failure is
        // an error.
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return std::nullopt;
        throw std::runtime_error(erreurSysteme("Le stockage sécurisé ne peut pas lire « " + cle + " »"));
    }
    std::string protege;
    char tampon[4096];
    DWORD lus = 0;
    BOOL ok;
    // ReadFile succeeds with zero bytes at end of file, which ends the loop; a failure leaves `ok`
    // false and is reported after the handle is closed.
    while ((ok = ReadFile(h, tampon, sizeof tampon, &lus, nullptr)) && lus > 0)
        protege.append(tampon, lus);
    CloseHandle(h);
    if (!ok) throw std::runtime_error(erreurSysteme("Le stockage sécurisé ne peut pas lire « " + cle + " »"));

    DATA_BLOB entree = blob(protege);
    // The same key bytes must be given as entropy here as when writing, or decryption fails.
    DATA_BLOB entropie = blob(cle);
    DATA_BLOB sortie{};
    if (!CryptUnprotectData(&entree, nullptr, &entropie, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &sortie))
        throw std::runtime_error("La valeur de « " + cle +
                                 " » dans le stockage sécurisé est illisible : endommagée ou protégée "
                                 "pour un autre utilisateur.");
    Local libere{sortie.pbData};
    std::string valeur(reinterpret_cast<const char*>(sortie.pbData), sortie.cbData);
    // The plain value is wiped before `libere` hands the buffer back to LocalFree; only the
    // returned string keeps it.
    SecureZeroMemory(sortie.pbData, sortie.cbData);
    return valeur;
}

void StockageDpapi::ecrire(const std::string& cle, const std::string& valeur) const {
    DATA_BLOB entree = blob(valeur);
    DATA_BLOB entropie = blob(cle);
    DATA_BLOB sortie{};
    // CRYPTPROTECT_UI_FORBIDDEN makes the call fail instead of showing any prompt.
    if (!CryptProtectData(&entree, L"Brasto", &entropie, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &sortie))
        throw std::runtime_error(erreurSysteme("Le stockage sécurisé ne peut pas protéger « " + cle + " »"));
    Local libere{sortie.pbData};

    // Written beside, then put in place in one step: a failure leaves the old value whole.
    creerDossiers(m_dossier);
    const std::wstring fichier = chemin(cle);
    // CREATE_ALWAYS truncates any temporary file left by an earlier failed write.
    const std::wstring provisoire = fichier + L".tmp";
    HANDLE h = CreateFileW(provisoire.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error(erreurSysteme("Le stockage sécurisé ne peut pas écrire « " + cle + " »"));
    DWORD ecrits = 0;
    // The data must be flushed before the move; otherwise the rename could reach the disk before
    // the content does.
    const bool ecrit = WriteFile(h, sortie.pbData, sortie.cbData, &ecrits, nullptr) &&
                       ecrits == sortie.cbData && FlushFileBuffers(h);
    CloseHandle(h);
    // MOVEFILE_WRITE_THROUGH returns only once the rename is on disk, and REPLACE_EXISTING swaps
    // the old file in one step.
    if (!ecrit || !MoveFileExW(provisoire.c_str(), fichier.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The message is built before DeleteFileW so that it carries the error code of the failed
        // write or move.
        const std::string message = erreurSysteme("Le stockage sécurisé ne peut pas écrire « " + cle + " »");
        DeleteFileW(provisoire.c_str());
        throw std::runtime_error(message);
    }
}

void StockageDpapi::effacer(const std::string& cle) const {
    const std::wstring fichier = chemin(cle);
    if (DeleteFileW(fichier.c_str())) return;
    const DWORD e = GetLastError();
    // As in lire, a missing file or folder counts as already erased.
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return;
    throw std::runtime_error(erreurSysteme("Le stockage sécurisé ne peut pas effacer « " + cle + " »"));
}

} // namespace moteur
