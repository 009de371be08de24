// The catalogue: the folders, scanning and merging, hidden templates, the
// categories, the switch and the carve-time and size texts.
#include "TemplateFixtures.h"

#include "core/TykSettings.h"

#include <QBuffer>
#include <QCollator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace TemplateFixtures;

namespace {

// Runs TemplateCatalog against real files in a temporary tree and against values held in memory.
// The fixture gives each test its own shipped and user folders; project() and packed() fill them,
// scanFolders() merges them into one list, and listed() turns that list into strings that a single
// comparison can check. The hidden list lives in the settings, outside the tree, so it is cleared
// before and after each fixture test. The carve-time and size tests need neither folders nor
// settings and use plain TEST.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TykSettings().remove(QLatin1String(TemplateCatalog::HiddenKey));
        // These are only paths: neither folder exists until a helper writes into it, so a test
        // that fills one side also relies on a missing folder counting as empty.
        shipped = dir.filePath(QStringLiteral("shipped/templates"));
        user = dir.filePath(QStringLiteral("user/templates"));
    }
    void TearDown() override { TykSettings().remove(QLatin1String(TemplateCatalog::HiddenKey)); }

    // A project file (its bytes do not matter to the scan) with a manifest
    // when name or category is given.
    void project(const QString& root, const QString& relative, const char* name = nullptr,
                 const char* category = nullptr)
    {
        const QString file = root + QLatin1Char('/') + relative;
        // An ASSERT in a helper ends the helper, not the calling test; the failure is recorded and
        // the test runs on.
        ASSERT_TRUE(write(file, "TYKB"));
        if (name || category) {
            TemplateInfo t;
            t.name = QString::fromUtf8(name ? name : "");
            t.category = QString::fromUtf8(category ? category : "");
            const QFileInfo info(file);
            // completeBaseName() drops only the last suffix, so Plaques/oval2.mpc gets
            // Plaques/oval2.json, which the scan then takes as its manifest.
            ASSERT_TRUE(write(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".json"),
                              TemplateCatalog::manifestJson(t)));
        }
    }
    void packed(const QString& root, const QString& relative, TemplateInfo t)
    {
        auto board = plank();
        QString error;
        ASSERT_TRUE(TemplateCatalog::writeFile(root + QLatin1Char('/') + relative, t, {}, board.get(), error));
    }
    // Keeps the order of the list, so a comparison checks the sorting too; the suffix tells apart
    // entries with the same category and name.
    static QStringList listed(const QList<TemplateInfo>& list)
    {
        QStringList out;
        for (const TemplateInfo& t : list)
            out << t.category + QLatin1Char('/') + t.name + (t.isUser ? QStringLiteral(" (user)") : QString());
        return out;
    }

    QTemporaryDir dir;
    QString shipped;
    QString user;
};

TEST_F(Catalogue, ShippedFolderLiesBesideTheDataFolderElseInTheWorkingFolder)
{
    const QString data = dir.filePath(QStringLiteral("app/data"));
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(data);
    QDir().mkpath(work);
    const QString beside = dir.filePath(QStringLiteral("app/templates"));
    // Neither templates folder exists yet, so the place beside the data folder is the fallback as
    // well as the first choice.
    EXPECT_EQ(TemplateCatalog::shippedDirFor(data, work), beside);
    QDir().mkpath(work + QStringLiteral("/templates"));
    EXPECT_EQ(TemplateCatalog::shippedDirFor(data, work), work + QStringLiteral("/templates"));
    QDir().mkpath(beside);
    EXPECT_EQ(TemplateCatalog::shippedDirFor(data, work), beside);
    EXPECT_EQ(TemplateCatalog::userDir(), TykSettings::libraryDir() + QStringLiteral("/templates"));
}

