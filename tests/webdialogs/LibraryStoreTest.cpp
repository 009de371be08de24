// The library browser's store, answered by the stand-in: its search gives
// store results with the service's ids, a list's thumbnails come in its
// batch (the browser's flag is handed back unused), and only a pattern not yet stored counts as a store pattern.
#include "DownloadFixture.h"

#include "patterns/Pattern.h"
#include "web/dialogs/LibraryStoreAdapter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

namespace {

class LibraryStoreAdapterTest : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        serve("store/catalogue.json",
              QJsonDocument(
                  QJsonObject{{"items",
                               QJsonArray{QJsonObject{{"id", 21},
                                                      {"kind", "Pattern"},
                                                      {"title", "Oak leaf"},
                                                      {"detail", QString::fromLatin1(png(30, 30, Qt::green).toBase64())}},
                                          QJsonObject{{"id", 22}, {"kind", "Project"}, {"title", "Oak table"}}}}})
                  .toJson());
    }
    LibraryStoreAdapter store;
};

TEST_F(LibraryStoreAdapterTest, SearchGivesThePatternsOnly)
{
    const QList<StoreResult> found = store.searchPatterns("oak");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].storeId, 21);
    EXPECT_EQ(found[0].title, "Oak leaf");
    EXPECT_FALSE(found[0].flag);
}

TEST_F(LibraryStoreAdapterTest, ThumbnailsArriveInTheListsBatch)
{
    QObject list;
    const int batch = store.beginThumbBatch(&list);
    EXPECT_EQ(batch, 1);
    QList<QIcon> heard;
    store.fetchThumb(&list, batch, 21, true, [&heard](const QIcon& icon) { heard.append(icon); });
    ASSERT_TRUE(waitFor([&] { return heard.size() == 1; }));
    const QImage shown = heard[0].pixmap(120, 120).toImage();
    EXPECT_EQ(qGreen(shown.pixel(60, 60)), qGreen(QColor(Qt::green).rgb()));
    // The flag is the browser's own: the same id without it is the cached icon.
    store.fetchThumb(&list, batch, 21, false, [&heard](const QIcon& icon) { heard.append(icon); });
    EXPECT_EQ(heard.size(), 2);
}

TEST_F(LibraryStoreAdapterTest, StorePatternIsOneNotYetStored)
{
    std::vector<float> heights(4, 0.5f);
    Pattern pattern("Leaf", 2, 2, heights.data(), 0, 0, 0, 0, 0);
    EXPECT_FALSE(store.isStorePattern(pattern));
    pattern.inLibrary = false;
    EXPECT_TRUE(store.isStorePattern(pattern));
}

} // namespace
