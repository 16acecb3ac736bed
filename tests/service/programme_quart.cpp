// quart-de-service [--graine N] [--heures H] [--commandes N] [--limite S] [--dossier D]: plays a
// shift of the demo venue under faults (quart.h) and prints its figures; exits with 1 when a check
// failed. The devices are `pilote-appareil` processes found next to this program.
#include "service/quart.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser ligne;
    ligne.setApplicationDescription("Un service entier de l’établissement de démonstration, sous pannes.");
    ligne.addHelpOption();
    const QCommandLineOption graine("graine", "Graine du hasard.", "N", "1");
    const QCommandLineOption heures("heures", "Durée du service simulé, en heures.", "H", "12");
    const QCommandLineOption commandes("commandes", "Commandes du service (par défaut 2000 pour 12 h).", "N");
    const QCommandLineOption limite("limite", "Temps réel permis, en secondes (0 : aucun).", "S", "0");
    const QCommandLineOption dossier("dossier", "Dossier des appareils.", "D", "quart-de-service");
    ligne.addOptions({graine, heures, commandes, limite, dossier});
    ligne.process(app);

    service::OptionsQuart options;
    options.graine = ligne.value(graine).toUInt();
    options.heures = ligne.value(heures).toDouble();
    // Without --commandes, the count scales with the hours at 2000 per 12: --heures 6 gives 6 *
    // 2000 / 12 = 1000 orders, and the cast truncates, so --heures 0.01 gives 1.
    options.commandes = ligne.isSet(commandes) ? ligne.value(commandes).toInt()
                                               : static_cast<int>(options.heures * 2000 / 12);
    options.limiteSecondes = ligne.value(limite).toInt();
    options.dossier = QDir(ligne.value(dossier)).absolutePath();
    // The device processes are the pilote-appareil binary in this executable's own directory,
    // whatever the working directory.
    options.pilote = QDir(QCoreApplication::applicationDirPath()).filePath("pilote-appareil");
    // A non-numeric --heures or --commandes reads as 0 and is refused here; exit code 2 tells bad
    // arguments apart from a failed check (1).
    if (options.heures <= 0 || options.commandes < 1) {
        std::cerr << "Donnez une durée et un nombre de commandes positifs.\n";
        return 2;
    }
    // Flushed so the settings show before the shift's long run and its progress lines on standard
    // error.
    std::cout << "Service de " << options.heures << " h, " << options.commandes << " commandes, graine "
              << options.graine << "\n" << std::flush;
    try {
        const service::BilanQuart bilan = service::jouerQuart(options);
        std::cout << bilan.texte() << std::flush;
        // Any fault recorded during the shift, even one found before it was stopped early, makes
        // the exit code 1.
        return bilan.fautes.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