TEST_F(Catalogue, SwitchTurnsOffOnlyForExactlyZero)
{
    // The variable belongs to the whole process, so its value is put back at the end. A null
    // result means it was not set, unlike set but empty.
    const QByteArray saved = qgetenv("HB_TEMPLATES");
    struct Row {
        const char* value;
        bool available;
    };
    // The text itself is compared, not its value as a number or a truth value: 00 and false both
    // leave templates on.
    for (const Row& r : {Row{"0", false}, Row{"00", true}, Row{"", true}, Row{"false", true}, Row{"1", true}}) {
        qputenv("HB_TEMPLATES", r.value);
        EXPECT_EQ(TemplateCatalog::available(), r.available) << r.value;
    }
    qunsetenv("HB_TEMPLATES");
    EXPECT_TRUE(TemplateCatalog::available());
    if (!saved.isNull())
        qputenv("HB_TEMPLATES", saved);
}

TEST_F(Catalogue, OtherRulesAndManifests)
{
    project(shipped, QStringLiteral("loose.tvn"));
    project(shipped, QStringLiteral("named.tvn"), "Named", "Sign");
    project(shipped, QStringLiteral("nameonly.tvn"), "Name Only", nullptr);
    project(shipped, QStringLiteral("Plaques/oval.tvn"));
    project(shipped, QStringLiteral("Plaques/oval2.mpc"), "Oval Two", "Gifts");
    // A manifest beside its project is not listed twice; one without a
    // project and without a generator is not listed at all.
    ASSERT_TRUE(write(shipped + QStringLiteral("/Plaques/stray.json"), "{\"name\": \"Stray\"}"));
    // The generator lets this manifest be listed without a project. It names no category and so
    // falls under templates, its folder's name, whereas loose.tvn, with no manifest at all, falls
    // under Other.
    ASSERT_TRUE(write(shipped + QStringLiteral("/fence.json"), "{\"name\": \"Fence\", \"generator\": \"fence\"}"));
    ASSERT_TRUE(write(shipped + QStringLiteral("/Plaques/broken.tvn.json"), "{"));
    // A project two folders down is too deep for the scan, and a file name that begins with a dot
    // is passed over.
    project(shipped, QStringLiteral("Plaques/deep/hidden.tvn"));
    ASSERT_TRUE(write(shipped + QStringLiteral("/Plaques/.secret.tvn"), "TYKB"));
    TemplateInfo packedEmpty;
    packed(user, QStringLiteral("direct.tvt"), packedEmpty);

    const QList<TemplateInfo> list = TemplateCatalog::scanFolders(shipped, user);
    EXPECT_EQ(listed(list), QStringList({"Gifts/Oval Two", "Other/direct (user)", "Other/loose", "Plaques/oval",
                                          "Sign/Named", "templates/Fence", "templates/Name Only"}));
    const auto fence = std::find_if(list.begin(), list.end(), [](const TemplateInfo& t) { return t.name == "Fence"; });
    ASSERT_NE(fence, list.end());
    EXPECT_TRUE(fence->projectPath.isEmpty());
    EXPECT_EQ(fence->generator, QStringLiteral("fence"));
}

TEST_F(Catalogue, UserTemplatesOverrideInPlaceByTrimmedLowerCaseKeys)
{
    // The trailing space and the letter case do not count: the key is signs/welcome, as for both
    // packed files below, so this entry is replaced.
    project(shipped, QStringLiteral("signs/a.tvn"), "Welcome ", "signs");
    project(shipped, QStringLiteral("signs/b.tvn"), "Other Sign", "signs");
    packed(user, QStringLiteral("Signs/welcome.tvt"), [] {
        TemplateInfo t;
        t.name = QStringLiteral("Welcome");
        t.category = QStringLiteral("Signs");
        return t;
    }());
    // User entries do not replace one another: this one shares the key of the one before, yet both
    // are listed, with their texts as written.
    packed(user, QStringLiteral("Signs/welcome2.tvt"), [] {
        TemplateInfo t;
        t.name = QStringLiteral("welcome");
        t.category = QStringLiteral(" SIGNS");
        return t;
    }());
    const QList<TemplateInfo> list = TemplateCatalog::scanFolders(shipped, user);
    QStringList names = listed(list);
    names.sort();
    EXPECT_EQ(names, QStringList({" SIGNS/welcome (user)", "Signs/Welcome (user)", "signs/Other Sign"}));
}

