// The store thumbnail loader against the stand-in: the disk cache, the batch
// rule, requesters that go away, and what is never cached (error pages,
// empty and oversized bodies, stalled replies).
#include "DownloadFixture.h"

#include "core/TykSettings.h"
#include "web/dialogs/PatternQuorrel.h"
#include "web/dialogs/PatternThumbLoader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>

#include <memory>

namespace {

using L = PatternThumbLoader;

class ThumbLoader : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        QJsonArray items;
        for (int id : {11, 12, 13})
            items.append(QJsonObject{{"id", id},
                                     {"kind", "Pattern"},
                                     {"title", QString("Item %1").arg(id)},
                                     {"detail", QString::fromLatin1(png(40, 40, Qt::red).toBase64())}});
        serve("store/catalogue.json", QJsonDocument(QJsonObject{{"items", items}}).toJson());
    }
    void TearDown() override
    {
        L::setTransferTimeout(0);
        DownloadTest::TearDown();
    }
    static QRgb centre(const QIcon& icon) { return icon.pixmap(120, 120).toImage().pixel(60, 60); }
    static QByteArray cacheFile(int id)
    {
        QFile file(L::cachePath(id));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeCache(int id, const QByteArray& bytes)
    {
        QFile file(L::cachePath(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    int requests() { return service.count("/detail.php"); }
    // Fetches one id for `requester` and counts the icons it hears.
    void fetch(QObject* requester, int batch, int id, QList<QIcon>* heard)
    {
        L::instance()->fetch(requester, batch, id, [heard](const QIcon& icon) { heard->append(icon); });
    }
};

TEST_F(ThumbLoader, CachePathIsTheIdInTheDownloadFolder)
{
    EXPECT_EQ(L::cachePath(42), TykSettings::downloadDir() + "/thumbcache/42.d3.png");
    EXPECT_TRUE(QFileInfo(L::cacheDir()).isDir());
    EXPECT_EQ(L::detailUrl(7).toString(),
              service.base().toString(QUrl::StripTrailingSlash) + "/detail.php?id=7");
}

TEST_F(ThumbLoader, FetchedOnceThenServedFromTheCacheBeforeFetchReturns)
{
    QObject list;
    QList<QIcon> heard;
    const int batch = L::instance()->beginBatch(&list);
    fetch(&list, batch, 11, &heard);
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_TRUE(waitFor([&] { return heard.size() == 1; }));
    EXPECT_EQ(qRed(centre(heard[0])), 255);
    EXPECT_EQ(cacheFile(11), png(40, 40, Qt::red));
    EXPECT_EQ(requests(), 1);

    fetch(&list, batch, 11, &heard);
    EXPECT_EQ(heard.size(), 2); // delivered inside fetch
    spin(100);
    EXPECT_EQ(requests(), 1);
}

// The program leaves by exit() after its shutdown sequence, past the
// application's post routines: the sequence ends the loader itself, and with
// it its access manager, whose end joins the connection thread the fetches
// started.
TEST_F(ThumbLoader, ShutdownEndsTheLoaderAndItsAccessManagerAndALaterFetchWorks)
{
    QObject list;
    QList<QIcon> heard;
    fetch(&list, L::instance()->beginBatch(&list), 11, &heard);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 1; }));
    const QPointer<L> loader = L::instance();
    const QPointer<QNetworkAccessManager> access = loader->findChild<QNetworkAccessManager*>();
    ASSERT_TRUE(access);
    L::shutdown();
    EXPECT_TRUE(loader.isNull());
    EXPECT_TRUE(access.isNull());

    fetch(&list, L::instance()->beginBatch(&list), 12, &heard);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(requests(), 2);
}

