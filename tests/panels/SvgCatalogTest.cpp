// The SVG catalogue's reply reading, thumbnails, tinting, temporary files and
// the user's "My SVGs" folder.
#include "WebServiceProcess.h"
#include "core/TykSettings.h"
#include "panels/SvgCatalog.h"
#include "web/dialogs/DownloadManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Encodes a solid red image of the given size as PNG in memory. The tests look at the size of the
// decoded picture, so an unusual one such as 5 x 3 shows which picture came through.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save() needs a device that is already open for writing; what it writes lands in the
    // array handed to the buffer.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The rectangle leaves 2 of 10 units free on each side. Drawn at 32 pixels it covers about 6.4 to
// 25.6, so pixel (0, 0) stays clear and pixel (16, 16) is opaque.
const QByteArray Square = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                          "<rect x=\"2\" y=\"2\" width=\"6\" height=\"6\" fill=\"black\"/></svg>";

// ASSERT_TRUE requires a function returning void, and a failure leaves this helper but not the
// test that called it. The parent folder must exist, because QFile does not create it. The file is
// closed when the helper returns, so the bytes can be read back at once.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a match with non-empty bytes also proves that
// the file exists.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test an empty library folder. Clearing it before the test as well as after keeps
// files left by an interrupted run from changing the counts or the free names.
class SvgCatalogTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(TykSettings::libraryDir()).removeRecursively(); }
    void TearDown() override { QDir(TykSettings::libraryDir()).removeRecursively(); }
    // Joins the name as it stands, without the cleaning that userFilePath() does, so a test can
    // create files the catalogue should ignore.
    QString user(const QString& name) { return SvgCatalog::userDir() + "/" + name; }
};

// A page count that is missing, below 1, not a number or too large for an int reads as 1, so a
// caller can ask for page 1 in any case. A missing size reads as 0.
TEST(SvgCatalogReply, PagesAndSizeAreReadAsWorkedOut)
{
    struct Case {
        QVariantMap query;
        int pages;
        int size;
    } cases[] = {
        {{{"pages", 7}, {"size", 64}}, 7, 64},
        {{{"pages", 0}}, 1, 0},
        {{{"pages", -3}, {"size", 5}}, 1, 5},
        {{}, 1, 0},
        {{{"pages", "many"}}, 1, 0},
        {{{"pages", 1e300}}, 1, 0},
    };
    for (const Case& c : cases) {
        // No fetch function is needed here: the reply has no "search" list, so there is no
        // thumbnail to ask for.
        const SvgCatalog::Page page = SvgCatalog::parsePage({{"query", c.query}}, 64, {});
        EXPECT_EQ(page.pages, c.pages);
        EXPECT_EQ(page.size, c.size);
        EXPECT_TRUE(page.items.isEmpty());
    }
}

// Five entries give four items. The entry whose id starts with "my:" is dropped, since that prefix
// marks the user's own files, and the others keep the order of the reply.
TEST(SvgCatalogReply, ItemsKeepOrderAndThumburlWinsEvenWhenItFails)
{
    QList<QUrl> asked;
    // Records each address that is asked for, which lets the test tell a refused address from a
    // failed request: both leave the thumbnail null, but a refused one does not appear in the
    // list.
    const auto fetch = [&asked](const QUrl& url) {
        asked << url;
        return QByteArray(); // the thumbnail request fails
    };
    // The first entry carries both an address and an inline picture, the second just the inline
    // one, the fourth neither, and the last an address that may not be fetched.
    const QVariantList search{
        QVariantMap{{"id", "b2"}, {"name", "Oak"}, {"thumburl", "http://127.0.0.1:9/t.png"},
                    {"thumb", QString::fromLatin1(png(4, 4).toBase64())}},
        QVariantMap{{"id", "a1"}, {"name", "Ash"}, {"thumb", QString::fromLatin1(png(5, 3).toBase64())}},
        QVariantMap{{"id", "my:secret.svg"}, {"name", "Planted"}},
        QVariantMap{{"id", "c3"}, {"name", "Elm"}},
        QVariantMap{{"id", "d4"}, {"name", "Far"}, {"thumburl", "file:///etc/passwd"}},
    };
    const SvgCatalog::Page page = SvgCatalog::parsePage({{"search", search}}, 64, fetch);
    // A wrong count has to end the test here, because the lines below index into the list.
    ASSERT_EQ(page.items.size(), 4);
    EXPECT_EQ(page.items[0].id, "b2");
    // The inline 4 x 4 picture is not used as a fallback once the address has been tried, so the
    // item stays without a thumbnail.
    EXPECT_TRUE(page.items[0].thumb.isNull());
    EXPECT_EQ(page.items[1].name, "Ash");
    // An inline raster picture keeps its own size, although 64 was asked for.
    EXPECT_EQ(page.items[1].thumb.size(), QSize(5, 3));
    EXPECT_EQ(page.items[2].id, "c3");
    EXPECT_TRUE(page.items[2].thumb.isNull());
    EXPECT_TRUE(page.items[3].thumb.isNull());
    // The file: address of the last entry is turned down before the fetch function is called, so
    // one address is recorded and not two.
    EXPECT_EQ(asked, QList<QUrl>{QUrl("http://127.0.0.1:9/t.png")});
}

