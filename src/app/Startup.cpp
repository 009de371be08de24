#include "app/Startup.h"

#include "app/AppArguments.h"
#include "app/AccountDialogsAdapter.h"
#include "app/AppServices.h"
#include "app/AppWindow.h"
#include "app/BasicLibrary.h"
#include "app/CollectionImport.h"
#include "app/DataFolder.h"
#include "app/HobbelstaneStyle.h"
#include "app/LibraryCopyProgress.h"
#include "app/MainFormWindow.h"
#include "app/ToolModes.h"
#include "app/TykApplication.h"
#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/Prefs.h"
#include "core/Cache.h"
#include "core/CrashHooks.h"
#include "core/CrashReporter.h"
#include "core/FontInstaller.h"
#include "core/IpcRequestQueue.h"
#include "core/IpcServerThread.h"
#include "core/LoadedModules.h"
#include "core/Log.h"
#include "core/LogStream.h"
#include "core/MemoryStatus.h"
#include "core/MessageCatalogue.h"
#include "core/OfflineTask.h"
#include "core/TykSettings.h"
#include "core/Version.h"
#include "core/dialogs/CrashReportPrompt.h"
#include "curves/FontGenerator.h"
#include "library/dialogs/PixmapManager.h"
#include "views/GLWin.h"
#include "web/NetworkManager.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/PatternThumbLoader.h"
#include "widgets/Cursors.h"
#include "widgets/FileDialogFit.h"
#include "widgets/HbTheme.h"
#include "widgets/Splash.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSurfaceFormat>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// The server thread while it may still run; the quit hook and the shutdown
// sequence stop it once.
IpcServerThread* s_server = nullptr;
// What other starts of the program hand over, queued for the window.
IpcRequestQueue* s_queue = nullptr;

void stopServerThread()
{
    if (IpcServerThread* server = s_server) {
        s_server = nullptr;
        server->stopServer();
        // A listener that would not end is left to the end of the process.
        if (!server->isRunning())
            delete server;
    }
}

void flushLog()
{
    if (FILE* f = logStream())
        std::fflush(f);
}

// The first style, before the theme switch makes the next ones with the factory.
void installStyle()
{
    HbTheme::setStyleFactory(&hobbelstaneStyleFactory);
    auto* style = new HobbelstaneStyle;
    style->setAccentColor(HobbelstaneStyle::Accent);
    style->setTheme(HbTheme::savedMode() == HbTheme::Dark ? HbOfficeStyle::Dark : HbOfficeStyle::Light);
    style->setAccentColor(HobbelstaneStyle::Accent);
    QApplication::setStyle(style);
}

void setOpenGLFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(0);
    format.setAlphaBufferSize(0);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace

namespace Startup {

HandOver::Waits instanceWaits()
{
    HandOver::Waits waits;
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("HB_INSTANCE_WAIT_MS", &ok);
    if (ok && ms >= 0 && ms < waits.limitMs) {
        waits.limitMs = ms;
        waits.stepMs = qMin(waits.stepMs, qMax(ms / 4, 10));
    }
    return waits;
}

int reportMissingDataFiles()
{
    // The catalogue's "Install Error", with the files that are missing named
    // under it so that the user (or whoever packed the program) knows what
    // to put back.
    const QString missing = DataFolder::missingReport();
    std::fprintf(stderr, "%s\n%s\n", qPrintable(MessageCatalogue::text(0)), qPrintable(missing));
    QMessageBox box(QMessageBox::Critical, MessageCatalogue::title(0), MessageCatalogue::text(0),
                    QMessageBox::Ok);
    box.setInformativeText(missing);
    box.exec();
    return -1;
}

QString versionBanner(bool beta)
{
    QString banner = QStringLiteral("Hobbelstane Version %1%2").arg(QString::fromUtf8(Version::s_version),
                                                                    beta ? QStringLiteral(" Beta") : QString());
    if (Version::s_devFlag)
        banner += QStringLiteral(" DEV:%1").arg(QString::fromUtf8(Version::s_developer));
    banner += QStringLiteral(" Build %1\n%2\n").arg(Version::s_buildNum).arg(QString::fromUtf8(Version::s_buildDesc));
    banner += QStringLiteral("Build stamp: %1 %2\n")
                  .arg(QString::fromLatin1(Version::s_buildDate), QString::fromLatin1(Version::s_buildTime));
    return banner;
}

void shutdown(int rc, AppWindow* window, bool exitProcess)
{
    stopServerThread();
    qDebug("shutdown: event loop returned rc=%d, listener down", rc);
    flushLog();
    if (window)
        window->cleanup();
    qDebug("shutdown: cleanup done");
    NetworkManager::shutdown();
    PatternThumbLoader::shutdown();
    OfflineTask::shutdownPool(3000);
    PixmapManager::shutdown(3000);
    FontGenerator::shutdown(3000);
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->clear();
    const bool joined = pool->waitForDone(3000);
    CrashReporter::markCleanExit();
    qDebug("shutdown: still running: pixmapCleanup=%d fontGenerator=%d threadPool=%d%s",
           int(PixmapManager::cleanupRunning()), int(FontGenerator::generatorRunning()), pool->activeThreadCount(),
           joined ? "" : " (POOL WOULD NOT JOIN)");
    qDebug("shutdown: exiting (static teardown next)");
    flushLog();
    if (exitProcess)
        std::exit(rc);
}

int run(int argc, char** argv)
{
    return run(argc, argv, Options());
}

int run(int argc, char** argv, const Options& options)
{
    const QStringList args = AppArguments::fromArgv(argc, argv);
    // The usage, the version and a refused command line are answered before
    // anything starts: no window, no log, no hand-over to a running instance.
    const AppArguments::CommandLine line = AppArguments::checkCommandLine(args);
    switch (line.kind) {
    case AppArguments::CommandLine::Help:
        std::fputs(AppArguments::usage().toLocal8Bit().constData(), stdout);
        return 0;
    case AppArguments::CommandLine::Version:
        std::fputs(AppArguments::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case AppArguments::CommandLine::Error:
        std::fprintf(stderr, "hobbelstane: %s\n%s\n", line.error.toLocal8Bit().constData(), AppArguments::UsageHint);
        return 2;
    case AppArguments::CommandLine::Run:
        break;
    }
    AppWindow::setImporter(&CollectionImport::import);
    AppArguments::setLaunchFolder(QDir::currentPath());
    setToolRun(AppArguments::isToolRun(args));
    const AppArguments::ToolMode tool = AppArguments::toolMode(args);
    if (tool != AppArguments::ToolMode::None) {
        QString why;
        if (!ToolModes::choosePlatform(tool, args, &why)) {
            std::fprintf(stderr, "hobbelstane: %s\n", why.toLocal8Bit().constData());
            return ToolModes::NotAvailable;
        }
    }
    if (AppArguments::runsFirst(tool))
        return ToolModes::runFirst(tool, argc, argv);

    // 1, 2: the OpenGL format, then the early message file. Renders and
    // compiles free and build again tens of megabytes: the allocator keeps
    // them for reuse.
    keepFreedMemoryForReuse();
    setOpenGLFormat();
    if (openEarlyLog() >= 0)
        qInstallMessageHandler(logMessageHandler);

    // 3 to 5: the application object, the program's own fonts and the web client.
    TykApplication app(argc, argv);
    // The desktop entry the windows belong to (their icon and name in the
    // desktop's task list; on Wayland the windows' application id).
    QGuiApplication::setDesktopFileName(QStringLiteral(HB_APP_ID));
    // With shared contexts the application object has made the global share
    // context, and with it loaded the GL driver. A start that ends before any
    // view draws (a hand-over to the running instance, a tool run) would
    // unload it at exit with blocks its globals still hold.
    keepLoadedModules();
    QCoreApplication::addLibraryPath(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    FontInstaller::loadInstalledFonts();
    NetworkManager::instance();
    if (tool != AppArguments::ToolMode::None)
        return ToolModes::run(tool, args);

    // 6, 7: library-copy progress, the account, the start-up window.
    TykSettings::setLibraryCloneProgress(&LibraryCopyProgress::libraryCloneProgress);
    AppServices::installAccountServices();
    auto* splash = new Splash;
    splash->show();
    QCoreApplication::processEvents();

    // 8: the application style, and file dialogs that fit their columns.
    installStyle();
    FileDialogFit::install();

    // 9, 10: the data folder and the crash marker.
    if (!DataFolder::enterDataFolder(QCoreApplication::applicationDirPath())) {
        delete splash; // the box must not open behind it
        return reportMissingDataFiles();
    }
    long long otherPid = 0;
    bool crashArmed = CrashReporter::checkAndArm(&otherPid, false);

    // 11, 12: the arguments, ahead of any file the desktop sent meanwhile.
    const AppArguments::Desktop desktop = AppArguments::parseDesktop(args, AppArguments::launchFolder());
    m_filesToOpen = desktop.files + m_filesToOpen;

    // 13: a running instance takes the request.
    if (HandOver::tryHandOver(desktop, otherPid, crashArmed, instanceWaits()))
        return 0;

    // 14 to 17: this is the single instance.
    initUtil();
    installCrashHandlers();
    {
        const QByteArray banner = versionBanner(TykSettings::isBeta()).toLocal8Bit();
        if (FILE* f = logStream()) {
            std::fputs(banner.constData(), f);
            std::fflush(f);
        }
    }
    {
        TykSettings settings;
        GLWin::initHardwareAcceleration(
            GLWin::HWAccel(settings.value(QStringLiteral("/state/view/hwAccel"), 0).toInt()));
    }
    // The queue lives until the process ends.
    IpcRequestQueue* queue = s_queue = new IpcRequestQueue;
    s_server = new IpcServerThread(queue);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, &stopServerThread, Qt::DirectConnection);

    // 18: install mode imports the collections and ends.
    if (desktop.installMode) {
        for (const QString& path : QList<QString>(m_filesToOpen))
            AppWindow::importCollection(path);
        if (!crashArmed)
            CrashReporter::markCleanExit();
        return 0;
    }

    // 19 to 22: cursors, caches, the basic library, the default bit, the exit hook.
    QCoreApplication::processEvents();
    {
        TykSettings settings;
        setCursorScale(settings.value(QStringLiteral("/state/view/cursorScale"), 100).toInt() / 100.0);
    }
    initCursors();
    initCaches();
    BasicLibrary::ensureInstalled(nullptr);
    prefs.selBit = BitManager::getInstance()->getBit(Bit::Archetype(0), 0.0625f, 0.0625f, 0.0f);
    std::atexit(hobbelstaneExitHook);
    AppServices::installModelServices();
    AppServices::installPanels();

    // 24: the main window (25, the waiting files, open once it is shown).
    MainFormWindow::install();
    AppWindow* window = AppWindow::create(m_filesToOpen.isEmpty());
    AccountDialogsAdapter::attachWindow(window->widget());
    queue->setHandler(window);
    queue->startPolling();
    QCoreApplication::processEvents();

    // 26: the sign-in.
    int rc = 0;
    if (!splash->waitForExit()) {
        qWarning("startup: splash finished without a login -- window never shown, exiting");
    } else {
        // 27 to 29.
        delete splash;
        QWidget* main = window->widget();
        main->show();
        qDebug("startup: main window shown");
        // The waiting files open once the window is up: a big board takes
        // seconds to read and render, and the window shows its progress
        // meanwhile instead of appearing only afterwards.
        if (!m_filesToOpen.isEmpty())
            QTimer::singleShot(0, main, [window, files = m_filesToOpen] {
                for (const QString& path : files) {
                    qDebug("startup: opening %s", qPrintable(path));
                    window->fileOpen(path, true, false, 0, 0);
                }
            });
        if (s_server)
            s_server->start();
        if (crashArmed)
            QTimer::singleShot(1500, main, [main] { CrashReportPrompt::maybePrompt(main); });
        // One chain, not timers of their own: the update check (news, firmware,
        // the program offer) and then the running version's release notes,
        // once per version. Each step waits on its requests in a nested loop;
        // a second timer firing inside one of them would stack its own wait
        // and modal messages on top, and the lower wait could not return
        // until the upper one was answered.
        QTimer::singleShot(2500, Qt::CoarseTimer, main, [window] {
            window->checkForUpdates();
            DownloadManager::getInstance()->showReleaseNotesOnce();
        });
        QTimer::singleShot(0, main, [] { HbTheme::apply(HbTheme::savedMode()); });
        if (options.whenShown)
            QTimer::singleShot(0, main, [main, &options] { options.whenShown(main); });
        rc = app.exec();
    }
    shutdown(rc, window);
    return rc;
}

} // namespace Startup
