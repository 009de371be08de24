// Finding the sculpting program: the configured executable file first, then
// the known application bundles.
#include "platform/sculpt/SculptingProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// setPermissions replaces the whole permission set, so without the flag nobody may execute the
// file. The path comes back unchanged, which lets a test create the file and name it in one
// expression.
QString makeFile(const QString& path, bool executable)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    file.setPermissions(perms);
    return path;
}

} // namespace

TEST(SculptingProgram, NothingInstalledFindsNothing)
{
    QTemporaryDir root;
    const SculptingProgram found = SculptingProgram::find(QString(), root.path());
    EXPECT_FALSE(found.found());
    EXPECT_TRUE(found.executable().isEmpty());
}

TEST(SculptingProgram, TheNewerBundleWinsOverTheOlder)
{
    QTemporaryDir root;
    // Only the folder is made, with no program inside it, yet the bundle counts as found:
    // recognition rests on the folder.
    QDir(root.path()).mkpath(QStringLiteral("fennimold2.app/Contents/MacOS"));
    SculptingProgram found = SculptingProgram::find(QString(), root.path());
    EXPECT_EQ(found.folder, root.path() + QStringLiteral("/fennimold2.app/Contents/MacOS"));
    EXPECT_EQ(found.program, QStringLiteral("./fennimold2"));

    // The older bundle stays in place, so the second search has both to choose from. The program's
    // name does not follow the bundle's: this folder yields ./fennimold3.
    QDir(root.path()).mkpath(QStringLiteral("Hobbelstane Fennimold 3.app/Contents/MacOS"));
    found = SculptingProgram::find(QString(), root.path());
    EXPECT_EQ(found.folder, root.path() + QStringLiteral("/Hobbelstane Fennimold 3.app/Contents/MacOS"));
    EXPECT_EQ(found.program, QStringLiteral("./fennimold3"));
    EXPECT_EQ(found.executable(), found.folder + QStringLiteral("/fennimold3"));
    EXPECT_TRUE(found.readsRealHeights());
}

TEST(SculptingProgram, TheConfiguredExecutableComesFirst)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("fennimold2.app/Contents/MacOS"));
    const QString program = makeFile(root.filePath(QStringLiteral("sculptor")), true);
    const SculptingProgram found = SculptingProgram::find(program, root.path());
    // The configured path is split into its folder and a name prefixed with ./, and executable()
    // joins the two again without the prefix.
    EXPECT_EQ(found.folder, root.path());
    EXPECT_EQ(found.program, QStringLiteral("./sculptor"));
    EXPECT_EQ(found.executable(), program);
    EXPECT_FALSE(found.readsRealHeights());
}

// The setting names a file, never a command line: anything else is passed
// over for the installed bundles.
TEST(SculptingProgram, AConfiguredNameThatIsNoExecutableFileIsPassedOver)
{
    QTemporaryDir root;
    const QString plain = makeFile(root.filePath(QStringLiteral("notes.txt")), false);
    // In turn: a file without the execute bit, a folder (whose own execute bit must not pass it
    // off as a program), a path with nothing there, and a command line.
    const QString cases[] = {
        plain,
        root.path(),
        root.filePath(QStringLiteral("missing")),
        QStringLiteral("/bin/sh -c 'touch %1'").arg(root.filePath(QStringLiteral("pwned"))),
    };
    for (const QString& configured : cases) {
        SCOPED_TRACE(configured.toStdString());
        // No bundle exists yet, so a rejected name has nothing to fall back on and found() is
        // false.
        EXPECT_FALSE(SculptingProgram::find(configured, root.path()).found());
    }
    QDir(root.path()).mkpath(QStringLiteral("fennimold2.app/Contents/MacOS"));
    EXPECT_EQ(SculptingProgram::find(plain, root.path()).program, QStringLiteral("./fennimold2"));
    // This file would exist only if the command line had been run.
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("pwned"))));
}

TEST(SculptingProgram, RealHeightsFollowTheProgramsName)
{
    // The match is case-sensitive and finds the name anywhere in the string: my-fennimold3-fake
    // passes, Fennimold3 does not, nor does fennimold without its digit.
    const struct {
        const char* program;
        bool real;
    } cases[] = {
        {"./fennimold3", true},     {"./fennimold2", true},       {"./fennimold", false},
        {"./my-fennimold3-fake", true}, {"./Fennimold3", false},  {"./sculptor", false},
    };
    for (const auto& c : cases) {
        SculptingProgram p{QStringLiteral("/x"), QLatin1String(c.program)};
        EXPECT_EQ(p.readsRealHeights(), c.real) << c.program;
    }
}