// A list element that is not a map, here the 5, is skipped, and a collection without a count gets
// 0. A reply without the list gives no collections.
TEST(SvgCatalogReply, CollectionsAndAddressesToFetch)
{
    const QVariantList list{QVariantMap{{"name", "All"}, {"count", 12}}, QVariantMap{{"name", "Birds"}}, 5};
    const QList<SvgCatalog::Collection> got = SvgCatalog::parseCollections({{"collections", list}});
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].name, "All");
    EXPECT_EQ(got[0].count, 12);
    EXPECT_EQ(got[1].count, 0);
    EXPECT_TRUE(SvgCatalog::parseCollections({}).isEmpty());

    // https is accepted for a remote host, while plain http passes for this machine alone, by
    // number or as localhost. Other schemes and an empty address are refused.
    EXPECT_TRUE(SvgCatalog::fetchableThumbUrl(QUrl("https://cdn.example.org/a.png")));
    EXPECT_TRUE(SvgCatalog::fetchableThumbUrl(QUrl("http://127.0.0.1:8080/a.png")));
    EXPECT_TRUE(SvgCatalog::fetchableThumbUrl(QUrl("http://localhost/a.png")));
    EXPECT_FALSE(SvgCatalog::fetchableThumbUrl(QUrl("http://cdn.example.org/a.png")));
    EXPECT_FALSE(SvgCatalog::fetchableThumbUrl(QUrl("file:///tmp/a.png")));
    EXPECT_FALSE(SvgCatalog::fetchableThumbUrl(QUrl("")));
}

// Paging ends at the page count claimed by the reply, at the first page without drawings or at
// MaxPages, whichever comes first. The return value counts the pages asked for, including an empty
// last one that is not handed on.
TEST(SvgCatalogPaging, StopsAtTheLastAnEmptyOrTheFiveHundredthPage)
{
    struct Case {
        int claimed;   // "pages" of every reply
        int emptyFrom; // first page without drawings (0: none)
        // Calls of the fetching function. With a claim of 1000000 and page 4 empty, pages 1 to 4
        // are asked for, which makes 4.
        int fetched;
        // Pages handed to the second function. In the same case these are pages 1 to 3, so the
        // empty page makes this one less than the fetched count.
        int taken;
    } cases[] = {
        {3, 0, 3, 3},
        {1, 0, 1, 1},
        {1000000, 0, SvgCatalog::MaxPages, SvgCatalog::MaxPages},
        {1000000, 4, 4, 3},
        {5, 1, 1, 0},
    };
    for (const Case& c : cases) {
        QList<int> asked;
        int taken = 0;
        // The first function stands in for the network: it repeats the claimed count on each page
        // and adds one drawing until the empty page is reached.
        const int fetched = SvgCatalog::fetchPages(
            [&](int page) {
                asked << page;
                SvgCatalog::Page got;
                got.pages = c.claimed;
                if (c.emptyFrom == 0 || page < c.emptyFrom)
                    got.items.append({QString::number(page), "Oak", {}});
                return got;
            },
            [&](const SvgCatalog::Page&) { ++taken; });
        EXPECT_EQ(fetched, c.fetched) << c.claimed;
        EXPECT_EQ(taken, c.taken) << c.claimed;
        // Together with the first and last page below, this shows that the numbering starts at 1
        // and that no request goes past the stopping point.
        EXPECT_EQ(asked.size(), c.fetched);
        EXPECT_EQ(asked.value(0), 1);
        EXPECT_EQ(asked.last(), c.fetched);
    }
}