// Answers are checked, cached and drawn off the GUI thread: many at once,
// the same item asked several times over, each icon still reaches the
// callback of its own item, is the icon the store list draws from the same
// picture (see-through ones too), and each item's file is written whole.
TEST_F(ThumbLoader, AnswersTogetherReachTheirOwnItems)
{
    const QList<QColor> colours{
        Qt::red, Qt::green, QColor(0, 0, 255, 100), Qt::yellow, QColor(0, 255, 255, 0), Qt::magenta};
    QJsonArray items;
    for (int i = 0; i < colours.size(); ++i)
        items.append(QJsonObject{{"id", 31 + i},
                                 {"kind", "Pattern"},
                                 {"title", QString("Colour %1").arg(i)},
                                 {"detail", QString::fromLatin1(png(40, 40, colours[i]).toBase64())}});
    serve("store/catalogue.json", QJsonDocument(QJsonObject{{"items", items}}).toJson());
    const auto drawn = [](const QIcon& icon) { return icon.pixmap(120, 120).toImage(); };
    QList<QImage> expected;
    for (const QColor& colour : colours)
        expected << drawn(PatternQuorrel::makeIcon(png(40, 40, colour)));
    EXPECT_EQ(expected[0].pixel(60, 60), QColor(Qt::red).rgb());

    QObject list;
    const int batch = L::instance()->beginBatch(&list);
    QList<QPair<int, QImage>> heard;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < colours.size(); ++i)
            L::instance()->fetch(&list, batch, 31 + i, [&heard, &drawn, i](const QIcon& icon) {
                heard.append({i, drawn(icon)});
            });
    ASSERT_TRUE(waitFor([&] { return heard.size() == 3 * colours.size(); }));
    for (const auto& [i, image] : heard)
        EXPECT_EQ(image, expected[i]) << i;
    for (int i = 0; i < colours.size(); ++i)
        EXPECT_EQ(cacheFile(31 + i), png(40, 40, colours[i])) << i;
    // From the cache now, within fetch.
    heard.clear();
    L::instance()->fetch(&list, batch, 33, [&heard, &drawn](const QIcon& icon) {
        heard.append({2, drawn(icon)});
    });
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].second, expected[2]);
}

TEST_F(ThumbLoader, BatchesCountPerRequesterFromOne)
{
    auto first = std::make_unique<QObject>();
    QObject second;
    EXPECT_EQ(L::instance()->beginBatch(first.get()), 1);
    EXPECT_EQ(L::instance()->beginBatch(first.get()), 2);
    EXPECT_EQ(L::instance()->beginBatch(&second), 1);
    EXPECT_EQ(L::instance()->beginBatch(first.get()), 3);
    // A new object at a freed address starts again at 1: the loader forgets
    // a requester when it is destroyed.
    first.reset();
    QObject third;
    EXPECT_EQ(L::instance()->beginBatch(&third), 1);
    alignas(QObject) unsigned char place[sizeof(QObject)];
    auto* before = new (place) QObject;
    EXPECT_EQ(L::instance()->beginBatch(before), 1);
    EXPECT_EQ(L::instance()->beginBatch(before), 2);
    before->~QObject();
    auto* after = new (place) QObject;
    EXPECT_EQ(L::instance()->beginBatch(after), 1);
    after->~QObject();
}

TEST_F(ThumbLoader, StaleBatchAnswersAreCachedButNotDelivered)
{
    QObject list;
    QList<QIcon> stale, current;
    const int old = L::instance()->beginBatch(&list);
    fetch(&list, old, 11, &stale);
    fetch(&list, old, 12, &stale);
    const int now = L::instance()->beginBatch(&list);
    fetch(&list, now, 13, &current);
    ASSERT_TRUE(waitFor([&] { return current.size() == 1 && requests() == 3; }));
    spin(200);
    EXPECT_TRUE(stale.isEmpty());
    EXPECT_FALSE(cacheFile(11).isEmpty());
    EXPECT_FALSE(cacheFile(12).isEmpty());
}

TEST_F(ThumbLoader, DestroyedRequesterHearsNothingAndOthersAreServed)
{
    auto gone = std::make_unique<QObject>();
    QList<QIcon> heardByGone, heardByOther;
    fetch(gone.get(), L::instance()->beginBatch(gone.get()), 11, &heardByGone);
    gone.reset();
    QObject other;
    fetch(&other, L::instance()->beginBatch(&other), 12, &heardByOther);
    ASSERT_TRUE(waitFor([&] { return heardByOther.size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !cacheFile(11).isEmpty(); }));
    EXPECT_TRUE(heardByGone.isEmpty());
}

