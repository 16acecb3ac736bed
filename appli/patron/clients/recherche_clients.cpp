#include "patron/clients/recherche_clients.h"

#include "noyau/lecture.h"

#include <QString>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string_view>

namespace {

std::string chiffresDe(std::string_view t) {
    std::string d;
    for (char c : t)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// The customers whose part of `cles` holds `motif`, in order: one sweep of the whole text.
std::vector<int> clientsOuSeTrouve(const std::string& cles, const std::vector<size_t>& debuts, const std::string& motif) {
    std::vector<int> v;
    const std::string_view tout(cles);
    auto suivant = debuts.begin();
    for (size_t p = tout.find(motif); p != std::string_view::npos;) {
        suivant = std::upper_bound(suivant, debuts.end(), p);
        v.push_back(int(suivant - debuts.begin()) - 1);
        if (suivant == debuts.end()) break;
        p = tout.find(motif, *suivant);
    }
    return v;
}

// Customer `i`'s part of `cles`, without its NUL.
std::string_view partDe(const std::string& cles, const std::vector<size_t>& debuts, int i) {
    const size_t debut = debuts[size_t(i)];
    const size_t fin = size_t(i) + 1 < debuts.size() ? debuts[size_t(i) + 1] : cles.size();
    return std::string_view(cles).substr(debut, fin - debut - 1);
}

} // namespace

void RechercheClients::preparer() {
    m_prete = true;
    m_debutsNoms.reserve(m_clients.size());
    m_debutsChiffres.reserve(m_clients.size());
    for (int i = 0; i < int(m_clients.size()); ++i) {
        const Json& c = m_clients[size_t(i)];
        const std::string nom = QString::fromStdString(lecture::texte(c, "nom")).toLower().toStdString();
        const std::string chiffres = chiffresDe(lecture::texte(c, "telephone"));
        m_debutsNoms.push_back(m_noms.size());
        m_noms += nom;
        m_noms += '\0';
        m_debutsChiffres.push_back(m_chiffres.size());
        m_chiffres += chiffres;
        m_chiffres += '\0';
        std::array<bool, 128> vu{};
        for (const std::string* t : {&nom, &chiffres})
            for (const char o : *t)
                if (const auto u = static_cast<unsigned char>(o); u < 128 && !vu[u]) {
                    vu[u] = true;
                    m_parCaractere[u].push_back(i);
                }
    }
    m_clients.clear();
    m_clients.shrink_to_fit();
}

bool RechercheClients::trouve(int client, const std::string& motif, const std::string& chiffres) const {
    return partDe(m_noms, m_debutsNoms, client).find(motif) != std::string_view::npos ||
           (!chiffres.empty() && partDe(m_chiffres, m_debutsChiffres, client).find(chiffres) != std::string_view::npos);
}

std::vector<int> RechercheClients::parcourir(const std::string& motif, const std::string& chiffres) const {
    std::vector<int> v = clientsOuSeTrouve(m_noms, m_debutsNoms, motif);
    if (chiffres.empty()) return v;
    const std::vector<int> parNumero = clientsOuSeTrouve(m_chiffres, m_debutsChiffres, chiffres);
    std::vector<int> tous;
    tous.reserve(v.size() + parNumero.size());
    std::set_union(v.begin(), v.end(), parNumero.begin(), parNumero.end(), std::back_inserter(tous));
    return tous;
}

std::vector<int> RechercheClients::correspondants(const std::string& recherche) {
    const std::string s = QString::fromStdString(recherche).trimmed().toLower().toStdString();
    if (!m_prete && !s.empty()) preparer();
    if (s.empty()) {
        m_suite.clear(); // what was typed is gone: the next search starts afresh
        std::vector<int> tous(m_prete ? m_debutsNoms.size() : m_clients.size());
        std::iota(tous.begin(), tous.end(), 0);
        return tous;
    }
    const std::string d = chiffresDe(s);
    // The searches this one does not extend are dropped; one typed again is answered as it was.
    while (!m_suite.empty() && !std::string_view(s).starts_with(m_suite.back().first)) m_suite.pop_back();
    if (!m_suite.empty() && m_suite.back().first == s) return m_suite.back().second;
    std::vector<int> v;
    if (!m_suite.empty() && (d.empty() || !chiffresDe(m_suite.back().first).empty())) {
        // Whatever this one finds, the one it extends found: its name holds the shorter text, its
        // number the shorter digits. (Not when this one brings the first digits: a number may then
        // find a customer whose name the shorter text did not.)
        for (const int i : m_suite.back().second)
            if (trouve(i, s, d)) v.push_back(i);
    } else if (s.size() == 1 && static_cast<unsigned char>(s[0]) < 128) {
        v = m_parCaractere[static_cast<unsigned char>(s[0])];
    } else {
        v = parcourir(s, d);
    }
    m_suite.emplace_back(s, v);
    return v;
}