// A percent sign followed by a digit must survive in the typed text. Filling the title with two
// chained QString::arg() calls would break it: after "50%2" is inserted, the call for the count 0
// would also replace the typed %2 and give "500".
TEST(SvgCatalogPaging, SearchTitleKeepsThePercentAsTyped)
{
    EXPECT_EQ(SvgCatalog::searchTitle("oak", 1), "Search: \"oak\" (1)");
    EXPECT_EQ(SvgCatalog::searchTitle("50%2", 0), "Search: \"50%2\" (0)");
    EXPECT_EQ(SvgCatalog::searchTitle("%1", 7), "Search: \"%1\" (7)");
}

// With the connection refused, the calls return the same values as for an empty reply: no
// collections, one page of size 0 without items, and no bytes. A caller needs no separate error
// path.
TEST(SvgCatalogNetwork, FailedRequestsGiveEmptyResults)
{
    // A port that was free a moment ago: every request is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    // Closing the probe frees the port again, so nothing listens there when the catalogue
    // connects.
    probe.close();
    TykSettings().setValue(DownloadManager::PatternUrlKey, QString("http://127.0.0.1:%1").arg(port));
    // The script name is appended to the configured base address; this is the address that the
    // requests below go to.
    EXPECT_EQ(SvgCatalog::searchUrl(), QUrl(QString("http://127.0.0.1:%1/search.php").arg(port)));
    EXPECT_TRUE(SvgCatalog::collections().isEmpty());
    const SvgCatalog::Page page = SvgCatalog::listCollection("", "oak", 1, 64);
    EXPECT_EQ(page.pages, 1);
    EXPECT_EQ(page.size, 0);
    EXPECT_TRUE(page.items.isEmpty());
    EXPECT_TRUE(SvgCatalog::downloadSvg("b2").isEmpty());
    // The setting outlives this test, so it is removed to keep later tests from using the dead
    // port.
    TykSettings().remove(DownloadManager::PatternUrlKey);
}

// Raster bytes decode at their own size, while a drawing is rendered into a square of the
// requested size with its proportions kept. Empty or unreadable bytes give a null pixmap.
TEST(SvgCatalogThumbs, RasterKeepsSizeSvgFillsTheSquare)
{
    EXPECT_TRUE(SvgCatalog::thumbFromBytes({}, 64).isNull());
    EXPECT_EQ(SvgCatalog::thumbFromBytes(png(20, 7), 64).size(), QSize(20, 7));

    const QPixmap svg = SvgCatalog::thumbFromBytes(Square, 32);
    ASSERT_EQ(svg.size(), QSize(32, 32));
    const QImage image = svg.toImage();
    // The margin around the rectangle has to stay transparent; a filled background would show up
    // here as alpha 255.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255);

    // A wide drawing is centred: the top rows stay clear.
    const QPixmap wide = SvgCatalog::thumbFromBytes(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"10\">"
        "<rect width=\"40\" height=\"10\" fill=\"black\"/></svg>",
        40);
    // At 40 pixels the 40 x 10 drawing fills the width and 10 rows, centred at rows 15 to 24. Row
    // 5 is therefore clear and row 20 opaque.
    ASSERT_EQ(wide.size(), QSize(40, 40));
    EXPECT_EQ(qAlpha(wide.toImage().pixel(20, 5)), 0);
    EXPECT_EQ(qAlpha(wide.toImage().pixel(20, 20)), 255);

    // Past the first 256 bytes the drawing is not seen: it goes the raster
    // way, keeping its own size instead of filling the square.
    const QByteArray late = "<!--" + QByteArray(300, 'x') + "-->" + Square;
    // This holds whether or not an image plugin can read the drawing: with one the picture has a
    // size of its own, without one the pixmap is null and its size is 0 x 0.
    EXPECT_NE(SvgCatalog::thumbFromBytes(late, 32).size(), QSize(32, 32));
    EXPECT_TRUE(SvgCatalog::thumbFromBytes("not a picture", 32).isNull());
}

