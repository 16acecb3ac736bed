// serveur-factice [--port N] [--port-relais N] [--dossier D]: a small demo venue on 127.0.0.1.
// Writes the test authority's certificate to D/autorite.pem so that a demo client can trust it.
#include "serveur/certificats.h"
#include "serveur/serveur_factice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(
        "Serveur factice d’un établissement, pour les essais et la démonstration.");
    options.addHelpOption();
    const QCommandLineOption port("port", "Port du serveur (0 : libre).", "N", "0");
    const QCommandLineOption portRelais("port-relais", "Port du boîtier relais (0 : libre).", "N", "0");
    const QCommandLineOption dossier("dossier", "Dossier où écrire autorite.pem.", "D", ".");
    options.addOptions({port, portRelais, dossier});
    options.process(app);

    try {
        essai::ServeurFactice serveur(options.value(port).toUShort(), options.value(portRelais).toUShort());
        serveur.ajouterCodeLiaison("123456", "caisse");
        serveur.ajouterCodeLiaison("654321", "telephone");
        serveur.ajouterMembre({{"id", "m-awa"}, {"nom_affiche", "Awa"}, {"role", "caissier"}}, "1234");
        serveur.ajouterMembre({{"id", "m-koffi"}, {"nom_affiche", "Koffi"}, {"role", "serveur"}}, "2345");
        serveur.ajouterMembre({{"id", "m-chantal"}, {"nom_affiche", "Chantal"}, {"role", "gerant"}}, "3456");

        const QString chemin = QDir(options.value(dossier)).filePath("autorite.pem");
        QFile fichier(chemin);
        if (!fichier.open(QIODevice::WriteOnly) || fichier.write(essai::certificats().autorite.toPem()) < 0) {
            std::cerr << "Impossible d’écrire " << chemin.toStdString() << "\n";
            return 1;
        }
        fichier.close();

        std::cout << "Serveur      : " << serveur.url() << "\n"
                  << "Boîtier      : " << serveur.url(essai::Cote::Relais) << "\n"
                  << "Empreinte    : " << serveur.boitier().empreinte << "\n"
                  << "Autorité     : " << chemin.toStdString() << "\n"
                  << "Codes de liaison : 123456 (caisse), 654321 (téléphone)\n"
                  << "Équipe       : Awa 1234 (caissier), Koffi 2345 (serveur), Chantal 3456 (gérant)\n"
                  << std::flush;
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
