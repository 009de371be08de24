/*
 * Tests which settings store a program start picks and fills, how the library folder is copied,
 * and how recent files, jigs and board defaults are kept. Calling setUserScope() plays the part of
 * a program start: it makes the class look at the stores afresh and forget the board defaults it
 * holds in memory. The stores and that memory outlive a single test, so tests that depend on them
 * first clear the stores or keys concerned, or begin a new start.
 */
#include "support/LogCapture.h"

#include "core/TykSettings.h"
#include "core/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QSettings store(const char* app)
{
    // QSettings can be neither copied nor moved. Returning the temporary works because C++17
    // builds it directly in the caller's variable; a named local could not be returned.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Hobbelstane", app);
}

void clearStore(const char* app)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Hobbelstane", app);
    // Removes the store's whole content for this user, not just the keys a test wrote. The sync()
    // then writes the removal out before another QSettings object reads the store.
    s.clear();
    s.sync();
}

void touch(const QString& path, const QByteArray& content = "x")
{
    // QFile::open() does not create missing folders, so they are made first. Opening with
    // WriteOnly truncates, so a second call on the same path replaces the content.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // On failure this leaves the helper, not the calling test, and it compiles here because the
    // helper returns void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The key that marks a store as used by the beta of exactly this version. A true value under it in
// Ver6 makes the next start choose Ver6_BETA.
QString betaKey()
{
    return QStringLiteral("version/") + QString::fromLatin1(Version::s_fullVersion);
}

} // namespace

TEST(TykSettings, FirstStartTakesOverThePreviousEditionOnce)
{
    for (const char* s : {"Ver6", "Ver5", "Ver6_BETA", "Ver5_BETA"})
        clearStore(s);
    {
        // The inner scope destroys this object, and so writes its values out, before the start
        // below looks for an earlier store.
        QSettings old(QSettings::NativeFormat, QSettings::UserScope, "Hobbelstane", "Ver5");
        old.setValue("a/one", 1);
        old.setValue("b", "two");
        // QSettings drops the leading slash, so this is the key files/recent. With a/one and b it
        // makes the 3 settings named in the log message.
        old.setValue("/files/recent", QStringList{"/x.tvn"});
    }
    LogCapture log;
    TykSettings::setUserScope();
    EXPECT_EQ(TykSettings::settingsApplicationName(), "Ver6");
    EXPECT_FALSE(TykSettings::isBeta());
    EXPECT_TRUE(log.contains("TykSettings: migrated 3 settings from Ver5 to Ver6"));
    EXPECT_EQ(TykSettings().value("a/one").toInt(), 1);
    EXPECT_EQ(TykSettings().recentFilesList(), QStringList{"/x.tvn"});

    // A later start finds the store filled and copies nothing.
    TykSettings().setValue("b", "changed");
    LogCapture again;
    // A second copy would bring back "two" for b, so the changed value and the silent log together
    // show that nothing was taken over.
    TykSettings::setUserScope();
    TykSettings::settingsApplicationName();
    EXPECT_FALSE(again.contains("migrated"));
    EXPECT_EQ(TykSettings().value("b").toString(), "changed");
}

TEST(TykSettings, BetaLineFillsFromTheRegularStoreBeforeTheOldBeta)
{
    for (const char* s : {"Ver6", "Ver5", "Ver6_BETA", "Ver5_BETA"})
        clearStore(s);
    {
        auto ver6 = store("Ver6");
        ver6.setValue(betaKey(), true);
        // "from" is in both stores with different values and tells which one was copied. "only5"
        // exists in Ver5_BETA alone, so its absence shows that the two were not merged.
        ver6.setValue("from", "ver6");
        auto ver5b = store("Ver5_BETA");
        ver5b.setValue("from", "ver5beta");
        ver5b.setValue("only5", 1);
    }
    LogCapture log;
    TykSettings::setUserScope();
    EXPECT_EQ(TykSettings::settingsApplicationName(), "Ver6_BETA");
    EXPECT_TRUE(TykSettings::isBeta());
    EXPECT_EQ(TykSettings().value("from").toString(), "ver6");
    EXPECT_FALSE(TykSettings().contains("only5"));
    EXPECT_FALSE(log.contains("Ver5_BETA"));

    // This removes the beta mark together with Ver6, while Ver5_BETA keeps its values. A leftover
    // store of the old beta must not by itself turn the next start into a beta.
    clearStore("Ver6");
    clearStore("Ver6_BETA");
    TykSettings::setUserScope();
    EXPECT_FALSE(TykSettings::settingsApplicationName().contains("BETA"));
}