// Sends expected images through the same pixmap conversion as the results. QImage comparison also
// looks at the format, so a plain ARGB32 image might differ from an equal picture that went
// through a pixmap.
QPixmap pixmapOf(const QImage& image)
{
    return QPixmap::fromImage(image);
}

// A picture is left as it is when it has no visible pixels, when too many of them are coloured, or
// when it covers nearly the whole area. The last part checks a drawing that does get the tint.
TEST(SvgCatalogThumbs, TintRecoloursOnlySingleColourDrawings)
{
    const QColor white(255, 255, 255);
    QImage clear(10, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_EQ(SvgCatalog::tintMonochrome(pixmapOf(clear), white).toImage(), pixmapOf(clear).toImage());

    // 100 visible pixels of 200, 6 of them coloured.
    QImage mixed(20, 10, QImage::Format_ARGB32);
    mixed.fill(Qt::transparent);
    // Fills rows 0 to 4 of the 20 pixel wide image. The red pixels are x 0 to 5 of the top row,
    // which is 6 percent of the visible ones and enough to count as a coloured picture.
    for (int i = 0; i < 100; ++i)
        mixed.setPixel(i % 20, i / 20, i < 6 ? qRgba(200, 0, 0, 255) : qRgba(0, 0, 0, 255));
    const QImage mixedOut = SvgCatalog::tintMonochrome(pixmapOf(mixed), white).toImage();
    // Pixel (10, 1) is one of the black ones. Had the picture been tinted, it would be white now.
    EXPECT_EQ(mixedOut.pixel(10, 1), qRgba(0, 0, 0, 255));

    QImage full(10, 10, QImage::Format_ARGB32);
    full.fill(Qt::transparent);
    // Nine full rows and one more pixel make 91 of 100 visible. They are all black, so it is the
    // covered area that keeps this picture from being tinted.
    for (int i = 0; i < 91; ++i)
        full.setPixel(i % 10, i / 10, qRgba(0, 0, 0, 255));
    EXPECT_EQ(SvgCatalog::tintMonochrome(pixmapOf(full), white).toImage().pixel(0, 0), qRgba(0, 0, 0, 255));

    QImage drawing(10, 10, QImage::Format_ARGB32);
    drawing.fill(Qt::transparent);
    // Four visible pixels with alpha 128, 1, 255 and 255 show how the tint treats transparency:
    // faint pixels become stronger (128 to 192, 1 to 2), while 255 stays as it is.
    drawing.setPixel(1, 1, qRgba(0, 0, 0, 128));
    drawing.setPixel(2, 1, qRgba(0, 0, 0, 1));
    drawing.setPixel(3, 1, qRgba(0, 0, 0, 255));
    drawing.setPixel(4, 1, qRgba(0, 0, 0, 255));
    // Converting back to straight ARGB makes the colours comparable with the tint. In
    // premultiplied form, blue 30 at alpha 192 would be stored as about 23.
    const QImage tinted =
        SvgCatalog::tintMonochrome(pixmapOf(drawing), QColor(10, 20, 30)).toImage().convertToFormat(QImage::Format_ARGB32);
    // A pixmap stores premultiplied colour: the alpha is exact, the colour
    // of faint pixels is not.
    EXPECT_EQ(qAlpha(tinted.pixel(1, 1)), 192);
    EXPECT_NEAR(qBlue(tinted.pixel(1, 1)), 30, 1);
    EXPECT_EQ(qAlpha(tinted.pixel(2, 1)), 2);
    EXPECT_EQ(tinted.pixel(3, 1), qRgba(10, 20, 30, 255));
    // A clear pixel stays entirely zero: the tint raises faint alpha but does not colour the
    // background.
    EXPECT_EQ(tinted.pixel(0, 0), 0u);
}

// The file name is built from the id, with characters such as the colon, space and dot turned into
// underscores, plus 32 hex digits. The digits differ from call to call, so the same id can be
// written twice without a clash.
TEST(SvgCatalogTemp, NameIsWorkedOutAndNothingPlantedIsFollowed)
{
    const QString a = SvgCatalog::writeTempSvg("my:Rose Garden.svg", Square);
    const QString b = SvgCatalog::writeTempSvg("my:Rose Garden.svg", Square);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    const QRegularExpression shape("^hbsvg_my_Rose_Garden_svg_[0-9a-f]{32}\\.svg$");
    EXPECT_TRUE(shape.match(QFileInfo(a).fileName()).hasMatch()) << a.toStdString();
    EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(readBytes(a), Square);
    // The group must not read the file, and others must neither read nor write it. Masking these
    // bits out of the permissions has to leave nothing.
    EXPECT_EQ(QFile::permissions(a) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The caller owns a temporary file and has to remove it.
    QFile::remove(a);
    QFile::remove(b);

    const QString longName = SvgCatalog::writeTempSvg(QString(400, 'x'), Square);
    ASSERT_FALSE(longName.isEmpty());
    // The part taken from the id is cut to 64 characters. With 11 fixed characters and 32 hex
    // digits, the name is 107 long instead of growing with the 400 character id.
    EXPECT_EQ(QFileInfo(longName).fileName().size(), QString("hbsvg__.svg").size() + 64 + 32);
    QFile::remove(longName);
    // Empty bytes, as a failed download returns them, give an empty path.
    EXPECT_TRUE(SvgCatalog::writeTempSvg("x", {}).isEmpty());
}

TEST_F(SvgCatalogTest, UserIdsNameOnlyPlainNamesInTheFolder)
{
    // Only the last path component after the prefix is kept.
    const struct {
        const char* id;
        const char* file; // in the user folder; null: no path
    } cases[] = {
        {"my:Rose.svg", "Rose.svg"}, {"my:../x.svg", "x.svg"},   {"my:a/b.svg", "b.svg"},
        {"my:..\\..\\x.svg", "x.svg"}, {"my:C:x.svg", "x.svg"}, {"my:/etc/passwd", "passwd"},
        {"Rose", nullptr},           {"My:Rose.svg", nullptr},   {"my:", nullptr},
        {"my:..", nullptr},          {"my:.", nullptr},          {"my:a/", nullptr},
        {"my:a/..", nullptr},        {"my:x\nsvg", nullptr},
    };
    // The prefix is case-sensitive, and slash, backslash and colon all end a component:
    // "my:C:x.svg" leaves "x.svg". A last component that is empty, a dot, two dots or contains a
    // control character gives no path, so "my:a/.." is refused though "my:../x.svg" is reduced.
    for (const auto& c : cases)
        EXPECT_EQ(SvgCatalog::userFilePath(c.id), c.file ? SvgCatalog::userDir() + "/" + c.file : QString()) << c.id;
}

// Adding a file again under the same name with the same bytes returns the existing id. Different
// bytes under a taken name get the next free number, so a stored drawing is not overwritten.
TEST_F(SvgCatalogTest, AddFindsCopiesAndPicksFreeNames)
{
    // The source folder lies outside the library, so its files do not enter the count at the end
    // and have to be removed separately.
    const QString src = QDir(QDir::tempPath()).filePath("hbsvgtest_src");
    QDir().mkpath(src);
    writeBytes(src + "/Rose.svg", Square);
    EXPECT_EQ(SvgCatalog::addUserSvg(src + "/Rose.svg"), "my:Rose.svg");
    EXPECT_EQ(SvgCatalog::addUserSvg(src + "/Rose.svg"), "my:Rose.svg");

    const QByteArray other = Square + "<!-- 2 -->";
    writeBytes(src + "/Rose.svg", other);
    EXPECT_EQ(SvgCatalog::addUserSvg(src + "/Rose.svg"), "my:Rose (2).svg");
    EXPECT_EQ(readBytes(user("Rose (2).svg")), other);
    writeBytes(src + "/Rose.svg", Square + "<!-- 3 -->");
    EXPECT_EQ(SvgCatalog::addUserSvg(src + "/Rose.svg"), "my:Rose (3).svg");

    writeBytes(src + "/<>.svg", Square);
    // Cleaning removes both characters of this name, and "svg" takes the place of the empty rest.
    // The bytes equal those of Rose.svg, yet a new file appears: equal content counts as a copy
    // just under the same name.
    EXPECT_EQ(SvgCatalog::addUserSvg(src + "/<>.svg"), "my:svg.svg");
    writeBytes(src + "/a..b.svg", Square);
    // A run of dots is reduced to one here, whereas renameUserSvg() refuses the same name when the
    // user types it.
    EXPECT_EQ(SvgCatalog::addUserSvg(src + "/a..b.svg"), "my:a.b.svg");
    writeBytes(src + "/plain.txt", "no drawing");
    EXPECT_TRUE(SvgCatalog::addUserSvg(src + "/plain.txt").isEmpty());
    EXPECT_TRUE(SvgCatalog::addUserSvg(src + "/missing.svg").isEmpty());
    QDir(src).removeRecursively();

    // The five are Rose, Rose (2), Rose (3), svg and a.b. The repeated Rose and the two refused
    // files add nothing.
    EXPECT_EQ(SvgCatalog::userSvgCount(), 5);
    EXPECT_EQ(SvgCatalog::downloadSvg("my:Rose.svg"), Square);
    // Rose.svg does exist, so the empty result comes from the id: downloadSvg() does not accept a
    // path in it, even though userFilePath() would reduce it to the last component.
    EXPECT_TRUE(SvgCatalog::downloadSvg("my:../Rose.svg").isEmpty());
}

// Surrounding spaces and dots are trimmed from the typed name and the suffix is added by the
// catalogue. A refusal returns an empty id, sets a message for the user and leaves the files
// alone.
TEST_F(SvgCatalogTest, RenameCleansTheNameAndRefusesBadOnes)
{
    writeBytes(user("Rose.svg"), Square);
    // The extra space makes Ash.svg differ from Rose.svg, so an overwritten file would be noticed
    // at the end.
    writeBytes(user("Ash.svg"), Square + " ");
    QString error;
    EXPECT_EQ(SvgCatalog::renameUserSvg("my:Rose.svg", "  ..Oak..  ", &error), "my:Oak.svg");
    EXPECT_TRUE(QFileInfo::exists(user("Oak.svg")));
    EXPECT_FALSE(QFileInfo::exists(user("Rose.svg")));

    struct Case {
        QString id;
        QString name;
        QString message;
    } cases[] = {
        {"my:Oak.svg", "a/b", "A name cannot contain  \\ / : * ? \" < > |"},
        {"my:Oak.svg", "tab\there", "A name cannot contain  \\ / : * ? \" < > |"},
        {"my:Oak.svg", "...", "That is not a usable name."},
        {"my:Oak.svg", "a..b", "That is not a usable name."},
        {"my:Oak.svg", "Ash", "\"Ash\" is already in the library."},
        {"my:Rose.svg", "Elm", "That SVG is no longer in the library."},
        {"my:..", "Elm", "That SVG is no longer in the library."},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a message left by the previous one cannot pass for the
        // current one.
        error.clear();
        EXPECT_TRUE(SvgCatalog::renameUserSvg(c.id, c.name, &error).isEmpty()) << c.name.toStdString();
        EXPECT_EQ(error, c.message) << c.name.toStdString();
    }
    EXPECT_EQ(readBytes(user("Ash.svg")), Square + " ");
    EXPECT_EQ(readBytes(user("Oak.svg")), Square);
    // Giving a file the name it already has succeeds instead of reporting it as taken. The error
    // argument can be left out.
    EXPECT_EQ(SvgCatalog::renameUserSvg("my:Oak.svg", "Oak"), "my:Oak.svg");
}

// The suffix matches in any case, so Ash.SVG is listed, while the text file, the folder named like
// a drawing and the link are not. Each id keeps the spelling of its file.
TEST_F(SvgCatalogTest, ListingSortsWithoutCaseAndReadsNothingWithoutThumbnails)
{
    writeBytes(user("beech.svg"), Square);
    writeBytes(user("Ash.SVG"), Square);
    writeBytes(user("notes.txt"), "x");
    QDir().mkpath(user("folder.svg"));
    // An unreadable file shows that no file is read at size 0.
    writeBytes(user("Cedar.svg"), Square);
    QFile::setPermissions(user("Cedar.svg"), QFileDevice::Permissions());
    QFile::link(user("beech.svg"), user("link.svg"));

    const QList<SvgCatalog::Item> plain = SvgCatalog::userSvgs(0);
    QStringList ids;
    for (const SvgCatalog::Item& item : plain) {
        ids << item.id;
        EXPECT_TRUE(item.thumb.isNull());
    }
    // Sorting by character code would put Cedar before beech, because capitals come first.
    EXPECT_EQ(ids, QStringList({"my:Ash.SVG", "my:beech.svg", "my:Cedar.svg"}));
    EXPECT_EQ(plain[1].name, "beech");
    EXPECT_EQ(SvgCatalog::userSvgCount(), 3);

    const QList<SvgCatalog::Item> shown = SvgCatalog::userSvgs(16);
    // The unreadable Cedar.svg keeps its place in the list when thumbnails are wanted.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].thumb.size(), QSize(16, 16));
    // Returns access to the owner before TearDown() removes the folder.
    QFile::setPermissions(user("Cedar.svg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

namespace {

// Adds a running service to the empty library folder. The address goes into the settings once the
// start has succeeded, and TearDown() takes it out again before the folder is cleared.
class SvgCatalogService : public SvgCatalogTest {
protected:
    void SetUp() override
    {
        SvgCatalogTest::SetUp();
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings().setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
    }
    void TearDown() override
    {
        TykSettings().remove(QLatin1String(DownloadManager::PatternUrlKey));
        SvgCatalogTest::TearDown();
    }
    // GoogleTest builds a new fixture for each test, so the request counts start afresh.
    WebServiceProcess service;
};

TEST_F(SvgCatalogService, ListsPagesSearchesAndDownloadsFromTheStandIn)
{
    const QList<SvgCatalog::Collection> found = SvgCatalog::collections();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found[0].name, "All");
    EXPECT_EQ(found[0].count, 18);

    // An empty collection and an empty search list the whole catalogue: 18 drawings in pages of
    // ten give two pages, the first of them full.
    const SvgCatalog::Page first = SvgCatalog::listCollection("", "", 1, 32);
    EXPECT_EQ(first.pages, 2);
    ASSERT_EQ(first.items.size(), 10);
    EXPECT_EQ(first.items[0].id, "star-3");
    EXPECT_EQ(first.items[0].thumb.size(), QSize(32, 32));
    EXPECT_EQ(service.count("/svgthumbs/star-3.svg"), 1);

    QList<QString> ids;
    // Collects the ids over the pages through the same two functions that the paging test replaces
    // with its own. Five rings fit on one page.
    SvgCatalog::fetchPages([](int page) { return SvgCatalog::listCollection("Rings", "", page, 0); },
                           [&ids](const SvgCatalog::Page& page) {
                               for (const SvgCatalog::Item& item : page.items)
                                   ids << item.id;
                           });
    EXPECT_EQ(ids.size(), 5);

    // The search ignores case: "oak" finds "Oak leaf".
    const SvgCatalog::Page oak = SvgCatalog::listCollection("All", "oak", 1, 0);
    ASSERT_EQ(oak.items.size(), 1);
    EXPECT_EQ(oak.items[0].name, "Oak leaf");

    EXPECT_TRUE(SvgCatalog::downloadSvg("oak-leaf").contains("<svg"));
    EXPECT_TRUE(SvgCatalog::downloadSvg("no-such-drawing").isEmpty());
}

// The page's thumbnails are fetched together: each still lands on its own
// item, past the items that fetch nothing, and a failed one leaves only its
// own item without a picture.
TEST_F(SvgCatalogService, ThumbnailsFetchedTogetherLandOnTheirItems)
{
    // Builds the addresses from the base of the service, because a plain http address is fetched
    // just from this machine.
    const auto thumbUrl = [this](const QString& name) {
        QUrl url = service.base();
        url.setPath("/svgthumbs/" + name + ".svg");
        return url.toString();
    };
    // Entries that fetch are mixed with ones that do not: a dropped id, an inline picture and a
    // remote http address. A result matched by its position among the requests would land on the
    // wrong item.
    const QJsonArray search{
        QJsonObject{{"id", "s5"}, {"name", "Star"}, {"thumburl", thumbUrl("star-5")}},
        QJsonObject{{"id", "my:planted.svg"}, {"name", "Planted"}, {"thumburl", thumbUrl("rings-3")}},
        QJsonObject{
            {"id", "inline"}, {"name", "Inline"}, {"thumb", QString::fromLatin1(png(5, 3).toBase64())}},
        QJsonObject{{"id", "far"}, {"name", "Far"}, {"thumburl", "http://cdn.example.org/a.svg"}},
        QJsonObject{{"id", "r2"}, {"name", "Rings"}, {"thumburl", thumbUrl("rings-2")}},
        QJsonObject{{"id", "none"}, {"name", "None"}, {"thumburl", thumbUrl("no-such-drawing")}},
        QJsonObject{{"id", "s5b"}, {"name", "Star again"}, {"thumburl", thumbUrl("star-5")}},
    };
    ASSERT_TRUE(service.script("/search.php",
                               {QJsonObject{{"status", 200}, {"body", QJsonObject{{"search", search}}}}}));
    const SvgCatalog::Page page = SvgCatalog::listCollection("All", "", 1, 32);
    // Two items share this address and each sends its own request. The counts must be read before
    // drawn() runs, since it asks for the same drawing again.
    EXPECT_EQ(service.count("/svgthumbs/star-5.svg"), 2);
    // The planted entry is dropped before its thumbnail is requested.
    EXPECT_EQ(service.count("/svgthumbs/rings-3.svg"), 0);
    // Makes the expected picture from the served drawing with the same renderer and size, so the
    // comparison can be exact.
    const auto drawn = [this](const QString& name) {
        return SvgCatalog::thumbFromBytes(WebServiceProcess::send("GET", service.base().resolved(QUrl(
                                                                             "/svgthumbs/" + name + ".svg")))
                                              .body,
                                          32)
            .toImage();
    };
    const QImage star = drawn("star-5");
    const QImage rings = drawn("rings-2");
    ASSERT_FALSE(star.isNull());
    // If the two drawings looked alike, a mix-up between items would go unnoticed.
    ASSERT_NE(star, rings);
    const struct {
        const char* id;
        QImage thumb;
    } expected[] = {{"s5", star}, {"inline", {}}, {"far", {}}, {"r2", rings}, {"none", {}}, {"s5b", star}};
    // Seven entries less the planted one. The loop indexes the expected table by the same
    // position, so the count has to match first.
    ASSERT_EQ(page.items.size(), 6);
    for (qsizetype i = 0; i < page.items.size(); ++i) {
        EXPECT_EQ(page.items[i].id, expected[i].id);
        // The inline picture has no served drawing to compare with, so its size identifies it and
        // its null entry in the table is not used.
        if (page.items[i].id == "inline")
            EXPECT_EQ(page.items[i].thumb.size(), QSize(5, 3));
        else
            EXPECT_EQ(page.items[i].thumb.toImage(), expected[i].thumb) << expected[i].id;
    }
}

} // namespace
