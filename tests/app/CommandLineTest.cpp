// The program's own command line: the usage, the version and refused command
// lines are answered before anything starts.
#include "app/AppArguments.h"
#include "core/Version.h"
#include "ToolRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace commandlinetest {

namespace {

constexpr const char* Hint = "Try 'hobbelstane --help' for more information.\n";

QStringList argv(const QStringList& rest)
{
    return QStringList{QStringLiteral("hobbelstane")} + rest;
}

} // namespace

// Which command lines run, which are answered and which are refused, and
// with what line. Arguments after a tool mode's flag are the mode's own.
TEST(CommandLine, KindsAndRefusals)
{
    using Line = AppArguments::CommandLine;
    struct Case {
        QStringList args;
        Line::Kind kind;
        QString error;
    };
    const Case cases[] = {
        {{}, Line::Run, {}},
        {{"-t", "-install", "-firmware", "a.tvn", "b.mpn"}, Line::Run, {}},
        // One dash: no flag of ours, ignored as before (the desktop and Qt pass such things).
        {{"-psn_0_1234", "-x", "--", "a.tvn"}, Line::Run, {}},
        {{"--gen-index", "a", "b"}, Line::Run, {}},
        {{"--thumb", "a", "b", "64", "48"}, Line::Run, {}},
        {{"--fwcheck", "fetch", "gui"}, Line::Run, {}},
        {{"--dump-project", "--help"}, Line::Run, {}},
        {{"--help"}, Line::Help, {}},
        {{"-h"}, Line::Help, {}},
        {{"-help"}, Line::Help, {}},
        {{"a.tvn", "--help"}, Line::Help, {}},
        {{"--version"}, Line::Version, {}},
        {{"-version"}, Line::Version, {}},
        {{"--version", "--help"}, Line::Version, {}},
        {{"--bogus"}, Line::Error, "unknown option '--bogus'"},
        {{"a.tvn", "--help=x"}, Line::Error, "unknown option '--help=x'"},
        {{"--bogus", "--help"}, Line::Error, "unknown option '--bogus'"},
        {{"--dump-project"}, Line::Error, "--dump-project takes PROJECT"},
        {{"--gen-index", "a"}, Line::Error, "--gen-index takes FOLDER OUTPUT"},
        {{"--thumb", "a"}, Line::Error, "--thumb takes SOURCE OUTPUT [WIDTH HEIGHT]"},
        {{"--fwcheck", "a", "b", "c"}, Line::Error, "--fwcheck takes [fetch [gui]]"},
        {{"--mirror-cutout", "x"}, Line::Error, "--mirror-cutout takes no arguments"},
        {{"-t", "--thumb", "a", "b"}, Line::Error, "the tool mode --thumb must be the first argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Line line = AppArguments::checkCommandLine(argv(c.args));
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.error, c.error);
    }
}

TEST(CommandLine, UsageNamesEveryToolModeAndFlag)
{
    const QString usage = AppArguments::usage();
    EXPECT_TRUE(usage.startsWith("Usage: hobbelstane [-t] [-install] [-firmware] [FILE...]\n"));
    for (int m = int(AppArguments::ToolMode::GenIndex); m <= int(AppArguments::ToolMode::MirrorCutout); ++m) {
        const QString flag = QString::fromLatin1(AppArguments::toolFlag(AppArguments::ToolMode(m)));
        ASSERT_FALSE(flag.isEmpty()) << m;
        EXPECT_TRUE(usage.contains(QRegularExpression("\n  " + QRegularExpression::escape(flag) + "[ \n]")))
            << flag.toStdString();
    }
    for (const char* option : {"\n  -t ", "\n  -install ", "\n  -firmware ", "--help", "--version"})
        EXPECT_TRUE(usage.contains(option)) << option;
    for (const QString& line : usage.split('\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}

// The program itself, without any display: a run that built its application
// object, let alone a window or a hand-over to a running instance, would end
// at once for want of a display, and would leave its logs in the profile.
TEST(CommandLine, AnsweredWithoutDisplayOrProfile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString version = QStringLiteral("Hobbelstane %1 (build %2)\n")
                                .arg(QString::fromLatin1(Version::s_version))
                                .arg(Version::s_buildNum);
    struct Case {
        QStringList args;
        int status;
        QString out;
        QString err;
    };
    const Case cases[] = {
        {{"--help"}, 0, AppArguments::usage(), {}},
        {{"-h", "a.tvn"}, 0, AppArguments::usage(), {}},
        {{"--version"}, 0, version, {}},
        {{"-version"}, 0, version, {}},
        {{"--bogus"}, 2, {}, "hobbelstane: unknown option '--bogus'\n" + QString(Hint)},
        {{"a.tvn", "--no-such-option"}, 2, {}, "hobbelstane: unknown option '--no-such-option'\n" + QString(Hint)},
        {{"--dump-project"}, 2, {}, "hobbelstane: --dump-project takes PROJECT\n" + QString(Hint)},
        {{"--ptnver", "5", "in.ptn"}, 2, {}, "hobbelstane: --ptnver takes VERSION INPUT OUTPUT\n" + QString(Hint)},
        {{"-t", "--dump-mirror", "p.tvn"},
         2,
         {},
         "hobbelstane: the tool mode --dump-mirror must be the first argument\n" + QString(Hint)},
    };
    const QList<QPair<QString, QString>> env{{"HOME", home.path()},
                                             {"XDG_CONFIG_HOME", home.path() + "/config"},
                                             {"XDG_DATA_HOME", home.path() + "/data"},
                                             {"XDG_CACHE_HOME", home.path() + "/cache"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = runTool(c.args, home.path(), env, false, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
}

} // namespace commandlinetest
