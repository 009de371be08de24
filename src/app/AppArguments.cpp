#include "app/AppArguments.h"

#include <QDir>
#include <QFileInfo>

namespace AppArguments {

namespace {

struct ToolRule {
    ToolMode mode;
    const char* flag;
    int minArgc;
    int maxArgc;
};

// Counts include the program's own name.
constexpr ToolRule kRules[] = {
    {ToolMode::GenIndex, "--gen-index", 4, 4},
    {ToolMode::ScanQuality, "--scan-quality", 4, 4},
    {ToolMode::Thumb, "--thumb", 4, 1 << 30},
    {ToolMode::ReproSave, "--repro-save", 4, 4},
    {ToolMode::FwCheck, "--fwcheck", 2, 4},
    {ToolMode::PtnVer, "--ptnver", 5, 5},
    {ToolMode::SaveWithPattern, "--save-with-pattern", 5, 5},
    {ToolMode::DumpProject, "--dump-project", 3, 3},
    {ToolMode::DumpMirror, "--dump-mirror", 3, 3},
    {ToolMode::MirrorCutout, "--mirror-cutout", 2, 2},
};

QString s_launchFolder;

} // namespace

QStringList fromArgv(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    return args;
}

ToolMode toolMode(const QStringList& args)
{
    if (args.size() < 2)
        return ToolMode::None;
    const int argc = int(args.size());
    for (const ToolRule& rule : kRules) {
        if (args.at(1) == QLatin1String(rule.flag))
            return argc >= rule.minArgc && argc <= rule.maxArgc ? rule.mode : ToolMode::None;
    }
    return ToolMode::None;
}

const char* toolFlag(ToolMode mode)
{
    for (const ToolRule& rule : kRules) {
        if (rule.mode == mode)
            return rule.flag;
    }
    return "";
}

bool runsFirst(ToolMode mode)
{
    return mode == ToolMode::GenIndex || mode == ToolMode::ScanQuality;
}

bool isToolRun(const QStringList& args)
{
    return args.size() >= 2 && args.at(1).startsWith(QLatin1String("--"));
}

QString launchFolder()
{
    return s_launchFolder.isEmpty() ? QDir::currentPath() : s_launchFolder;
}

void setLaunchFolder(const QString& folder)
{
    s_launchFolder = folder;
}

QString absolutePath(const QString& path, const QString& launchDir)
{
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    return QDir::cleanPath(QDir(launchDir).absoluteFilePath(path));
}

Desktop parseDesktop(const QStringList& args, const QString& launchDir)
{
    Desktop d;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("-t")) {
            ++d.testMode;
        } else if (a == QLatin1String("-install")) {
            d.requestWithFiles = true;
            ++d.installMode;
        } else if (a == QLatin1String("-firmware")) {
            d.requestWithFiles = true;
            ++d.firmwareMode;
        } else if (a.startsWith(QLatin1Char('-'))) {
            continue;
        } else {
            d.files << absolutePath(a, launchDir);
        }
    }
    if (!d.files.isEmpty()) {
        d.requestWithFiles = true;
        const QString& first = d.files.first();
        if (first.endsWith(QLatin1String(".mpn"), Qt::CaseInsensitive))
            ++d.installMode;
        else if (first.endsWith(QLatin1String(".mwm"), Qt::CaseInsensitive))
            ++d.firmwareMode;
    }
    return d;
}

IpcRequestMode requestMode(const Desktop& desktop)
{
    if (desktop.firmwareMode)
        return 3;
    if (desktop.testMode)
        return 5;
    return 0;
}

} // namespace AppArguments
