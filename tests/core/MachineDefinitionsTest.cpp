/*
 * Exercises machine definition files from disk to lookup: whether one is valid, how its file name
 * becomes a shown name, how shipped copies reach the library folder and how a name leads back to a
 * path. The last test parses definitions from memory for their G-code fields. The file tests work
 * on real files, mostly in temporary folders, and the lookup test also changes the process's
 * working folder and writes to the library's machines folder.
 */
#include "support/LogCapture.h"

#include "core/MachineDefinitions.h"
#include "core/TykSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace machinedefinitionstest {

namespace {

const QByteArray kValid = R"({"machine": {"name": "Router", "extension": "nc", "header": ["G20"]}})";

// The parent folders are made first because tests write straight into nested paths. A failed
// ASSERT_TRUE leaves only this helper, not the calling test. The file closes on return, so the
// code under test finds the data written.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that can't be opened reads as empty, so a missing file fails any comparison with expected
// content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(MachineDefinitions, ValidityIsAMachineObject)
{
    QTemporaryDir dir;
    // Valid means that the text parses, its top level is an object and "machine" in it is an
    // object too, even an empty one. An array around a good definition is not enough.
    const struct {
        QByteArray content;
        bool valid;
    } cases[] = {
        {kValid, true},
        {R"({"machine": {}})", true},
        {R"({"machine": []})", false},
        {R"({"machine": "grbl"})", false},
        {R"({"name": "no machine"})", false},
        {R"([{"machine": {}}])", false},
        {R"({"machine": {"name": )", false},
        {"", false},
        {QByteArray("\xff\xfe\x00{", 4), false},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = dir.path() + QString("/m%1.pp").arg(i++);
        writeFile(path, c.content);
        EXPECT_EQ(readMachineDefinition(path), c.valid) << c.content.toStdString();
    }
    EXPECT_FALSE(readMachineDefinition(dir.path() + "/missing.pp"));
}

TEST(MachineDefinitions, Aliases)
{
    // Some names have an alias of their own, and grbl is matched in either case. For others
    // underscores turn into spaces, so My_Big_Router becomes My Big Router, while a name without
    // underscores stays as it is.
    const struct {
        const char* base;
        const char* shown;
    } cases[] = {
        {"grbl", "generic grbl"},
        {"GRBL", "generic grbl"},
        {"Laguna_mmg", "Laguna"},
        {"Sainsmart", "Sainsmart/Genmitsu"},
        {"X-Carve_gcode", "X-Carve"},
        {"Digital_Wood_Carver", "Digital Wood Carver"},
        {"Sienci_LongMill", "Sienci LongMill"},
        {"My_Big_Router", "My Big Router"},
        {"Shapeoko", "Shapeoko"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(machineNameAlias(c.base), c.shown) << c.base;
}

TEST(MachineDefinitions, InstallNeverOverwritesAValidDefinition)
{
    QTemporaryDir root;
    const QString ship = root.path() + "/data";
    const QString machines = root.path() + "/lib/machines";
    // Four situations: grbl.pp is absent from the library, edited.pp is valid there but differs,
    // broken.pp is unreadable there with a good shipped copy, and bothbad.pp is unreadable on both
    // sides.
    writeFile(ship + "/grbl.pp", kValid);
    writeFile(ship + "/edited.pp", kValid);
    writeFile(ship + "/broken.pp", kValid);
    writeFile(ship + "/bothbad.pp", "not json");
    writeFile(machines + "/edited.pp", R"({"machine": {"name": "mine"}})");
    writeFile(machines + "/broken.pp", "{ truncated");
    writeFile(machines + "/broken.pp.broken", "an older broken copy");
    writeFile(machines + "/bothbad.pp", "also not json");

    LogCapture log;
    installMachineDefinitions(machines, {ship});
    EXPECT_EQ(readFile(machines + "/grbl.pp"), kValid);
    EXPECT_EQ(readFile(machines + "/edited.pp"), R"({"machine": {"name": "mine"}})");
    EXPECT_EQ(readFile(machines + "/broken.pp"), kValid);
    // The newly replaced file takes over the .broken name, so the older broken copy is gone; only
    // the latest is kept.
    EXPECT_EQ(readFile(machines + "/broken.pp.broken"), "{ truncated");
    // With no valid shipped copy to put in its place, even a bad library file stays untouched.
    EXPECT_EQ(readFile(machines + "/bothbad.pp"), "also not json");
    EXPECT_TRUE(log.contains("installed machine definition grbl.pp"));
    EXPECT_TRUE(log.contains("machine definition broken.pp did not load; replacing it (old copy kept as "
                             "broken.pp.broken)"));

    // The machines folder is made with its parents; nothing shipped is logged.
    LogCapture empty;
    QDir().mkpath(root.path() + "/emptyship");
    installMachineDefinitions(root.path() + "/other/lib/machines", {root.path() + "/emptyship"});
    EXPECT_TRUE(QFileInfo(root.path() + "/other/lib/machines").isDir());
    EXPECT_TRUE(empty.contains("no machine definitions shipped in " + root.path() + "/emptyship"));
}

TEST(MachineDefinitions, NamesAndLookup)
{
    // The data folder is found in the working folder; it is resolved once
    // per process, so this is the only test that sets it.
    static QTemporaryDir work;
    // The folder is static so that it outlives the test: the working folder and the resolved data
    // path go on pointing into it.
    QDir::setCurrent(work.path());
    const QString data = work.path() + "/data";
    writeFile(data + "/grbl.pp", kValid);
    writeFile(data + "/Shared.pp", kValid); // installed too, so found twice and listed once
    writeFile(work.path() + "/machines/Extra_Mill.pp", kValid);
    writeFile(data + "/X-Carve(.gcode).pp", kValid);
    writeFile(data + "/generic.pp", kValid);
    // Everything below depends on this folder having been picked up, so the test stops here if it
    // wasn't. Canonical paths keep a symbolic link in the temporary path from causing a mismatch.
    ASSERT_EQ(QFileInfo(TykSettings::appDataDir()).canonicalFilePath(), QFileInfo(data).canonicalFilePath());

    const QString machines = TykSettings::machinesDir();
    EXPECT_EQ(machines, TykSettings::libraryDir() + "/machines");
    // Listing goes by file name, so a definition that doesn't parse still appears as My Router.
    writeFile(machines + "/My_Router.pp", "{ a user's file that does not parse");

    // The order ignores case, putting generic grbl before My Router. X-Carve(.gcode) and generic
    // are left out of the list.
    EXPECT_EQ(TykSettings::machineNames(),
              (QStringList{"Extra Mill", "generic grbl", "My Router", "Shared"}));

    // Lookup reverses the alias without regard to case and turns spaces back into underscores. It
    // also finds a name that the list leaves out, and gives a library path for Nobody, which has
    // no file.
    EXPECT_EQ(TykSettings::machineFilePath("GENERIC GRBL"), machines + "/grbl.pp");
    EXPECT_EQ(TykSettings::machineFilePath("My Router"), machines + "/My_Router.pp");
    EXPECT_EQ(TykSettings::machineFilePath("X-Carve(.gcode)"), machines + "/X-Carve(.gcode).pp");
    EXPECT_EQ(TykSettings::machineFilePath("Extra Mill"), machines + "/Extra_Mill.pp");
    EXPECT_EQ(TykSettings::machineFilePath("Nobody"), machines + "/Nobody.pp");
    // Without the library copy, lookup falls back to the one in the data folder.
    QFile::remove(machines + "/grbl.pp");
    EXPECT_EQ(QFileInfo(TykSettings::machineFilePath("grbl")).canonicalFilePath(),
              QFileInfo(data + "/grbl.pp").canonicalFilePath());
    // The install is done once per process: put back what it gave, for a
    // later run of this test.
    EXPECT_TRUE(QFile::copy(data + "/grbl.pp", machines + "/grbl.pp"));
}

// The G-code route's reading: the extension ends the names of the files it
// writes, so only a plain file-name ending passes.
TEST(MachineDefinitions, GCodeDefinitionAndItsExtension)
{
    const struct {
        QByteArray content;
        bool read;
        const char* label;
    } cases[] = {
        {R"({"machine": {"name": "Router", "extension": "nc", "line-ending": "\r\n",
             "header": ["G20", "G90"], "footer": ["M30"], "toolChange": ["M6"]}})",
         true, "whole"},
        {R"({"machine": {}})", true, "no extension"},
        {R"({"machine": {"extension": "Tap_2-x"}})", true, "letters, digits, _ and -"},
        {R"({"machine": {"extension": "abcdefghijklmnop"}})", true, "16 characters"},
        {R"({"machine": {"extension": "abcdefghijklmnopq"}})", false, "17 characters"},
        {R"({"machine": {"extension": "../../.bashrc"}})", false, "a way out of the folder"},
        {R"({"machine": {"extension": "nc/x"}})", false, "a separator"},
        {R"({"machine": {"extension": "n.c"}})", false, "a dot"},
        {R"({"machine": {"extension": "n\u0000c"}})", false, "a zero character"},
        {R"({"machine": {"extension": "\u00e9"}})", false, "a letter outside ASCII"},
        {R"({"machine": "Router"})", false, "machine is no object"},
        {R"([1, 2])", false, "no object"},
        {"{\"machine\": {", false, "cut short"},
        {R"({"machine": {}, "notes": ")" + QByteArray(1 << 20, 'a') + R"("})", false, "past 1 MiB"},
    };
    for (const auto& c : cases) {
        // A new object per case keeps fields from an earlier parse out of the next.
        GCodeMachineDefinition d;
        EXPECT_EQ(parseGCodeMachineDefinition(c.content, d), c.read) << c.label;
    }
    GCodeMachineDefinition d;
    ASSERT_TRUE(parseGCodeMachineDefinition(cases[0].content, d));
    EXPECT_EQ(d.name, "Router");
    EXPECT_EQ(d.extension, "nc");
    EXPECT_EQ(d.lineEnding, "\r\n");
    EXPECT_EQ(d.header, (QStringList{"G20", "G90"}));
    EXPECT_EQ(d.footer, QStringList{"M30"});
    EXPECT_EQ(d.toolChange, QStringList{"M6"});
}

} // namespace machinedefinitionstest