TEST_F(Catalogue, HiddenShippedTemplatesStayAwayButUserOnesDoNot)
{
    project(shipped, QStringLiteral("Sign/a.tvn"), "Welcome", "Sign");
    project(shipped, QStringLiteral("Sign/b.tvn"), "Garden", "Sign");
    // Hidden entries are stored as category/name in lower case, so this one hides Sign/Welcome.
    TykSettings().setValue(QLatin1String(TemplateCatalog::HiddenKey), QStringList{QStringLiteral("sign/welcome")});
    EXPECT_EQ(listed(TemplateCatalog::scanFolders(shipped, user)), QStringList({"Sign/Garden"}));
    // The hidden key is still set, and the user file has that same key; it is listed because
    // hiding applies only to the shipped side.
    packed(user, QStringLiteral("Sign/w.tvt"), welcome());
    EXPECT_EQ(listed(TemplateCatalog::scanFolders(shipped, user)),
              QStringList({"Sign/Garden", "Sign/Welcome (user)"}));
}

TEST_F(Catalogue, SortingManyLookAlikesStaysInRange)
{
    // Texts the locale may collate alike but that differ exactly.
    QList<TemplateInfo> many;
    const QStringList names{"a", "A", "\u00e1", "a\u0301", "", " ", "\u00c5", "A\u030a", "\u212b"};
    for (int i = 0; i < 300; ++i) {
        TemplateInfo t;
        t.category = names[i % names.size()];
        // The two indexes repeat together every 27 entries: 8 and 35 both give category 8 and name
        // 2, so only the path can put those two in order.
        t.name = names[(i / 3) % names.size()];
        t.projectPath = QString::number(i);
        many << t;
    }
    for (int i = 0; i < 60; ++i)
        packed(user, QStringLiteral("c/t%1.tvt").arg(i), many[i]);
    const QList<TemplateInfo> sorted = TemplateCatalog::scanFolders(shipped, user);
    ASSERT_EQ(sorted.size(), 60);
    // Equal entries are told apart by path: the order is total and repeatable.
    EXPECT_EQ(listed(TemplateCatalog::scanFolders(shipped, user)), listed(sorted));
    // Each entry comes after the one before it by the catalogue's order:
    // category, then name, as the locale collates them, then the exact texts,
    // then the path.
    QCollator collator;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const TemplateInfo& a = sorted[i - 1];
        const TemplateInfo& b = sorted[i];
        const int category = collator.compare(a.category, b.category);
        const int name = collator.compare(a.name, b.name);
        // A step counts only when the ones before it tie. Paths compare as text, so t35.tvt comes
        // before t8.tvt. The comparison is strict, so two entries that tie in every step would
        // fail.
        const bool before = category != 0              ? category < 0
                            : name != 0                ? name < 0
                            : a.category != b.category ? a.category < b.category
                            : a.name != b.name         ? a.name < b.name
                                                       : a.packedPath < b.packedPath;
        EXPECT_TRUE(before) << i;
    }
}

TEST_F(Catalogue, CategoriesPutSignFirst)
{
    QList<TemplateInfo> list;
    // The empty category is left out and the repeated Sign appears once, while Gifts and gifts
    // stay apart, capitals first.
    for (const char* c : {"Plaques", "Sign", "", "Gifts", "Sign", "gifts"}) {
        TemplateInfo t;
        t.category = QString::fromUtf8(c);
        list << t;
    }
    EXPECT_EQ(TemplateCatalog::categories(list), QStringList({"Sign", "Gifts", "Plaques", "gifts"}));
    list.removeAt(1);
    // The first removal moved later items down by one, so index 3 is now the second Sign, which
    // began at 4.
    list.removeAt(3);
    EXPECT_EQ(TemplateCatalog::categories(list), QStringList({"Gifts", "Plaques", "gifts"}));
}

