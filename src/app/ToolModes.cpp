#include "app/ToolModes.h"

#include "app/AppServices.h"
#include "app/DataFolder.h"
#include "app/ToolModesIndex.h"
#include "core/Log.h"

#include <QApplication>

#include <cstdio>

namespace ToolModes {

namespace {

int notAvailable(AppArguments::ToolMode mode)
{
    std::fprintf(stderr, "hobbelstane: the tool mode %s is not available in this build\n",
                 AppArguments::toolFlag(mode));
    return NotAvailable;
}

} // namespace

bool choosePlatform(AppArguments::ToolMode mode, const QStringList& args, QString* why)
{
    // With a display the desktop's own platform stays: its OpenGL draws the
    // thumbnails, which the offscreen platform's does not.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const bool window = mode == AppArguments::ToolMode::FwCheck && args.value(3) == QLatin1String("gui");
    if (!window) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    if (why)
        *why = QStringLiteral("%1 gui shows a progress window, and no display is set (DISPLAY)")
                   .arg(QLatin1String(AppArguments::toolFlag(mode)));
    return false;
}

QString pathArgument(const QStringList& args, int index)
{
    // The modes that move into the data folder read their paths after the
    // move: a relative path means the folder the program was started in.
    return AppArguments::absolutePath(args.value(index), AppArguments::launchFolder());
}

int runFirst(AppArguments::ToolMode mode, int argc, char** argv)
{
    const QStringList args = AppArguments::fromArgv(argc, argv);
    QApplication app(argc, argv);
    initUtil();
    switch (mode) {
    case AppArguments::ToolMode::GenIndex:
        return PatternIndexTool::generate(pathArgument(args, 2), pathArgument(args, 3));
    case AppArguments::ToolMode::ScanQuality:
        return scanQuality(pathArgument(args, 2), pathArgument(args, 3));
    default:
        return notAvailable(mode);
    }
}

int run(AppArguments::ToolMode mode, const QStringList& args)
{
    DataFolder::enterDataFolder(QCoreApplication::applicationDirPath());
    initUtil();
    // The model's services as the desktop has them: without the renderer a
    // board renders nothing, without the loaders a project with pockets or
    // vector groups cannot be read.
    AppServices::installModelServices();
    switch (mode) {
    case AppArguments::ToolMode::PtnVer:
        return patternVersion(args.value(2), pathArgument(args, 3), pathArgument(args, 4));
    case AppArguments::ToolMode::Thumb:
        return thumbnails(args);
    case AppArguments::ToolMode::ReproSave:
        return reproSave(args);
    case AppArguments::ToolMode::SaveWithPattern:
        return saveWithPattern(args);
    case AppArguments::ToolMode::DumpProject:
        return dumpProject(args);
    case AppArguments::ToolMode::MirrorCutout:
        return mirrorCutout(args);
    case AppArguments::ToolMode::DumpMirror:
        return dumpMirror(args);
    case AppArguments::ToolMode::FwCheck:
        return firmwareCheck(args);
    default:
        return notAvailable(mode);
    }
}

} // namespace ToolModes
