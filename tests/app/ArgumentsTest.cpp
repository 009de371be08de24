/*
 * Checks how a command line is sorted into a tool run or a desktop start. Both tables feed a full
 * argument list, program name first, to AppArguments and compare the answers row by row. Tool rows
 * look at toolMode and isToolRun; desktop rows pass through parseDesktop, whose result then goes
 * to requestMode. The functions get their input as parameters, so the rows are independent of one
 * another.
 */
#include "app/AppArguments.h"

#include <gtest/gtest.h>

namespace argumentstest {

using AppArguments::ToolMode;

namespace {

// Puts a program name in front, as in a real argument list; the flags under test start at index 1.
QStringList argv(std::initializer_list<const char*> rest)
{
    QStringList args{QStringLiteral("hobbelstane")};
    for (const char* a : rest)
        args << QString::fromUtf8(a);
    return args;
}

// mode and toolRun are kept apart because they can disagree: a tool flag with the wrong number of
// values is a tool run without a mode.
struct ToolCase {
    std::initializer_list<const char*> args;
    ToolMode mode;
    bool toolRun;
};

} // namespace

TEST(AppArguments, ToolModesByFlagAndCount)
{
    // In these rows the first argument decides whether it is a tool run. "--thumb a" is one with
    // mode None, as is "--unknown", while "-t --thumb a b" is not, although it holds a complete
    // tool call further on.
    const ToolCase cases[] = {
        {{}, ToolMode::None, false},
        {{"--thumb", "a", "b"}, ToolMode::Thumb, true},
        {{"--thumb", "a", "b", "c", "d"}, ToolMode::Thumb, true},
        {{"--thumb", "a"}, ToolMode::None, true},
        {{"--gen-index", "a"}, ToolMode::None, true},
        {{"--gen-index", "a", "b"}, ToolMode::GenIndex, true},
        {{"--scan-quality", "a", "b"}, ToolMode::ScanQuality, true},
        {{"--fwcheck"}, ToolMode::FwCheck, true},
        {{"--fwcheck", "a", "b", "c"}, ToolMode::None, true},
        {{"--ptnver", "a", "b", "c"}, ToolMode::PtnVer, true},
        {{"--mirror-cutout"}, ToolMode::MirrorCutout, true},
        {{"--mirror-cutout", "x"}, ToolMode::None, true},
        {{"--dump-project", "p"}, ToolMode::DumpProject, true},
        {{"--unknown"}, ToolMode::None, true},
        {{"-t", "--thumb", "a", "b"}, ToolMode::None, false},
    };
    for (const ToolCase& c : cases) {
        const QStringList args = argv(c.args);
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(AppArguments::toolMode(args), c.mode);
        EXPECT_EQ(AppArguments::isToolRun(args), c.toolRun);
    }
    EXPECT_TRUE(AppArguments::runsFirst(ToolMode::GenIndex));
    EXPECT_FALSE(AppArguments::runsFirst(ToolMode::Thumb));
}

TEST(AppArguments, DesktopFlagsFilesAndRequestMode)
{
    const QString launch = QStringLiteral("/home/u/work");
    struct Case {
        std::initializer_list<const char*> args;
        QStringList files;
        bool withFiles;
        int install;
        int firmware;
        int test;
        IpcRequestMode mode;
    };
    // The mode follows from the other fields: "-t a.hbp" gives 5, and adding "-firmware" gives 3,
    // so firmware goes before test. A lone LIB.MPN or fw.MWM switches its mode on without a flag
    // and in capitals too, but fw.mwm next to a second file does not. Relative names are joined to
    // the launch folder and tidied: "../up/q.hbp" from /home/u/work becomes /home/u/up/q.hbp.
    const Case cases[] = {
        {{}, {}, false, 0, 0, 0, 0},
        {{"-install"}, {}, true, 1, 0, 0, 0},
        {{"-t", "a.hbp"}, {"/home/u/work/a.hbp"}, true, 0, 0, 1, 5},
        {{"-t", "-firmware", "a.hbp"}, {"/home/u/work/a.hbp"}, true, 0, 1, 1, 3},
        {{"LIB.MPN"}, {"/home/u/work/LIB.MPN"}, true, 1, 0, 0, 0},
        {{"fw.MWM"}, {"/home/u/work/fw.MWM"}, true, 0, 1, 0, 3},
        {{"a.hbp", "fw.mwm"}, {"/home/u/work/a.hbp", "/home/u/work/fw.mwm"}, true, 0, 0, 0, 0},
        // The parser leaves out a tool flag (the command-line check has refused
        // one with the wrong count before).
        {{"--gen-index", "x.ptn"}, {"/home/u/work/x.ptn"}, true, 0, 0, 0, 0},
        // Flags are spelled exactly; unknown dashed arguments are dropped.
        {{"-T", "-Install", "-x"}, {}, false, 0, 0, 0, 0},
        {{"/abs/p.hbp", "../up/q.hbp", "sub/./r.hbp"},
         {"/abs/p.hbp", "/home/u/up/q.hbp", "/home/u/work/sub/r.hbp"}, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const QStringList args = argv(c.args);
        SCOPED_TRACE(args.join(' ').toStdString());
        const AppArguments::Desktop d = AppArguments::parseDesktop(args, launch);
        EXPECT_EQ(d.files, c.files);
        EXPECT_EQ(d.requestWithFiles, c.withFiles);
        EXPECT_EQ(d.installMode, c.install);
        EXPECT_EQ(d.firmwareMode, c.firmware);
        EXPECT_EQ(d.testMode, c.test);
        EXPECT_EQ(AppArguments::requestMode(d), c.mode);
    }
}

TEST(AppArguments, PathsKeepNonLatinLettersAndCommas)
{
    const QStringList args{QStringLiteral("hobbelstane"), QStringLiteral("Brett, groß.hbp")};
    const AppArguments::Desktop d = AppArguments::parseDesktop(args, QStringLiteral("/w"));
    // The comma and the space must not split the name: one argument stays one file.
    EXPECT_EQ(d.files, QStringList{QStringLiteral("/w/Brett, groß.hbp")});
}

} // namespace argumentstest