TEST(CarveTimes, FormatTime)
{
    // Seconds round to the nearest minute, halves up, but never below 1 m: 89 gives 1 m and 90
    // gives 2 m. Rounding comes before the split into hours, so 3570 is 60 minutes and reads 1 h.
    // A negative time gives an empty text.
    const std::pair<int, const char*> rows[] = {{0, "1 m"},    {89, "1 m"},   {90, "2 m"},     {3569, "59 m"},
                                                {3570, "1 h"}, {5399, "1 h 30 m"}, {7170, "2 h"}, {-1, ""}};
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(TemplateCatalog::formatTime(seconds), QString::fromUtf8(text)) << seconds;
    // At the largest int, adding half a minute in int arithmetic would overflow.
    EXPECT_FALSE(TemplateCatalog::formatTime(INT_MAX).isEmpty());
}

TemplateInfo timed(std::array<int, 4> seconds)
{
    TemplateInfo t = welcome();
    t.length = 12, t.width = 8;
    t.carveSeconds = seconds;
    return t;
}

TEST(CarveTimes, ScaledByAreaToThePowerPointEightyOne)
{
    const TemplateInfo t = timed({3600, 3600, 3600, 3600});
    // Doubling both sides gives 4 times the area, and 4 to the power 0.81 is about 3.074, so 3600
    // becomes 11066. Halving both sides divides by the same factor and gives 1171.
    EXPECT_EQ(TemplateCatalog::carveSecondsAt(t, QUALITY_DRAFT, 24, 16), 11066);
    EXPECT_EQ(TemplateCatalog::carveSecondsAt(t, QUALITY_GOOD, 6, 4), 1171);
    // A side of 0 gives no area to scale by, so the stored time comes back unchanged.
    EXPECT_EQ(TemplateCatalog::carveSecondsAt(t, QUALITY_GOOD, 0, 4), 3600);
    // QUALITY_DEFAULT gives -1 although all four slots are filled; a slot that holds -1 also stays
    // -1 and is not scaled.
    EXPECT_EQ(TemplateCatalog::carveSecondsAt(t, QUALITY_DEFAULT, 12, 8), -1);
    EXPECT_EQ(TemplateCatalog::carveSecondsAt(timed({-1, -1, -1, -1}), QUALITY_GOOD, 12, 8), -1);
}

