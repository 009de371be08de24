/*
 * Sorts the program's arguments into a tool run, an answer such as help, version or a refusal, or
 * a desktop request with files and modes. One rule table feeds the tool matching, the command-line
 * check and the usage text, so a new row reaches all three. Position 0 of a list is the program
 * itself, so scans start at 1. The launch folder is the only state that changes here, and
 * parseDesktop does not read it but takes its folder as a parameter.
 */
#include "app/AppArguments.h"

#include "core/Version.h"

#include <QDir>
#include <QFileInfo>

namespace AppArguments {

namespace {

// One row per tool mode. The flag must equal the first argument exactly, and the size of the whole
// list must lie between the two limits, both included.
struct ToolRule {
    ToolMode mode;
    const char* flag;
    // For --ptnver both limits are 5: program, flag, VERSION, INPUT and OUTPUT. The 1 << 30 of
    // --thumb leaves its count practically open.
    int minArgc;
    int maxArgc;
    // What the usage shows: the arguments after the flag, and what the mode does.
    const char* arguments;
    const char* purpose;
};

// Counts include the program's own name.
constexpr ToolRule kRules[] = {
    {ToolMode::GenIndex, "--gen-index", 4, 4, "FOLDER OUTPUT",
     "write the built-in search index of a folder tree of patterns"},
    {ToolMode::ScanQuality, "--scan-quality", 4, 4, "SOURCE CSV",
     "score the patterns of a collection or folder into a CSV table"},
    {ToolMode::Thumb, "--thumb", 4, 1 << 30, "SOURCE OUTPUT [WIDTH HEIGHT]",
     "render the thumbnails of a pattern file or folder as PNG"},
    {ToolMode::ReproSave, "--repro-save", 4, 4, "PATTERN OUTPUT",
     "place a pattern on a new board and save the project"},
    {ToolMode::FwCheck, "--fwcheck", 2, 4, "[fetch [gui]]",
     "report the firmware images held and offered (fetch: download them)"},
    {ToolMode::PtnVer, "--ptnver", 5, 5, "VERSION INPUT OUTPUT",
     "rewrite a pattern file at a pattern data version (0: natural, 1 to 11)"},
    {ToolMode::SaveWithPattern, "--save-with-pattern", 5, 5, "PROJECT PATTERN OUTPUT",
     "add a pattern to a project and save it as OUTPUT"},
    {ToolMode::DumpProject, "--dump-project", 3, 3, "PROJECT", "print a report of a project file"},
    {ToolMode::DumpMirror, "--dump-mirror", 3, 3, "PROJECT", "print the mirrored carvings of a project file"},
    {ToolMode::MirrorCutout, "--mirror-cutout", 2, 2, "", "run the self-test of cut-outs on mirrored carvings"},
};

// Empty until setLaunchFolder() stores a folder; until then launchFolder() gives the working
// directory of the moment, which can change between calls.
QString s_launchFolder;

} // namespace

QStringList fromArgv(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    return args;
}

// None stands for two cases: no tool flag in first place, or a known flag with a wrong count. For
// example --dump-project alone makes a list of 2, below its minimum of 3. checkCommandLine() tells
// the two apart.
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

// ToolMode::None has no row and gives an empty string, not null.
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

// Judges by the two dashes alone, so an unknown option or a tool flag with a wrong count is also a
// tool run here, although toolMode() gives None for it.
bool isToolRun(const QStringList& args)
{
    return args.size() >= 2 && args.at(1).startsWith(QLatin1String("--"));
}

// The first argument that decides ends the check: "--version --bogus" asks for the version, while
// "--bogus --version" is an error. File names and single-dash options other than the help and
// version spellings pass through.
CommandLine checkCommandLine(const QStringList& args)
{
    const auto isHelp = [](const QString& a) {
        return a == QLatin1String("--help") || a == QLatin1String("-help") || a == QLatin1String("-h");
    };
    const auto isVersion = [](const QString& a) {
        return a == QLatin1String("--version") || a == QLatin1String("-version");
    };
    const auto ruleOf = [](const QString& a) -> const ToolRule* {
        for (const ToolRule& rule : kRules) {
            if (a == QLatin1String(rule.flag))
                return &rule;
        }
        return nullptr;
    };
    CommandLine line;
    if (args.size() >= 2) {
        if (const ToolRule* rule = ruleOf(args.at(1))) {
            // The mode's arguments are its own, even those that look like options.
            if (toolMode(args) == ToolMode::None) {
                line.kind = CommandLine::Error;
                // An empty arguments text marks a mode that takes none. "--mirror-cutout x" has a
                // count of 3 against a maximum of 2 and is answered with "--mirror-cutout takes no
                // arguments".
                line.error = *rule->arguments
                                 ? QStringLiteral("%1 takes %2").arg(QLatin1String(rule->flag),
                                                                     QLatin1String(rule->arguments))
                                 : QStringLiteral("%1 takes no arguments").arg(QLatin1String(rule->flag));
            }
            return line;
        }
    }
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (isHelp(a)) {
            line.kind = CommandLine::Help;
        } else if (isVersion(a)) {
            line.kind = CommandLine::Version;
        } else if (ruleOf(a)) {
            // A tool flag in first place has already returned above, so this one stands at
            // position 2 or later.
            line.kind = CommandLine::Error;
            // A bare "--" is let through by the size test below; anything longer that begins with
            // two dashes and was not matched before is refused.
            line.error = QStringLiteral("the tool mode %1 must be the first argument").arg(a);
        } else if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            line.kind = CommandLine::Error;
            line.error = QStringLiteral("unknown option '%1'").arg(a);
        } else {
            // Skips the return below, which belongs to the deciding branches only.
            continue;
        }
        return line;
    }
    return line;
}

