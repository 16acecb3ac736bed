// The Windows host brasto.exe under Wine, with the engine stand-in that records its calls
// (tests/windows): window rectangle per DPI, title bar per system setting, arguments, start order,
// exit codes; its resources read from the built file; the Windows secure store. Wine, its prefix
// and the virtual display are set up once by the CTest fixture (wine.sh).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kConstruction = BRASTO_WINDOWS; // the cross build tree
const fs::path kWine = BRASTO_WINE;            // the fixture's folder (prefix, display)

std::string lireFichier(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string guillemets(const std::string& s) {
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

std::string cheminWindows(const fs::path& p) {
    std::string s = "Z:" + p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

struct Resultat {
    int code = -1;
    std::string sortie;
};

// Runs a shell command with Wine's environment; its standard output is returned.
Resultat executer(const std::string& commande) {
    const std::string affichage = lireFichier(kWine / "affichage");
    const std::string env = "WINEPREFIX=" + guillemets((kWine / "prefixe").string()) +
                            " DISPLAY=" + guillemets(affichage.substr(0, affichage.find('\n'))) +
                            " WINEDEBUG=-all LC_ALL=C.UTF-8 WINEDLLOVERRIDES='dwmapi=n;mscoree=;mshtml=' ";
    Resultat r;
    FILE* p = popen(("cd " + guillemets(kWine.string()) + " && " + env + commande).c_str(), "r");
    if (!p) return r;
    char tampon[4096];
    size_t n;
    while ((n = fread(tampon, 1, sizeof tampon, p)) > 0)
        r.sortie.append(tampon, n);
    const int etat = pclose(p);
    r.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    return r;
}

std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> l;
    std::istringstream s(texte);
    for (std::string ligne; std::getline(s, ligne);)
        l.push_back(ligne);
    return l;
}

// What the system says about the monitor and the theme for the next start.
struct Systeme {
    unsigned dpi = 96;
    std::optional<unsigned> appsUseLightTheme; // nothing: no such value
};

struct Lancement {
    int code = -1;
    std::vector<std::string> journal; // the calls recorded by the engine stand-in and dwmapi
    std::string sortie;               // what Wine and the program wrote (a start that failed says why)

    bool contient(const std::string& ligne) const {
        return std::find(journal.begin(), journal.end(), ligne) != journal.end();
    }
    // Position of the first line starting with `debut`, or -1.
    long position(const std::string& debut) const {
        for (size_t i = 0; i < journal.size(); ++i)
            if (journal[i].rfind(debut, 0) == 0) return long(i);
        return -1;
    }
};

// Starts brasto.exe in a folder of its own (the engine stand-in and dwmapi beside it, and the
// folder "data" when asked) from another current folder, and waits for it to end.
Lancement lancer(const std::string& nom, const Systeme& systeme, const std::vector<std::string>& arguments,
                 bool avecDonnees = true) {
    const fs::path dossier = kWine / "essais" / nom;
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    for (const char* f : {"brasto.exe", "essais/moteur.dll", "essais/dwmapi.dll"})
        fs::copy_file(kConstruction / f, dossier / fs::path(f).filename());
    if (avecDonnees) {
        fs::create_directories(dossier / "data");
        std::ofstream(dossier / "data" / "app.so") << "app";
    }

    char dpi[16];
    std::snprintf(dpi, sizeof dpi, "%08x", systeme.dpi);
    std::string theme = "-";
    if (systeme.appsUseLightTheme) {
        char v[16];
        std::snprintf(v, sizeof v, "%08x", *systeme.appsUseLightTheme);
        theme = std::string("dword:") + v;
    }
    std::ofstream(dossier / "systeme.reg")
        << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"LogPixels\"=dword:" << dpi
        << "\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]"
           "\r\n"
        << "\"AppsUseLightTheme\"=" << theme << "\r\n";
    EXPECT_EQ(executer("wine regedit /S " + guillemets(cheminWindows(dossier / "systeme.reg"))).code, 0);

    std::string commande = "timeout 60 wine " + guillemets((dossier / "brasto.exe").string());
    for (const std::string& a : arguments)
        commande += " " + guillemets(a);
    Lancement l;
    const Resultat r = executer(commande + " 2>&1");
    l.code = r.code;
    l.sortie = r.sortie;
    l.journal = lignes(lireFichier(dossier / "journal.txt"));
    return l;
}

std::string journalEnTexte(const Lancement& l) {
    std::string t;
    for (const std::string& s : l.journal)
        t += s + "\n";
    if (!l.sortie.empty()) t += "sortie : " + l.sortie;
    return t;
}

TEST(HoteWindows, LaFenetreEstCreeeALEchelleDuMoniteur) {
    struct Cas {
        unsigned dpi;
        const char* fenetre;
    };
    for (const Cas& c : {Cas{96, "fenetre 10 10 1280 720"}, Cas{120, "fenetre 12 12 1600 900"},
                         Cas{144, "fenetre 15 15 1920 1080"}}) {
        SCOPED_TRACE(c.dpi);
        const Lancement l = lancer("dpi", {c.dpi, 1}, {});
        SCOPED_TRACE(journalEnTexte(l));
        EXPECT_EQ(l.code, 0);
        EXPECT_TRUE(l.contient("dpi " + std::to_string(c.dpi))); // asked of the engine
        EXPECT_TRUE(l.contient(c.fenetre));
        EXPECT_TRUE(l.contient("vue_remplit_client 1"));
        EXPECT_TRUE(l.contient("titre Brasto"));
        // Moved to a monitor of another DPI: the rectangle the system suggests.
        EXPECT_TRUE(l.contient("apres_dpi 100 50 1600 900"));
    }
}

TEST(HoteWindows, LaBarreDeTitreSuitLeReglageDuSysteme) {
    struct Cas {
        std::optional<unsigned> appsUseLightTheme;
        std::vector<std::string> attendu;
    };
    // At creation, then again when the stand-in has switched the setting and sent the colorization
    // change; nothing at all when the setting cannot be read.
    const std::string sombre = "dwm attribut=20 valeur=1 taille=4",
                      clair = "dwm attribut=20 valeur=0 taille=4";
    for (const Cas& c : {Cas{0u, {sombre, clair}}, Cas{1u, {clair, sombre}}, Cas{std::nullopt, {}}}) {
        SCOPED_TRACE(c.appsUseLightTheme ? std::to_string(*c.appsUseLightTheme) : "absent");
        const Lancement l = lancer("theme", {96, c.appsUseLightTheme}, {});
        SCOPED_TRACE(journalEnTexte(l));
        EXPECT_EQ(l.code, 0);
        std::vector<std::string> dwm;
        for (const std::string& s : l.journal)
            if (s.rfind("dwm ", 0) == 0) dwm.push_back(s);
        EXPECT_EQ(dwm, c.attendu);
    }
}

TEST(HoteWindows, DemarreDansLOrdreSeMontreApresLaPremiereImageEtSortAvec0) {
    const Lancement l = lancer("demarrage", {96, 1}, {"a", "é"});
    SCOPED_TRACE(journalEnTexte(l));
    EXPECT_EQ(l.code, 0);

    // The arguments without the program's name, in UTF-8; the project's paths beside the program.
    const fs::path dossier = kWine / "essais" / "demarrage";
    // A start that failed records nothing: a failure, not a read out of the journal.
    const long creer = l.position("creer");
    ASSERT_GE(creer, 0);
    ASSERT_LE(size_t(creer) + 6, l.journal.size());
    const std::vector<std::string> debut(l.journal.begin() + creer, l.journal.begin() + creer + 6);
    EXPECT_EQ(debut, (std::vector<std::string>{"creer argc=2", "argument 61", "argument c3a9",
                                               "assets " + cheminWindows(dossier / "data"),
                                               "texte " + cheminWindows(dossier / "data" / "icudtl.dat"),
                                               "application " + cheminWindows(dossier / "data" / "app.so")}));

    // Plug-ins in their order, all before the view; the window hidden until the first frame.
    std::vector<std::string> etapes;
    for (const std::string& s : l.journal)
        if (s.rfind("plugin ", 0) == 0 || s.rfind("vue ", 0) == 0 || s.rfind("rappel_image", 0) == 0 ||
            s.rfind("redessiner", 0) == 0 || s.rfind("image", 0) == 0 || s.rfind("apres_image", 0) == 0)
            etapes.push_back(s.rfind("vue ", 0) == 0 ? "vue" : s);
    EXPECT_EQ(etapes, (std::vector<std::string>{"plugin file_selector", "plugin secure_storage",
                                                "plugin share", "plugin url_launcher", "vue", "rappel_image",
                                                "redessiner hote_visible=0", "image hote_visible=0",
                                                "apres_image hote_visible=1"}));

    // The engine sees every message first and answers its own; it sees a font change, then reloads
    // the fonts; closing releases the view, then the engine.
    EXPECT_TRUE(l.contient("message_propre 42"));
    EXPECT_LT(l.position("message_vu WM_FONTCHANGE"), l.position("polices"));
    EXPECT_LT(l.position("polices"), l.position("liberer_vue"));
    const auto liberer = std::find(l.journal.begin(), l.journal.end(), "liberer");
    ASSERT_NE(liberer, l.journal.end());
    EXPECT_EQ(l.position("liberer_vue") + 1, liberer - l.journal.begin());
}

TEST(HoteWindows, SansLaBibliothequeDeLApplicationLeProgrammeSortAvec1) {
    const Lancement l = lancer("sans_donnees", {96, 1}, {}, false);
    SCOPED_TRACE(journalEnTexte(l));
    EXPECT_EQ(l.code, 1);
    EXPECT_TRUE(l.contient("creer echec"));
    EXPECT_EQ(l.position("vue "), -1);
    EXPECT_EQ(l.position("plugin "), -1);
    EXPECT_EQ(l.position("image"), -1);
}

// Texts a command line under Wine cannot carry: no text, a lone surrogate (empty, as any text
// that is not valid UTF-16), more than 32,767 units (cut there).
TEST(HoteWindows, LaConversionDesArgumentsEnUtf8) {
    const Resultat r = executer("wine " + guillemets((kConstruction / "essais" / "essai_utf8.exe").string()));
    EXPECT_EQ(r.code, 0);
    std::string sortie = r.sortie;
    sortie.erase(std::remove(sortie.begin(), sortie.end(), '\r'), sortie.end());
    EXPECT_EQ(lignes(sortie), (std::vector<std::string>{"-", "-", "32767", "c3a9"}));
}

// The resources read back from the built program with the icon tools.
TEST(HoteWindows, LesRessourcesSontDansLeProgramme) {
    const std::string exe = guillemets((kConstruction / "brasto.exe").string());
    const fs::path ico = kWine / "groupe101.ico";
    ASSERT_EQ(
        executer("wrestool -x --type=group_icon --name=101 -o " + guillemets(ico.string()) + " " + exe).code,
        0);
    const std::string liste = executer("icotool -l " + guillemets(ico.string())).sortie;
    for (const char* taille : {"16", "24", "32", "48", "64", "128", "256"})
        EXPECT_NE(liste.find(std::string("--width=") + taille + " --height=" + taille + " --bit-depth=32"),
                  std::string::npos)
            << taille << "\n"
            << liste;
    EXPECT_EQ(lignes(liste).size(), 7u) << liste;

    // The version resource holds its texts in UTF-16.
    const std::string version = executer("wrestool -x --raw --type=version " + exe).sortie;
    std::string attendu;
    for (char c : std::string("1.0.0+4")) {
        attendu += c;
        attendu += '\0';
    }
    size_t n = 0;
    for (size_t p = version.find(attendu); p != std::string::npos; p = version.find(attendu, p + 1))
        ++n;
    EXPECT_EQ(n, 2u); // the file version and the product version

    const std::string manifeste = executer("wrestool -x --raw --type=24 " + exe).sortie;
    EXPECT_NE(manifeste.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifeste.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifeste.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos); // Windows 10
}

struct Coffre {
    fs::path dossier = kWine / "coffre";
    Resultat operator()(const std::string& commande, const std::string& cle,
                        const std::string& valeur = {}) const {
        std::string c = "wine " + guillemets((kConstruction / "essais" / "essai_dpapi.exe").string()) + " " +
                        commande + " " + guillemets(cheminWindows(dossier)) + " " + guillemets(cle);
        if (!valeur.empty()) c += " " + guillemets(valeur);
        return executer(c + " 2>&1");
    }
};

TEST(StockageDpapi, UneValeurFaitLAllerRetourSansEtreEnClairSurLeDisque) {
    Coffre coffre;
    fs::remove_all(coffre.dossier);
    const std::string secret = "jeton-é-0123456789abcdef";
    ASSERT_EQ(coffre("ecrire", "bx.jeton_appareil", secret).code, 0);
    const Resultat lu = coffre("lire", "bx.jeton_appareil");
    EXPECT_EQ(lu.code, 0);
    EXPECT_EQ(lu.sortie, secret);

    std::vector<fs::path> fichiers(fs::directory_iterator(coffre.dossier), fs::directory_iterator{});
    ASSERT_EQ(fichiers.size(), 1u);
    const std::string stocke = lireFichier(fichiers[0]);
    EXPECT_EQ(stocke.find("jeton"), std::string::npos);
    EXPECT_EQ(stocke.find("0123456789"), std::string::npos);

    ASSERT_EQ(coffre("ecrire", "bx.jeton_appareil", "autre").code, 0);
    EXPECT_EQ(coffre("lire", "bx.jeton_appareil").sortie, "autre");
    EXPECT_EQ(coffre("effacer", "bx.jeton_appareil").code, 0);
    EXPECT_EQ(coffre("lire", "bx.jeton_appareil").code, 3);    // absent
    EXPECT_EQ(coffre("effacer", "bx.jeton_appareil").code, 0); // absent: nothing to do
}

TEST(StockageDpapi, UneValeurEndommageeEstUneErreurClaire) {
    Coffre coffre;
    fs::remove_all(coffre.dossier);
    ASSERT_EQ(coffre("ecrire", "bx.cle_privee", "secret").code, 0);
    const fs::path fichier = fs::directory_iterator(coffre.dossier)->path();
    const std::string intact = lireFichier(fichier);

    struct Cas {
        const char* nom;
        std::string contenu;
    };
    std::string retourne = intact;
    retourne[retourne.size() - 8] = char(retourne[retourne.size() - 8] ^ 0xFF); // in the protected data
    for (const Cas& c :
         {Cas{"octet changé", retourne}, Cas{"tronqué", intact.substr(0, 20)}, Cas{"vide", ""}}) {
        SCOPED_TRACE(c.nom);
        std::ofstream(fichier, std::ios::binary | std::ios::trunc) << c.contenu;
        const Resultat r = coffre("lire", "bx.cle_privee");
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.sortie.find("La valeur de « bx.cle_privee » dans le stockage sécurisé est illisible"),
                  std::string::npos)
            << r.sortie;
    }

    // A value put under another key's name does not read either.
    ASSERT_EQ(coffre("ecrire", "bx.cle_privee", "secret").code, 0);
    ASSERT_EQ(coffre("ecrire", "bx.session_patron", "session").code, 0);
    for (const auto& e : fs::directory_iterator(coffre.dossier))
        if (e.path() != fichier) fs::copy_file(fichier, e.path(), fs::copy_options::overwrite_existing);
    EXPECT_EQ(coffre("lire", "bx.session_patron").code, 2);
    EXPECT_EQ(coffre("lire", "bx.cle_privee").sortie, "secret");
}

} // namespace