TEST(CarveTimes, Texts)
{
    struct Row {
        std::array<int, 4> seconds;
        TemplateCatalog::Quality q;
        double length, width;
        const char* text;
    };
    // Slot 0 is draft, 1 is Good and 2 is Best. In the second row 5000 s times 3.074 is about
    // 15370 s, or 256 minutes: 4 h 16 m. A length off by 0.004 still counts as the template's own
    // size, one off by 0.005 does not. A draft time does not stand in for a missing Good one.
    const Row rows[] = {
        {{-1, 3600, 5000, -1}, QUALITY_GOOD, 12, 8, "About 1 h on Good, 1 h 23 m on Best"},
        {{-1, 3600, 5000, -1}, QUALITY_GOOD, 24, 16, "About 3 h 4 m on Good, 4 h 16 m on Best at this size"},
        {{-1, 3600, -1, -1}, QUALITY_GOOD, 12, 8, "About 1 h on Good"},
        {{-1, -1, 600, -1}, QUALITY_GOOD, 12.004, 8, "About 10 m on Best"},
        {{600, -1, -1, -1}, QUALITY_DRAFT, 12, 8, "About 10 m to carve"},
        {{600, -1, -1, -1}, QUALITY_DRAFT, 12.005, 8, "About 10 m to carve at this size"},
        {{600, -1, -1, -1}, QUALITY_GOOD, 12, 8, "Carve time not estimated"},
        {{-1, -1, -1, -1}, QUALITY_GOOD, 24, 16, "Carve time not estimated"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TemplateCatalog::carveTimeText(timed(r.seconds), r.q, r.length, r.width), QString::fromUtf8(r.text))
            << r.text;
}

TEST(Sizes, FormatSize)
{
    TemplateInfo t;
    t.length = 12, t.width = 8, t.thickness = 0.75;
    EXPECT_EQ(TemplateCatalog::formatSize(t), QStringLiteral("12 x 8 x 0.75\""));
    t.thickness = 0;
    EXPECT_EQ(TemplateCatalog::formatSize(t), QStringLiteral("12 x 8\""));
    // Numbers are rounded to three decimals without trailing zeros, so 12.3456 reads 12.346 and 8
    // stays 8.
    t.length = 12.3456;
    EXPECT_EQ(TemplateCatalog::formatSize(t), QStringLiteral("12.346 x 8\""));
    t.width = 0;
    EXPECT_TRUE(TemplateCatalog::formatSize(t).isEmpty());
}

TEST_F(Catalogue, RemoveDeletesTheFilesAndHidesWhatCannotGo)
{
    project(user, QStringLiteral("Sign/mine.tvn"), "Mine", "Sign");
    QList<TemplateInfo> list = TemplateCatalog::scanFolders(shipped, user);
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(TemplateCatalog::canRemove(list[0]));
    EXPECT_TRUE(TemplateCatalog::remove(list[0]));
    // The project and its manifest are gone, and with them the category folder they left empty.
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/Sign")));
    TemplateInfo nothing;
    EXPECT_FALSE(TemplateCatalog::canRemove(nothing));
    EXPECT_FALSE(TemplateCatalog::remove(nothing));

    // A shipped template whose file cannot be deleted (a folder stands in
    // its name) is hidden from then on.
    TemplateInfo stuck;
    stuck.name = QStringLiteral("Stuck");
    stuck.category = QStringLiteral("Sign");
    stuck.projectPath = dir.filePath(QStringLiteral("stuck.tvn"));
    // The inner folder keeps stuck.tvn from being empty, so it cannot be removed as an empty
    // folder either.
    QDir().mkpath(stuck.projectPath + QStringLiteral("/inside"));
    // Success here means the entry is kept out of later scans, not that anything was deleted.
    EXPECT_TRUE(TemplateCatalog::remove(stuck));
    EXPECT_EQ(TykSettings().value(QLatin1String(TemplateCatalog::HiddenKey)).toStringList(),
              QStringList{QStringLiteral("sign/stuck")});
}

TEST_F(Catalogue, ThumbnailsOfPackedAndUnpackedTemplates)
{
    QImage picture(10, 6, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    auto board = plank();
    QString error;
    const QString file = dir.filePath(QStringLiteral("t.tvt"));
    ASSERT_TRUE(TemplateCatalog::writeFile(file, welcome(), png, board.get(), error));
    TemplateInfo t;
    ASSERT_TRUE(TemplateCatalog::readFile(file, &t, nullptr, nullptr, error));
    EXPECT_TRUE(TemplateCatalog::hasThumbnail(t));
    EXPECT_EQ(TemplateCatalog::thumbnail(t).size(), QSize(10, 6));

    project(shipped, QStringLiteral("Sign/a.tvn"));
    // load() finds the picture by the project's base name. JPEG is lossy, so only the size is
    // compared below.
    picture.save(shipped + QStringLiteral("/Sign/a.jpg"));
    const TemplateInfo u = TemplateCatalog::load(shipped + QStringLiteral("/Sign/a.tvn"));
    EXPECT_EQ(u.thumbPath, shipped + QStringLiteral("/Sign/a.jpg"));
    EXPECT_EQ(TemplateCatalog::thumbnail(u).size(), QSize(10, 6));
    EXPECT_TRUE(TemplateCatalog::thumbnail(TemplateInfo()).isNull());
}

} // namespace