TEST(TykSettings, BetaMarkerBesideTheProgram)
{
    QTemporaryDir root;
    // The marker is looked for in two places: beta inside the program's folder, and Resources/beta
    // next to that folder. An empty program path finds no marker.
    const QString app = root.path() + "/MacOS";
    QDir().mkpath(app);
    EXPECT_FALSE(TykSettings::betaMarkerBeside(app));
    QDir().mkpath(root.path() + "/Resources/beta"); // a folder counts
    EXPECT_TRUE(TykSettings::betaMarkerBeside(app));
    // The folder has to go first, or it would still give true and the check of the file would
    // prove nothing.
    QDir(root.path() + "/Resources/beta").removeRecursively();
    touch(app + "/beta"); // so does a file
    EXPECT_TRUE(TykSettings::betaMarkerBeside(app));
    EXPECT_FALSE(TykSettings::betaMarkerBeside(QString()));
}

TEST(TykSettings, MyPatternsFolderChoice)
{
    // An exact "My Patterns" wins over a numbered one. Otherwise a name matches without regard to
    // case, with or without a leading number, but not with other words in between: "3_Not My
    // Patterns" is refused. With no match the answer is the plain default name, even if the folder
    // is empty.
    const struct {
        QStringList folders;
        QString expected;
    } cases[] = {
        {{"My Patterns", "01_My Patterns"}, "My Patterns"},
        {{"02_my patterns"}, "02_my patterns"},
        {{"my patterns", "Other"}, "my patterns"},
        {{"Other", "3_Not My Patterns"}, "My Patterns"},
        {{}, "My Patterns"},
    };
    for (const auto& c : cases) {
        QTemporaryDir lib;
        for (const QString& f : c.folders)
            QDir(lib.path()).mkdir(f);
        EXPECT_EQ(TykSettings::myPatternsDirIn(lib.path()), lib.path() + "/" + c.expected)
            << c.folders.join(",").toStdString();
    }
    // Two numbered folders: the first listed wins; the listing is the file
    // system's, so only check that one of them is taken.
    QTemporaryDir lib;
    QDir(lib.path()).mkdir("02_my patterns");
    QDir(lib.path()).mkdir("01_My Patterns");
    const QString got = QFileInfo(TykSettings::myPatternsDirIn(lib.path())).fileName();
    EXPECT_TRUE(got == "02_my patterns" || got == "01_My Patterns");
}