TEST_F(ThumbLoader, NoIdOrNoCallbackDoesNothing)
{
    QObject list;
    const int batch = L::instance()->beginBatch(&list);
    QList<QIcon> heard;
    fetch(&list, batch, 0, &heard);
    fetch(&list, batch, -3, &heard);
    L::instance()->fetch(&list, batch, 11, {});
    spin(200);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(requests(), 0);
}

// A cache file that holds no picture counts as absent: fetched again and
// overwritten by the answer.
TEST_F(ThumbLoader, UnusableCacheFileIsFetchedAgain)
{
    const struct {
        QByteArray bytes;
        const char* label;
    } cases[] = {{"", "empty"},
                 {"<html>busy</html>", "an error page from before"},
                 {png(40, 40, Qt::red).left(30), "cut short"}};
    int expected = 0;
    for (const auto& c : cases) {
        writeCache(11, c.bytes);
        QObject list;
        QList<QIcon> heard;
        fetch(&list, L::instance()->beginBatch(&list), 11, &heard);
        EXPECT_TRUE(heard.isEmpty()) << c.label;
        ASSERT_TRUE(waitFor([&] { return heard.size() == 1; })) << c.label;
        EXPECT_EQ(requests(), ++expected) << c.label;
        EXPECT_EQ(cacheFile(11), png(40, 40, Qt::red)) << c.label;
    }
}

// Error pages served with status 200, failures and oversized bodies leave
// nothing in the cache and keep the placeholder.
TEST_F(ThumbLoader, OnlyPicturesAreCached)
{
    const QByteArray big(int(L::BodyCap) + 1024, 'x');
    const struct {
        QJsonObject reply;
        const char* label;
    } cases[] = {
        {{{"status", 200}, {"contentType", "text/html"}, {"body", "<html>Service busy</html>"}},
         "error page"},
        {{{"status", 503}, {"contentType", "image/png"}, {"bodyBase64", QString(png(40, 40, Qt::red).toBase64())}},
         "503"},
        {{{"status", 200}, {"contentType", "image/png"}, {"body", ""}}, "empty"},
        {{{"status", 200}, {"contentType", "image/png"}, {"bodyBase64", QString(big.toBase64())}},
         "over the cap"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(script("/detail.php", {c.reply})) << c.label;
        QObject list;
        QList<QIcon> heard;
        const int before = requests();
        fetch(&list, L::instance()->beginBatch(&list), 12, &heard);
        ASSERT_TRUE(waitFor([&] { return requests() == before + 1; })) << c.label;
        spin(300);
        EXPECT_TRUE(heard.isEmpty()) << c.label;
        EXPECT_FALSE(QFile::exists(L::cachePath(12))) << c.label;
    }
    // The next request is answered by the route and cached.
    QObject list;
    QList<QIcon> heard;
    fetch(&list, L::instance()->beginBatch(&list), 12, &heard);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 1; }));
    EXPECT_EQ(cacheFile(12), png(40, 40, Qt::red));
}

TEST_F(ThumbLoader, StalledReplyEndsAfterTheTransferTimeout)
{
    // The route answers after 2.5 s; a request still waiting then would
    // hear it.
    L::setTransferTimeout(300);
    ASSERT_TRUE(script("/detail.php", {QJsonObject{{"status", 0}, {"delay", 2500}}}));
    QObject list;
    QList<QIcon> heard;
    fetch(&list, L::instance()->beginBatch(&list), 13, &heard);
    spin(4000);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_FALSE(QFile::exists(L::cachePath(13)));
    L::setTransferTimeout(0);
    fetch(&list, L::instance()->beginBatch(&list), 13, &heard);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 1; }));
}

TEST_F(ThumbLoader, PlainHttpOffLoopbackIsNotAsked)
{
    TykSettings().setValue(QLatin1String(DownloadManager::PatternUrlKey), "http://store.example.com");
    QObject list;
    QList<QIcon> heard;
    fetch(&list, L::instance()->beginBatch(&list), 11, &heard);
    spin(200);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(requests(), 0);
}

} // namespace