QString usage()
{
    QString text = QStringLiteral(
        "Usage: hobbelstane [-t] [-install] [-firmware] [FILE...]\n"
        "       hobbelstane TOOL-MODE [ARGUMENTS...]\n"
        "       hobbelstane --help | --version\n"
        "\n"
        "Opens each FILE in the running Hobbelstane, or starts it with them: projects\n"
        "(.tvn, .tbn, .mpc), templates (.tvt), patterns (.ptn), raw patterns (.ptr)\n"
        "and pattern collections (.mpn, .mpn5). When the first FILE ends in .mpn the\n"
        "collections are imported into the library and the program ends; when it\n"
        "ends in .mwm the files go to the running program as firmware images.\n"
        "\n"
        "Options:\n"
        "  -t          a test run: the running program takes the files in test mode\n"
        "  -install    import the given pattern collections into the library and end\n"
        "  -firmware   hand the given files to the running program as firmware images\n"
        "  -h, --help  show this text and end\n"
        "  --version   show the program's name and version and end\n"
        "Other arguments that begin with a single dash are ignored.\n"
        "\n"
        "Tool modes (no window; the mode's flag comes first):\n");
    for (const ToolRule& rule : kRules) {
        // Trimming removes the blank that an empty arguments text leaves behind the flag.
        text += QStringLiteral("  ") + QStringLiteral("%1 %2").arg(QLatin1String(rule.flag), QLatin1String(rule.arguments)).trimmed();
        text += QStringLiteral("\n        %1\n").arg(QLatin1String(rule.purpose));
    }
    text += QStringLiteral(
        "\n"
        "Exit status: 0 when done, 2 for a command line that is refused; each tool\n"
        "mode has statuses of its own.\n");
    return text;
}

QString versionText()
{
    return QStringLiteral("Hobbelstane %1 (build %2)\n").arg(QString::fromUtf8(Version::s_version)).arg(Version::s_buildNum);
}

QString launchFolder()
{
    return s_launchFolder.isEmpty() ? QDir::currentPath() : s_launchFolder;
}

void setLaunchFolder(const QString& folder)
{
    s_launchFolder = folder;
}

// An empty path stays empty instead of turning into the folder itself. With the folder /work/in,
// "../a.ptn" becomes /work/a.ptn.
QString absolutePath(const QString& path, const QString& launchDir)
{
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    return QDir::cleanPath(QDir(launchDir).absoluteFilePath(path));
}

// Does not refuse anything: arguments with an unknown dash option are skipped, so refusals must
// come from checkCommandLine(). The modes are counters, raised by an option and again by the first
// file's ending; requestMode() only asks whether they are nonzero.
Desktop parseDesktop(const QStringList& args, const QString& launchDir)
{
    Desktop d;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("-t")) {
            ++d.testMode;
        } else if (a == QLatin1String("-install")) {
            // Set by the option itself, even when no file follows; -t does not set it.
            d.requestWithFiles = true;
            ++d.installMode;
        } else if (a == QLatin1String("-firmware")) {
            d.requestWithFiles = true;
            ++d.firmwareMode;
        } else if (a.startsWith(QLatin1Char('-'))) {
            // A file whose name begins with a dash is skipped too, unless it is given with a path,
            // as in ./-a.ptn.
            continue;
        } else {
            d.files << absolutePath(a, launchDir);
        }
    }
    if (!d.files.isEmpty()) {
        d.requestWithFiles = true;
        // Only the first file chooses the mode, whatever follows it. "set.MPN" raises installMode,
        // but "set.mpn5" does not, since it ends differently.
        const QString& first = d.files.first();
        if (first.endsWith(QLatin1String(".mpn"), Qt::CaseInsensitive))
            ++d.installMode;
        else if (first.endsWith(QLatin1String(".mwm"), Qt::CaseInsensitive))
            ++d.firmwareMode;
    }
    return d;
}

// Firmware is asked first and so wins over test mode: "-t -firmware" gives 3, "-t" alone 5.
// installMode has no part in this; with it alone the result is 0.
IpcRequestMode requestMode(const Desktop& desktop)
{
    if (desktop.firmwareMode)
        return 3;
    if (desktop.testMode)
        return 5;
    return 0;
}

} // namespace AppArguments