TEST(TykSettings, LibraryCopyStoppedByTheUserIsResumedNextStart)
{
    QTemporaryDir home;
    const QString old = home.path() + "/Hobbelstane";
    for (const char* f : {"My Patterns/a.ptn", "My Patterns/b.ptn", "c.txt", "sub/d.tvn", "sub/deep/e.tvn"})
        touch(old + "/" + f);
    // Hidden files count as part of the library: the five files above and this one make 6.
    touch(old + "/.hidden");
    EXPECT_EQ(TykSettings::scanLibraryDir(old), 6);

    QList<qint64> seen;
    // The callback runs after a file is copied, and returning false stops the copy. It gives true
    // for 1 and 2 and false for 3, so three files are in place when the copy ends and the ready
    // marker is not written.
    TykSettings::setLibraryCloneProgress([&](qint64 copied, qint64 total, const QString&) {
        seen << copied;
        EXPECT_EQ(total, 6);
        return copied < 3;
    });
    const QString lib = TykSettings::prepareLibraryDir(home.path(), false);
    EXPECT_EQ(lib, home.path() + "/Hobbelstane6");
    EXPECT_EQ(seen, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(TykSettings::scanLibraryDir(lib), 3);
    EXPECT_FALSE(QFileInfo::exists(lib + "/.p6_library_ready"));
    // "My Patterns" goes first.
    EXPECT_TRUE(QFileInfo::exists(lib + "/My Patterns/a.ptn"));

    // A copy the user has changed meanwhile is kept.
    touch(lib + "/My Patterns/a.ptn", "mine");
    seen.clear();
    TykSettings::setLibraryCloneProgress([&](qint64 copied, qint64, const QString&) {
        seen << copied;
        return true;
    });
    TykSettings::prepareLibraryDir(home.path(), false);
    // The resumed run counts from 1 again and also reports the files that are already there, so
    // the progress reaches 6 of 6 although fewer files are written.
    EXPECT_EQ(seen, (QList<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(QFileInfo::exists(lib + "/.p6_library_ready"));
    EXPECT_TRUE(QFileInfo::exists(lib + "/sub/deep/e.tvn"));
    QFile mine(lib + "/My Patterns/a.ptn");
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");

    // Once marked, nothing is copied again.
    seen.clear();
    TykSettings::prepareLibraryDir(home.path(), false);
    EXPECT_TRUE(seen.isEmpty());
    // The callback refers to the local list "seen" and is held by the class beyond this test, so
    // it must be dropped before that list is destroyed.
    TykSettings::setLibraryCloneProgress({});

    EXPECT_EQ(TykSettings::prepareLibraryDir(home.path(), true), home.path() + "/HobbelstaneInt6");
    // When the home folder does not exist, its own path comes back and no library name is added.
    EXPECT_EQ(TykSettings::prepareLibraryDir(home.path() + "/missing", false), home.path() + "/missing");
}

TEST(TykSettings, LibraryFoldersLiveInTheHomeFolder)
{
    const QString lib = TykSettings::libraryDir();
    EXPECT_EQ(lib, QDir::homePath() + "/Hobbelstane6");
    EXPECT_TRUE(QFileInfo(lib).isDir());
    EXPECT_EQ(TykSettings::downloadDir(), lib + "/download");
    EXPECT_EQ(TykSettings::projectsDir(), lib + "/My Projects");
    EXPECT_EQ(TykSettings::myPatternsDir(), lib + "/My Patterns");
}

TEST(TykSettings, RecentProjectsList)
{
    TykSettings s;
    s.remove("/files/recent");
    QTemporaryDir dir;
    const QString first = dir.path() + "/p0.tvn";
    s.setLastFile(QFileInfo(first), TykSettings::Project);
    // Storing the same project again must not add a second entry.
    s.setLastFile(QFileInfo(first), TykSettings::Project);
    EXPECT_EQ(s.recentFilesList(), QStringList{first});
    // Nine more projects make ten in all. The list holds nine with the newest in front, so p0, the
    // oldest, falls out.
    for (int i = 1; i < 10; ++i)
        s.setLastFile(QFileInfo(dir.path() + QString("/p%1.tvn").arg(i)), TykSettings::Project);
    const QStringList recent = s.recentFilesList();
    ASSERT_EQ(recent.size(), 9);
    EXPECT_EQ(recent.front(), dir.path() + "/p9.tvn");
    EXPECT_FALSE(recent.contains(first));

    // Collections never count as projects.
    s.setLastFile(QFileInfo(dir.path() + "/lib.MPN"), TykSettings::Project);
    EXPECT_EQ(s.recentFilesList(), recent);
    EXPECT_EQ(s.value("/startwizard/prev_path").toString(), dir.path() + "/p9.tvn");

    // Other kinds keep their own last file and leave the list alone.
    s.setLastFile(QFileInfo(dir.path() + "/pic.png"), TykSettings::Image);
    // Read without the leading slash on purpose of the lookup: QSettings treats both spellings as
    // the same key.
    EXPECT_EQ(s.value("startwizard/prev_img_path").toString(), dir.path() + "/pic.png");
    EXPECT_EQ(s.recentFilesList(), recent);

    // Of the nine listed projects p3 is the one that now exists on disk, so pruning drops the
    // other eight.
    touch(dir.path() + "/p3.tvn");
    s.pruneRecentFilesList();
    EXPECT_EQ(s.recentFilesList(), QStringList{dir.path() + "/p3.tvn"});
}

TEST(TykSettings, LastFolderAndFileFallBack)
{
    TykSettings s;
    QTemporaryDir dir;
    s.remove(TykSettings::lastPathKey(TykSettings::Dxf));
    EXPECT_EQ(s.getLastDir(TykSettings::Dxf), QDir::homePath());
    EXPECT_EQ(s.getLastFile(TykSettings::Dxf), "");

    const QString file = dir.path() + "/drawing.dxf";
    touch(file);
    s.setLastFile(QFileInfo(file), TykSettings::Dxf);
    EXPECT_EQ(s.getLastDir(TykSettings::Dxf), dir.path());
    EXPECT_EQ(s.getLastFile(TykSettings::Dxf), "drawing.dxf");
    // The folder and the file are checked separately: with the file gone its folder is still
    // offered, but the file name comes back empty.
    QFile::remove(file);
    EXPECT_EQ(s.getLastDir(TykSettings::Dxf), dir.path());
    EXPECT_EQ(s.getLastFile(TykSettings::Dxf), "");

    // Here the folder is missing too, so the home folder takes its place.
    s.setValue(TykSettings::lastPathKey(TykSettings::Dxf), "/no/such/folder/x.dxf");
    EXPECT_EQ(s.getLastDir(TykSettings::Dxf), QDir::homePath());

    // The type values 9 and 12 share the key used for projects.
    EXPECT_EQ(TykSettings::lastPathKey(TykSettings::FileType(9)), "/startwizard/prev_path");
    EXPECT_EQ(TykSettings::lastPathKey(TykSettings::FileType(12)), "/startwizard/prev_path");
    EXPECT_EQ(TykSettings::lastPathKey(TykSettings::GCode), "/startwizard/prev_gcode_path");
}

TEST(TykSettings, Jigs)
{
    TykSettings s;
    s.remove("My Jigs");
    s.addJig("Left", 1.5, 2.5, 3.5);
    s.addJig("Right", -1, -2, 0.25);
    EXPECT_EQ(s.jigNames(), (QStringList{"Left", "Right"}));
    EXPECT_DOUBLE_EQ(s.jigWidth2Offset("Left"), 2.5);
    EXPECT_DOUBLE_EQ(s.jigLengthOffset("Right"), 0.25);
    s.deleteJig("Left");
    EXPECT_EQ(s.jigNames(), QStringList{"Right"});
    EXPECT_DOUBLE_EQ(s.jigWidth1Offset("Right"), -1.0);
    s.deleteJig("Right");
    EXPECT_TRUE(s.jigNames().isEmpty());
    // -1.0 is the answer for an unknown name, but also a valid stored offset, as "Right" held it.
    // Whether a jig exists can be told from jigNames(), not from this value.
    EXPECT_DOUBLE_EQ(s.jigWidth1Offset("Right"), -1.0);
    EXPECT_DOUBLE_EQ(s.jigLengthOffset("Nobody"), -1.0);
}

TEST(TykSettings, BoardDefaultsSurviveValuesOfTheWrongType)
{
    {
        // Values held from before, as a start before this one kept them...
        TykSettings s;
        s.setDefaultSkinDepth(0.5);
        s.setAutoEject(false);
        s.setDefaultFinish(2);
        s.setDefaultSkinTexture("Oak.jpg");
        ASSERT_DOUBLE_EQ(TykSettings::defaultSkinDepth(), 0.5);
        // ...and a store of the wrong types.
        s.setValue("defaultSkinDepth", "deep");
        s.setValue("autoEject", "sometimes");
        s.setValue("defaultFinish", QStringList{"a", "b"});
        s.remove("defaultSkinTexture");
    }
    // A start reads the board defaults from the store, keeping nothing.
    TykSettings::setUserScope();
    // A depth or finish that cannot be read as a number becomes 0, and a missing texture gets the
    // default name.
    EXPECT_DOUBLE_EQ(TykSettings::defaultSkinDepth(), 0.0);
    EXPECT_TRUE(TykSettings::autoEject());
    EXPECT_EQ(TykSettings::defaultFinish(), 0);
    EXPECT_EQ(TykSettings::defaultSkinTexture(), "Pine_Natural.jpg");

    TykSettings s;
    s.setAutoEject(false);
    EXPECT_FALSE(TykSettings::autoEject());
    EXPECT_EQ(s.value("autoEject").toInt(), 0);
    s.setDefaultSkinDepth(0.125);
    EXPECT_DOUBLE_EQ(TykSettings::defaultSkinDepth(), 0.125);
    EXPECT_EQ(TykSettings::texturePath(""), "");
    EXPECT_EQ(TykSettings::texturePath("no-such-wood.jpg"), "");
}

// "Make Default" keeps the skin depth with the unit of the board it was typed
// on: a new board of either unit gets the same skin, in its own unit, also
// after a restart. A depth stored without a unit (by an older edition) reads
// as the bare number, as it always did; the number itself stays under its old
// key for such an edition.
TEST(TykSettings, DefaultSkinDepthKeepsItsUnit)
{
    struct Case {
        const char* label;
        double stored;
        const char* unit; // as found in the store; null: no unit key
        double inches, centimetres;
    };
    // One inch is 2.54 cm, so 0.0625 in reads as 0.15875 cm. Without a unit, or with one that is
    // not known, the number is handed out unconverted for both kinds of board.
    const Case cases[] = {
        {"typed in cm", 0.2, "cm", 0.2 / 2.54, 0.2},
        {"typed in inches", 0.0625, "in", 0.0625, 0.15875},
        {"from an older edition", 0.125, nullptr, 0.125, 0.125},
        {"a unit written by hand", 0.3, "furlongs", 0.3, 0.3},
        {"none", 0.0, "cm", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool byHand = c.unit && QLatin1String(c.unit) != QLatin1String("cm") &&
                            QLatin1String(c.unit) != QLatin1String("in");
        {
            TykSettings s;
            if (c.unit == nullptr) {
                // The form without a unit also has to remove the unit key that the case before
                // this one left in the store.
                s.setDefaultSkinDepth(c.stored);
            } else if (!byHand) {
                s.setDefaultSkinDepth(c.stored, QLatin1String(c.unit) == QLatin1String("cm"));
            } else {
                s.setValue("defaultSkinDepth", c.stored);
                s.setValue("defaultSkinDepthUnit", QString::fromLatin1(c.unit));
            }
            EXPECT_DOUBLE_EQ(s.value("defaultSkinDepth").toDouble(), c.stored);
            EXPECT_EQ(s.contains("defaultSkinDepthUnit"), c.unit != nullptr);
        }
        // What the store was given by hand shows from the next start on.
        for (bool restarted : {false, true}) {
            SCOPED_TRACE(restarted ? "after a restart" : "in the same run");
            if (!restarted && byHand)
                continue;
            if (restarted)
                TykSettings::setUserScope();
            EXPECT_DOUBLE_EQ(TykSettings::defaultSkinDepth(false), c.inches);
            EXPECT_DOUBLE_EQ(TykSettings::defaultSkinDepth(true), c.centimetres);
            // Without an argument the number comes back as it was stored, whatever its unit.
            EXPECT_DOUBLE_EQ(TykSettings::defaultSkinDepth(), c.stored);
        }
    }
    // A bare depth stored after one with a unit drops the unit.
    TykSettings s;
    s.setDefaultSkinDepth(0.5, true);
    s.setDefaultSkinDepth(0.25);
    EXPECT_DOUBLE_EQ(TykSettings::defaultSkinDepth(true), 0.25);
    TykSettings::setUserScope();
    EXPECT_DOUBLE_EQ(TykSettings::defaultSkinDepth(true), 0.25);
    // The depth outlives this test both in memory and in the store, so it is set back to 0.
    s.setDefaultSkinDepth(0);
}
