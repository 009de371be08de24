// hb-webservice: the local stand-in of the maker's web services on the
// loopback interface, for tests and development. Prints its address as its
// first line on standard output and serves until it is stopped.
#include "platform/webservice/WebService.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <sys/stat.h>

// The exit code is 2 when the port is bad or the service fails to start, with the reason on
// standard error and nothing on standard output. Otherwise it is whatever the event loop returns.
int main(int argc, char** argv)
{
    // Everything written into the state folder is for this user alone.
    umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hb-webservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the maker's web services"));
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Loopback address to listen on."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("Folder of accounts and tokens."),
                                   QStringLiteral("folder"));
    const QCommandLineOption demo(QStringLiteral("demo-account"), QStringLiteral("Seed the demo account."));
    const QCommandLineOption control(QStringLiteral("test-control"),
                                     QStringLiteral("Answer the control path for tests."));
    const QCommandLineOption fonts(QStringLiteral("font-folder"),
                                   QStringLiteral("Folder of the font files the web font routes serve."),
                                   QStringLiteral("folder"), QStringLiteral("/usr/share/fonts"));
    // The default folder is the HB_DOWNLOADS_DIR macro, fixed when the program is built.
    const QCommandLineOption downloads(QStringLiteral("downloads-folder"),
                                       QStringLiteral("Folder of the archives the download site serves."),
                                       QStringLiteral("folder"), QStringLiteral(HB_DOWNLOADS_DIR));
    parser.addOptions({address, port, state, demo, control, fonts, downloads});
    // process() ends the program itself on --help or an unknown option, so the code below sees
    // only a command line that parsed.
    parser.process(app);

    WebService::Options options;
    options.address = parser.value(address);
    bool portOk = false;
    const uint portValue = parser.value(port).toUInt(&portOk);
    // toUInt already refuses negative numbers and text. The upper limit matters because the cast
    // to quint16 below would wrap: 65536 would become 0 and silently ask for a free port.
    if (!portOk || portValue > 65535) {
        std::fprintf(stderr, "hb-webservice: bad port %s\n", qPrintable(parser.value(port)));
        return 2;
    }
    options.port = quint16(portValue);
    options.stateFolder = parser.value(state);
    options.demoAccount = parser.isSet(demo);
    options.testControl = parser.isSet(control);
    options.fontFolder = parser.value(fonts);
    options.downloadsFolder = parser.value(downloads);

    // The service is built after the application object, since its sockets and events need one.
    WebService service(options);
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "hb-webservice: %s\n", qPrintable(error));
        return 2;
    }
    // The address is read after start() because with port 0 the real port is not known earlier.
    std::printf("%s\n", service.baseUrl().toString().toUtf8().constData());
    // Standard output into a pipe is buffered in full, and exec() does not return while serving.
    // Without the flush, a parent process waiting for the address would wait on.
    std::fflush(stdout);
    return app.exec();
}
