// zandrel-server: runs the stand-in server until it is stopped.
#include "standin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

// Reads the options, checks them, then starts the server and hands control to the event loop. A
// refused value ends the program with 2 before any server object exists, a failed start ends it
// with 1, and otherwise the exit code is the one the loop returns.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Zandrel");
    QCoreApplication::setApplicationName("zandrel-server");

    QCommandLineParser parser;
    parser.setApplicationDescription("Stand-in work-management server for trying and testing the Zandrel client.");
    parser.addHelpOption();
    QCommandLineOption host("host", "Address to listen on.", "address", "127.0.0.1");
    QCommandLineOption port("port", "Port to listen on (0 picks a free one).", "port", "8000");
    QCommandLineOption data("data", "Data folder (database, mail outbox, files).", "dir");
    QCommandLineOption demo("demo", "Fill an empty data folder with a demo company.");
    QCommandLineOption demoPassword("demo-password", "Password of the demo accounts.", "password", "demo-pass-2026");
    QCommandLineOption accessTtl("access-ttl", "Lifetime of access tokens in seconds.", "seconds", "900");
    QCommandLineOption testControl("test-control", "Offer fault injection under /__test__/ to loopback callers.");
    QCommandLineOption passwordCost("password-cost",
                                    "Work of a password digest: interactive, or lowest for tests (guards nothing).",
                                    "cost", "interactive");
    parser.addOptions({host, port, data, demo, demoPassword, accessTtl, testControl, passwordCost});
    // process() deals with --help and unknown options by itself and ends the program there, so the
    // lines below see known options only.
    parser.process(app);

    StandinOptions o;
    o.host = parser.value(host);
    bool ok = false;
    // toUInt() leaves ok false for text and for negative numbers. The range is checked before the
    // cast to quint16, which would turn 70000 into 4464 without a word.
    const uint p = parser.value(port).toUInt(&ok);
    if (!ok || p > 65535) {
        std::fprintf(stderr, "zandrel-server: --port must be a number from 0 to 65535\n");
        return 2;
    }
    o.port = quint16(p);
    // GenericDataLocation is shared by all programs and holds neither name set above, so the
    // default path adds a folder of its own.
    o.dataDir =
        parser.isSet(data)
            ? parser.value(data)
            : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("zandrel-standin");
    o.demo = parser.isSet(demo);
    o.demoPassword = parser.value(demoPassword);
    // ok is used again here and turns false for text or a number too large for int; zero and
    // negatives are refused by the second test.
    o.accessTtlSeconds = parser.value(accessTtl).toInt(&ok);
    if (!ok || o.accessTtlSeconds <= 0) {
        std::fprintf(stderr, "zandrel-server: --access-ttl must be a positive number of seconds\n");
        return 2;
    }
    o.testControl = parser.isSet(testControl);
    // Only "lowest" changes the option; "interactive" passes both tests and leaves the default of
    // StandinOptions in place.
    if (parser.value(passwordCost) == "lowest") {
        o.passwordCost = PasswordCost::lowest();
    } else if (parser.value(passwordCost) != "interactive") {
        std::fprintf(stderr, "zandrel-server: --password-cost must be interactive or lowest\n");
        return 2;
    }
    // The length matters only when demo accounts are asked for, so without --demo a short password
    // does not stop the start.
    if (o.demo && o.demoPassword.size() < 8) {
        std::fprintf(stderr, "zandrel-server: --demo-password must have at least 8 characters\n");
        return 2;
    }

    StandinServer server(o);
    server.faults().setRecording(o.testControl);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "zandrel-server: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(server.baseUrl().toString()));
    // Output to a pipe or file is buffered in blocks, and exec() does not return while the server
    // runs: without the flush, a program waiting for this line would not see it.
    std::fflush(stdout);
    return app.exec();
}
