// Runs GoogleTest inside a headless Qt application, so that coroutines, sockets and timers
// have an event loop.
#include "controle_semantique.h"
#include "marche_galeries.h"
#include "parcours.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// The sanitizer build's leak check walks the dynamic TLS blocks it recorded through __tls_get_addr;
// with this system's C library that record can hold a bogus block, and the check then crashes after
// every test has passed (seen after image decoding). Leaks are still checked; dynamic TLS is no root.
// A trap of the undefined-behaviour checks (built so by `make test`) is reported with its stack.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0:handle_sigill=1";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    essai::inscrireControleSemantique();
    essai::inscrireMarcheGaleries();
    essai::inscrireParcours();
    const int code = RUN_ALL_TESTS();
    // What the last tests handed to deleteLater with no event loop after them (a database worker's
    // return object, say) goes now, before the leak check at exit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
