// The font service: file stems, the style-sheet query, the catalogue, the
// commercial-safe set and downloads from the web font service's stand-in.
#include "core/FontInstaller.h"

#include "LogCapture.h"
#include "WebServiceProcess.h"
#include "core/TykSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fontinstallertest {

namespace {

// Tests copy real system fonts from here, so they need these files installed. The trailing slash
// matters, because file names are appended directly.
const QString DejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

// The user's downloaded fonts are the process's library folder's: a test
// that counts what is registered starts without those of an earlier test.
void clearDownloads()
{
    // Takes the folder itself away along with its files, so whatever runs next has to cope with a
    // missing folder.
    QDir(FontInstaller::userFontsDir()).removeRecursively();
}

TEST(FontInstaller, FileStemKeepsOnlyPlainCharacters)
{
    // Letters, digits, inner blanks, underscores and dashes survive; quotes, plus signs, dots and
    // slashes are dropped and outer blanks are trimmed. The stem becomes part of a path in
    // target(), so "../../etc/passwd" must shrink to "etcpasswd", which has no separator left to
    // lead out of the fonts folder.
    const struct {
        const char* family;
        const char* stem;
    } cases[] = {
        {"Noto Sans JP", "Noto Sans JP"},
        {"M PLUS 1p", "M PLUS 1p"},
        {"Libre Barcode 39 Extended Text", "Libre Barcode 39 Extended Text"},
        {"Hershey's Script", "Hersheys Script"},
        {"Noto+Emoji", "NotoEmoji"},
        {" Under_score-Dash ", "Under_score-Dash"},
        {"../../etc/passwd", "etcpasswd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontInstaller::fileStem(QString::fromUtf8(c.family)), QString::fromUtf8(c.stem)) << c.family;
}

TEST(FontInstaller, QueryFamilyCannotAddOrEndAField)
{
    // A blank turns into "+", so a real plus has to become "%2B" or the two could not be told
    // apart. Characters with a meaning in a query are percent-encoded, and others go out as their
    // UTF-8 bytes: "ë" gives "%C3%AB". Unlike fileStem(), this keeps outer blanks.
    const struct {
        const char* family;
        const char* query;
    } cases[] = {
        {"Open Sans", "Open+Sans"},
        {" Open Sans ", "+Open+Sans+"},
        {"M PLUS 1p", "M+PLUS+1p"},
        {"A&text=x", "A%26text%3Dx"},
        {"Evil#frag", "Evil%23frag"},
        {"100%", "100%25"},
        {"a+b", "a%2Bb"},
        {"Zoë", "Zo%C3%AB"},
        {"Under_score-Dash", "Under_score-Dash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontInstaller::queryFamily(QString::fromUtf8(c.family)), QString::fromUtf8(c.query)) << c.family;

    // The host comes from the settings, which outlive the test; the last line removes it again so
    // that later tests do not see it. The checks in between are EXPECTs, so a failing one still
    // reaches that line.
    TykSettings().setValue(QLatin1String(FontInstaller::StyleSheetHostKey), QStringLiteral("https://css.example"));
    const QUrl url = FontInstaller::styleSheetUrl(QStringLiteral("A&B #1"));
    EXPECT_EQ(url.host(), QStringLiteral("css.example"));
    EXPECT_EQ(url.path(), QStringLiteral("/css2"));
    // The fully encoded form is compared because decoding could hide the difference between a
    // literal "&" and an encoded one. The weight suffix is added after the encoding, so its ":"
    // and "@" stay as they are.
    EXPECT_EQ(url.query(QUrl::FullyEncoded), QStringLiteral("family=A%26B+%231:wght@400"));
    // A raw "#" would begin the fragment and cut "1:wght@400" off the query.
    EXPECT_TRUE(url.fragment().isEmpty());
    TykSettings().remove(QLatin1String(FontInstaller::StyleSheetHostKey));
}

TEST(FontInstaller, FontFileAddressTakesTheFirstTtfOnTheFileHost)
{
    const QString host = QStringLiteral("https://files.example/");
    // An address counts if it starts with the file host, ends in ".ttf" and is closed by a
    // parenthesis. A candidate that does not fit is passed over and not taken as the end: in the
    // fourth row a.woff2 is skipped and b.ttf is found. Without a match the result is empty.
    const struct {
        const char* sheet;
        const char* address;
    } cases[] = {
        {"src: url(https://files.example/s/a/v1/x.ttf) format('truetype');", "https://files.example/s/a/v1/x.ttf"},
        {"src: url(https://files.example/x.woff2) format('woff2');", ""},
        {"src: url(https://other.example/x.ttf);", ""},
        {"url(https://files.example/a.woff2) url(https://files.example/b.ttf)", "https://files.example/b.ttf"},
        {"url(https://files.example/a.ttf", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontInstaller::fontFileAddress(QString::fromUtf8(c.sheet), host), QString::fromUtf8(c.address))
            << c.sheet;
}

TEST(FontInstaller, CatalogLinesAndComments)
{
    // The family is the text before the tab, trimmed and lowercased: "  Open Sans  \t 0" gives
    // "open sans". The first line does hold a tab, so it is the leading "#" that drops it. A line
    // without a tab, or with nothing before it, gives no entry.
    const QSet<QString> families = FontInstaller::parseCatalog(
        "# comment\tline\n\nRoboto\t0\n  Open Sans  \t 0\n\tleading tab\nno tab\n#Hidden\t1\nM PLUS 1p\t0\n");
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(families, (QSet<QString>{"roboto", "open sans", "m plus 1p"}));
}

TEST(FontInstaller, CatalogResourceIgnoresCaseAndBlanks)
{
    // These lookups go to the service's own list and not to the sample text above, so the names
    // used here must stay in it. The query is trimmed and compared without case, and a null name
    // is simply not found.
    EXPECT_TRUE(FontInstaller::isInCatalog(QStringLiteral("Roboto")));
    EXPECT_TRUE(FontInstaller::isInCatalog(QStringLiteral("open sans")));
    EXPECT_TRUE(FontInstaller::isInCatalog(QStringLiteral("OPEN SANS")));
    EXPECT_TRUE(FontInstaller::isInCatalog(QStringLiteral("  Open Sans ")));
    EXPECT_TRUE(FontInstaller::isInCatalog(QStringLiteral("Zilla Slab Highlight")));
    EXPECT_FALSE(FontInstaller::isInCatalog(QStringLiteral("Comic Sans MS")));
    EXPECT_FALSE(FontInstaller::isInCatalog(QString()));
}

TEST(FontInstaller, ShippedFamiliesAreCommercialSafeSystemOnesNot)
{
    QTemporaryDir app;
    ASSERT_TRUE(QDir(app.path()).mkpath(QStringLiteral("data/fonts")));
    // Only the first existing folder counts: "fonts" before "data/fonts".
    ASSERT_TRUE(QDir(app.path()).mkpath(QStringLiteral("fonts")));
    // The two folders hold different families, so the checks below can tell which one was read:
    // the sans font is in "fonts", the serif font in "data/fonts".
    ASSERT_TRUE(QFile::copy(DejaVu + QStringLiteral("DejaVuSansCondensed.ttf"),
                            app.filePath(QStringLiteral("fonts/DejaVuSansCondensed.ttf"))));
    ASSERT_TRUE(QFile::copy(DejaVu + QStringLiteral("DejaVuSerifCondensed.ttf"),
                            app.filePath(QStringLiteral("data/fonts/DejaVuSerifCondensed.ttf"))));
    // This file has a font's extension but no font inside. It must be skipped without being
    // counted and without stopping the other file in the folder from loading.
    QFile junk(app.filePath(QStringLiteral("fonts/broken.ttf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2000, 'x'));
    junk.close();

    clearDownloads();
    FontInstaller::setApplicationFolder(app.path());
    // The capture has to exist before the fonts are loaded, or the summary line would be missed.
    LogCapture log;
    // One font remains of three files: broken.ttf does not load, and the serif font lies in the
    // folder that is not consulted. clearDownloads() keeps the downloaded count at 0.
    EXPECT_EQ(FontInstaller::loadInstalledFonts(), 1);
    // The folder setting is static and outlives the test, while the temporary folder is deleted at
    // its end. The families registered by the load stay known after the setting is put back, as
    // the next checks show.
    FontInstaller::setApplicationFolder(QString());
    EXPECT_TRUE(log.contains(QStringLiteral("FontInstaller: registered 1 application fonts (1 bundled, 0 downloaded)")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(FontInstaller::isCommercialSafe(QStringLiteral("DejaVu Sans Condensed")));
    EXPECT_TRUE(FontInstaller::isCommercialSafe(QStringLiteral("dejavu sans condensed")));
    EXPECT_FALSE(FontInstaller::isCommercialSafe(QStringLiteral("DejaVu Serif Condensed")));
    // A system family no test of the process registers (the download tests
    // register DejaVu Sans and DejaVu Serif under other names).
    EXPECT_FALSE(FontInstaller::isCommercialSafe(QStringLiteral("DejaVu Sans Mono")));
    // Proves that the refusal above is not due to a missing font: the family is installed on the
    // system, yet being installed does not make it commercial-safe.
    EXPECT_TRUE(FontInstaller::installedFamiliesLower().contains(QStringLiteral("dejavu sans mono")));
}

TEST(FontInstaller, NothingToRegisterCountsZero)
{
    // This folder has neither "fonts" nor "data/fonts", which must count as nothing to load and
    // not as an error.
    QTemporaryDir app;
    clearDownloads();
    FontInstaller::setApplicationFolder(app.path());
    LogCapture log;
    EXPECT_EQ(FontInstaller::loadInstalledFonts(), 0);
    FontInstaller::setApplicationFolder(QString());
    EXPECT_TRUE(log.contains(QStringLiteral("(0 bundled, 0 downloaded)"))) << log.lines().join(QLatin1Char('\n')).toStdString();
    // clearDownloads() removed this folder at the start, so it has been created again since.
    EXPECT_TRUE(QFileInfo(FontInstaller::userFontsDir()).isDir());
    EXPECT_EQ(FontInstaller::userFontsDir(), TykSettings::libraryDir() + QStringLiteral("/Fonts"));
}

// Downloads against the stand-in, whose font routes serve a folder holding
// "OpenSans-Regular.ttf" and "Roboto-Regular.ttf" (copies of libre fonts).
class FontDownload : public ::testing::Test {
protected:
    // The order matters: the fonts are put in place before the service starts, and its address is
    // asked for after the start. A failed ASSERT here skips the test body, but TearDown() still
    // runs.
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(DejaVu + QStringLiteral("DejaVuSans.ttf"),
                                served.filePath(QStringLiteral("OpenSans-Regular.ttf"))));
        ASSERT_TRUE(QFile::copy(DejaVu + QStringLiteral("DejaVuSerif.ttf"),
                                served.filePath(QStringLiteral("Roboto-Regular.ttf"))));
        service = std::make_unique<WebServiceProcess>(
            QStringList{QStringLiteral("--test-control"), QStringLiteral("--font-folder"), served.path()});
        ASSERT_TRUE(service->start()) << service->error().toStdString();
        TykSettings settings;
        settings.setValue(QLatin1String(FontInstaller::StyleSheetHostKey), service->base().toString());
        // The file host must be set as well as the style-sheet host, because fontFileAddress()
        // passes over addresses on other hosts. Both settings name the same process here.
        settings.setValue(QLatin1String(FontInstaller::FontFileHostKey), service->base().toString());
        clearDownloads();
    }
    void TearDown() override
    {
        clearDownloads();
        TykSettings settings;
        settings.remove(QLatin1String(FontInstaller::StyleSheetHostKey));
        settings.remove(QLatin1String(FontInstaller::FontFileHostKey));
        // AStalledServiceTimesOut lowers this static limit to 300 ms; without the reset, later
        // tests would run with it.
        FontInstaller::setRequestTimeout(30000);
    }

    // The file a download of this family ends up in. Outer blanks do not matter, since the stem is
    // trimmed, but case does: "open sans" and "Open Sans" give different names.
    QString target(const QString& family) const
    {
        return FontInstaller::userFontsDir() + QLatin1Char('/') + FontInstaller::fileStem(family) +
               QStringLiteral(".ttf");
    }

    // Members are destroyed in reverse order, so the process object goes before the folder it
    // serves.
    QTemporaryDir served;
    std::unique_ptr<WebServiceProcess> service;
};

TEST_F(FontDownload, FetchesSavesAndRegisters)
{
    QString error;
    EXPECT_FALSE(FontInstaller::isDownloaded(QStringLiteral("Open Sans")));
    ASSERT_TRUE(FontInstaller::downloadFamily(QStringLiteral("open sans"), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target(QStringLiteral("open sans"))));
    EXPECT_TRUE(FontInstaller::isDownloaded(QStringLiteral("open sans")));
    // Requests are counted per service, and each test starts its own, so the count begins at 0.
    EXPECT_EQ(service->count(QStringLiteral("/css2")), 1);
    EXPECT_EQ(service->count(QStringLiteral("/fontfiles/OpenSans-Regular.ttf")), 1);
    // The served file is DejaVu Sans under another name: its own family counts.
    EXPECT_TRUE(FontInstaller::isCommercialSafe(QStringLiteral("DejaVu Sans")));

    // Saved and registered: the next call asks nothing.
    ASSERT_TRUE(FontInstaller::downloadFamily(QStringLiteral("open sans"), &error));
    EXPECT_EQ(service->count(QStringLiteral("/css2")), 1);
}

TEST_F(FontDownload, TheStandInServesOnlyFontFilesOfItsFolder)
{
    const auto get = [&](const QString& path) { return WebServiceProcess::send("GET", QUrl(service->base().toString() + path)); };
    const WebServiceProcess::Reply sheet = get(QStringLiteral("/css2?family=open+sans:wght@400"));
    EXPECT_EQ(sheet.status, 200);
    EXPECT_TRUE(sheet.body.contains("/fontfiles/OpenSans-Regular.ttf)"));
    EXPECT_EQ(get(QStringLiteral("/css2?family=Nothing+Here:wght@400")).status, 400);
    EXPECT_EQ(get(QStringLiteral("/fontfiles/Roboto-Regular.ttf")).status, 200);
    // The slashes are sent as "%2F", so they reach the service as part of the file name and must
    // not act as path separators once decoded. The name ends in ".ttf", so the extension alone
    // would let it pass.
    EXPECT_EQ(get(QStringLiteral("/fontfiles/..%2F..%2Fetc%2Fpasswd.ttf")).status, 404);
    EXPECT_EQ(get(QStringLiteral("/fontfiles/Roboto-Regular.ttf.txt")).status, 404);
}

TEST_F(FontDownload, AFamilyOnDiskNeedsNoRequest)
{
    // SetUp() has just removed the downloads folder and QFile::copy() does not create one, so this
    // relies on the folder being back once target() has been evaluated. The file under the
    // family's name need not hold that family.
    ASSERT_TRUE(QFile::copy(DejaVu + QStringLiteral("DejaVuMathTeXGyre.ttf"), target(QStringLiteral("Montserrat"))));
    EXPECT_TRUE(FontInstaller::isDownloaded(QStringLiteral("Montserrat")));
    ASSERT_TRUE(FontInstaller::downloadFamily(QStringLiteral("Montserrat")));
    EXPECT_EQ(service->count(QStringLiteral("/css2")), 0);
}

TEST_F(FontDownload, LeadingBlanksTravelAsPlusSigns)
{
    // The stand-in trims the name, as the real service does; the query keeps the blanks.
    QString error;
    // The same name is treated in three ways: the catalogue lookup ignores the blanks, the query
    // sends them as "++", and the file stem drops them.
    ASSERT_TRUE(FontInstaller::downloadFamily(QStringLiteral("  Roboto"), &error)) << error.toStdString();
    EXPECT_EQ(FontInstaller::styleSheetUrl(QStringLiteral("  Roboto")).query(QUrl::FullyEncoded),
              QStringLiteral("family=++Roboto:wght@400"));
    EXPECT_TRUE(QFileInfo::exists(target(QStringLiteral("Roboto"))));
}

TEST_F(FontDownload, Failures)
{
    const QString sheet = QStringLiteral("/css2");
    const QString file = QStringLiteral("/fontfiles/OpenSans-Regular.ttf");
    const QString sheetNaming = QStringLiteral("src: url(%1/fontfiles/OpenSans-Regular.ttf);").arg(service->base().toString());
    // Each case lists the replies to script by request path, the exact error text, and how many
    // style-sheet requests it adds. That number is 0 where the name is refused before anything is
    // sent.
    struct Case {
        const char* label;
        QString family;
        QList<QPair<QString, QJsonObject>> scripts;
        QString message;
        int sheetRequests;
    };
    // The last two cases sit on either side of the size limit: 999 bytes are rejected as empty,
    // while 1000 bytes pass that check and fail when the font is loaded.
    const QList<Case> cases{
        {"empty name", QStringLiteral("   "), {}, QStringLiteral("no family name"), 0},
        {"not listed", QStringLiteral("Comic Sans MS"), {}, QStringLiteral("not in the Google Fonts catalog"), 0},
        {"only woff2",
         QStringLiteral("Open Sans"),
         {{sheet, QJsonObject{{"status", 200}, {"body", "src: url(" + service->base().toString() + "/x.woff2);"}}}},
         QStringLiteral("no download found"),
         1},
        {"service refuses the sheet",
         QStringLiteral("Open Sans"),
         {{sheet, QJsonObject{{"status", 500}, {"body", "down"}}}},
         QStringLiteral("no download found"),
         1},
        {"999 bytes",
         QStringLiteral("Open Sans"),
         {{sheet, QJsonObject{{"status", 200}, {"body", sheetNaming}}},
          {file, QJsonObject{{"status", 200}, {"body", QString(999, QLatin1Char('x'))}}}},
         QStringLiteral("download was empty"),
         1},
        {"1000 bytes are taken but do not load",
         QStringLiteral("Open Sans"),
         {{sheet, QJsonObject{{"status", 200}, {"body", sheetNaming}}},
          {file, QJsonObject{{"status", 200}, {"body", QString(1000, QLatin1Char('x'))}}}},
         QStringLiteral("font failed to load"),
         1},
    };
    // All cases share one service, whose count keeps growing, so the expected total is carried
    // along: 0, 0, 1, 2, 3, 4.
    int sheets = 0;
    for (const Case& c : cases) {
        for (const auto& s : c.scripts)
            ASSERT_TRUE(service->script(s.first, {s.second}));
        QString error;
        EXPECT_FALSE(FontInstaller::downloadFamily(c.family, &error)) << c.label;
        EXPECT_EQ(error, c.message) << c.label;
        sheets += c.sheetRequests;
        EXPECT_EQ(service->count(sheet), sheets) << c.label;
        // A file left behind would count as a finished download, and the next "Open Sans" case
        // would then succeed without a request. This also covers the 1000-byte case, which fails
        // late.
        EXPECT_FALSE(QFileInfo::exists(target(c.family))) << c.label;
    }
}

TEST_F(FontDownload, AFileErrorIsReported)
{
    // The style sheet is well formed and on the right host, but the served folder has no such
    // file, so it is the second request that fails.
    const QString sheetNaming =
        QStringLiteral("src: url(%1/fontfiles/Missing-Regular.ttf);").arg(service->base().toString());
    ASSERT_TRUE(service->script(QStringLiteral("/css2"), {QJsonObject{{"status", 200}, {"body", sheetNaming}}}));
    QString error;
    EXPECT_FALSE(FontInstaller::downloadFamily(QStringLiteral("Open Sans"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Not Found"), Qt::CaseInsensitive)) << error.toStdString();
}

TEST_F(FontDownload, AStalledServiceTimesOut)
{
    FontInstaller::setRequestTimeout(300);
    // The delay is longer than both the 300 ms limit and the 4000 ms bound checked below, so
    // finishing within the bound shows that the client gave up by itself. The message gives the
    // limit in seconds: 300 ms reads as 0.3 s.
    ASSERT_TRUE(service->script(QStringLiteral("/css2"), {QJsonObject{{"status", 0}, {"delay", 5000}}}));
    QString error;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(FontInstaller::downloadFamily(QStringLiteral("Open Sans"), &error));
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(error, QStringLiteral("the web font service did not answer within 0.3 s"));

    // The file request has its own limit.
    const QString sheetNaming =
        QStringLiteral("src: url(%1/fontfiles/OpenSans-Regular.ttf);").arg(service->base().toString());
    // Now the sheet is answered at once and the font file stalls.
    ASSERT_TRUE(service->script(QStringLiteral("/css2"), {QJsonObject{{"status", 200}, {"body", sheetNaming}}}));
    ASSERT_TRUE(service->script(QStringLiteral("/fontfiles/OpenSans-Regular.ttf"),
                                {QJsonObject{{"status", 0}, {"delay", 5000}}}));
    EXPECT_FALSE(FontInstaller::downloadFamily(QStringLiteral("Open Sans"), &error));
    EXPECT_EQ(error, QStringLiteral("the web font service did not answer within 0.3 s"));
    EXPECT_FALSE(QFileInfo::exists(target(QStringLiteral("Open Sans"))));
}

} // namespace

} // namespace fontinstallertest
