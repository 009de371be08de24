// The store search panel against the stand-in's store of 60 patterns and 60
// projects: the first show's newest 40, a text's full answer in the store's
// order, a Return while waiting, late thumbnails and the store item panel.
#include "GroupFiles.h"
#include "PanelWait.h"
#include "WebServiceProcess.h"

#include "core/TykSettings.h"
#include "library/dialogs/LibraryHost.h"
#include "panels/MallowyardPanel.h"
#include "panels/ProjectTools.h"
#include "panels/ProjectToolsUI.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/StoreItems.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace mallowyardpaneltest {
namespace {

using panelwait::waitFor;

// Request paths of the two searches up to the search text, which tests append to script or count
// one request. The first is itself the beginning of the second, so one request of each kind adds
// up to two in searches() only while count() does not match by prefix; by prefix it would give
// three.
const QString PatternSearch = QStringLiteral("/api.php/Patterns/id/kind/title/");
const QString ProjectSearch = QStringLiteral("/api.php/Patterns/id/kind/title/filterproj/");


QList<int> ids(const QListWidget* list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->data(Qt::UserRole).toInt();
    return out;
}

// Stands in as the LibraryStore instance for as long as it lives and records what the panel hands
// over. Tests declare it before their panel, so it is destroyed after it.
class RecordingStore : public LibraryStore {
public:
    RecordingStore() { setInstance(this); }
    // Clears the instance so that no pointer to a destroyed store remains; an instance set earlier
    // is not restored.
    ~RecordingStore() override { setInstance(nullptr); }
    CollectionItem* downloadItem(const QUrl& url) override
    {
        downloads << url;
        // Every address gives an empty Library, which is why the kinds recorded below read
        // "Library". The caller receives the new item and has to pass it on or delete it.
        return new Library;
    }
    void showStoreItem(const QString& storeId, CollectionItem* item, QWidget*) override
    {
        // Takes over the item: its type is copied into a string before the delete, since nothing
        // may read it afterwards.
        shown << storeId;
        kinds << QString::fromLatin1(item->itemType());
        delete item;
    }
    bool isStorePattern(const Pattern&) const override { return false; }
    QList<QUrl> downloads;
    QStringList shown;
    QStringList kinds;
};

class MallowyardPanelTest : public ::testing::Test {
protected:
    MallowyardPanelTest() : service({QStringLiteral("--test-control"), QStringLiteral("--downloads-folder"), files.path()})
    {}
    void SetUp() override
    {
        // Sixty of each kind, ids not in order: 1..60 patterns, 101..160
        // projects, both titled "Shelf-N" (N 1..60).
        QJsonArray items;
        for (int i = 0; i < 60; ++i) {
            // 37 and 60 share no factor, so each number from 1 to 60 comes up once, out of order:
            // i = 0, 1, 2, 3 give 1, 38, 15, 52.
            const int n = (i * 37) % 60 + 1;
            items.append(QJsonObject{{"id", n}, {"kind", "Pattern"}, {"title", QString("Shelf-%1").arg(n)}});
            items.append(QJsonObject{{"id", 100 + n}, {"kind", "Project"}, {"title", QString("Shelf-%1").arg(n)}});
        }
        QDir().mkpath(files.filePath("store"));
        QFile f(files.filePath("store/catalogue.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"items", items}}).toJson());
        // Closed before the service starts, so the whole catalogue is on disk by then.
        f.close();
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings().setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
    }
    // Runs even when an assertion in SetUp() fails, so the address of a stopped service is not
    // left for later tests.
    void TearDown() override { TykSettings().remove(QLatin1String(DownloadManager::PatternUrlKey)); }
    int searches() { return service.count(PatternSearch) + service.count(ProjectSearch); }

    // Must stay declared before the service: members are initialised in this order, and the
    // service's arguments use files.path().
    QTemporaryDir files;
    WebServiceProcess service;
};

TEST_F(MallowyardPanelTest, FirstShowListsTheNewestFortyOnce)
{
    MallowyardPanel panel;
    // Lets queued events run first, so a search posted by the constructor would show up in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(searches(), 0); // nothing before it shows
    panel.show();
    // Not being busy is not enough by itself, as it may also hold before the search has begun;
    // hence the wait for entries too.
    ASSERT_TRUE(waitFor([&] { return panel.projectsList()->count() > 0 && !panel.isBusy(); }));
    QList<int> patterns, projects;
    // Ids 60 down to 21, and 160 down to 121 for the projects: forty each.
    for (int id = 60; id > 20; --id) {
        patterns << id;
        projects << 100 + id;
    }
    EXPECT_EQ(ids(panel.patternsList()), patterns);
    EXPECT_EQ(ids(panel.projectsList()), projects);
    QListWidgetItem* first = panel.patternsList()->item(0);
    EXPECT_EQ(first->text(), "Shelf-60");
    EXPECT_EQ(first->toolTip(), "Shelf-60");
    EXPECT_TRUE(first->data(Qt::UserRole + 1).toString().endsWith("api.php/Patterns/download/id/60"));
    EXPECT_EQ(searches(), 2);

    panel.hide();
    panel.show();
    // Gives a wrongly repeated search time to reach the service before the count is checked again.
    QTest::qWait(100);
    EXPECT_EQ(searches(), 2);
}

TEST_F(MallowyardPanelTest, ATextKeepsTheStoresOrderAndCount)
{
    MallowyardPanel panel;
    // The panel is never shown here, so the first show's search plays no part. The lower-case text
    // has to match all sixty "Shelf-N" titles.
    panel.runSearch("shelf");
    ASSERT_TRUE(waitFor([&] { return panel.patternsList()->count() > 0 && !panel.isBusy(); }));
    EXPECT_EQ(panel.patternsList()->count(), 60);
    EXPECT_EQ(panel.patternsList()->item(0)->data(Qt::UserRole).toInt(), 1);
    // The second catalogue entry, 1 * 37 % 60 + 1 = 38; sorting by id would put 2 here.
    EXPECT_EQ(panel.patternsList()->item(1)->data(Qt::UserRole).toInt(), 38);
    EXPECT_EQ(panel.projectsList()->count(), 60);
}

TEST_F(MallowyardPanelTest, ReturnWhileWaitingIsDropped)
{
    MallowyardPanel panel;
    // Only the pattern answer is scripted, late and empty; the projects come from the catalogue.
    ASSERT_TRUE(service.script(PatternSearch + "Shelf-1", {QJsonObject{{"status", 200},
                                                                      {"delay", 600},
                                                                      {"body", QJsonObject{{"search", QJsonArray{}}}}}}));
    // The counts below look for the text without these spaces, so the panel has to trim it.
    panel.searchBox()->setText("  Shelf-1 ");
    QTest::keyClick(panel.searchBox(), Qt::Key_Return);
    // Pressed again while the store has not answered yet.
    bool wasBusy = false;
    // Fires inside the event loop of the wait below, at 200 ms of the 600 ms delay, while the
    // first search is still open.
    QTimer::singleShot(200, &panel, [&] {
        wasBusy = panel.isBusy();
        panel.searchBox()->setText("Shelf-2");
        QTest::keyClick(panel.searchBox(), Qt::Key_Return);
    });
    // Waits on the projects because the scripted pattern list stays empty.
    ASSERT_TRUE(waitFor([&] { return panel.projectsList()->count() > 0 && !panel.isBusy(); }));
    EXPECT_TRUE(wasBusy);
    QTest::qWait(100);
    EXPECT_EQ(service.count(PatternSearch + "Shelf-1"), 1);
    EXPECT_EQ(service.count(ProjectSearch + "Shelf-1"), 1);
    EXPECT_EQ(service.count(PatternSearch + "Shelf-2"), 0);
    // The projects of "Shelf-1": 101 and 110..119.
    EXPECT_EQ(panel.projectsList()->count(), 11);
}

TEST_F(MallowyardPanelTest, NoLateThumbnailReachesANewerList)
{
    MallowyardPanel panel;
    // The delay keeps the answer for item 7001 on its way while the second populate() replaces the
    // list.
    ASSERT_TRUE(service.script("/detail.php", {QJsonObject{{"status", 200}, {"delay", 400}}}));
    QListWidget* list = panel.patternsList();
    panel.populate(list, {{7001, "Old", QUrl(), QIcon()}}, false);
    // The new list's item wants no thumbnail (no store id).
    panel.populate(list, {{0, "New", QUrl(), QIcon()}}, false);
    // Twice the scripted delay, so the late answer has had time to arrive before the icon is
    // checked.
    QTest::qWait(800);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "New");
    EXPECT_TRUE(list->item(0)->icon().isNull());
}

// Finds the first store item window among the top-level widgets, hidden ones included, or null if
// there is none.
PatternQuorrel* storeWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<PatternQuorrel*>(top))
            return found;
    return nullptr;
}

TEST_F(MallowyardPanelTest, DoubleClicksOpenTheStoreItemPanel)
{
    RecordingStore store;
    MallowyardPanel panel;
    panel.runSearch("Shelf-5");
    ASSERT_TRUE(waitFor([&] { return panel.projectsList()->count() > 0 && !panel.isBusy(); }));
    const int pattern = panel.patternsList()->item(0)->data(Qt::UserRole).toInt();
    panel.onPatternActivated(panel.patternsList()->item(0));
    // A null item must be ignored: the lists checked below hold just the one real activation.
    panel.onPatternActivated(nullptr);
    panel.onProjectActivated(nullptr);
    EXPECT_EQ(store.shown, QStringList({QString::number(pattern)}));
    EXPECT_EQ(store.kinds, QStringList({"Library"}));
    ASSERT_EQ(store.downloads.size(), 1);
    EXPECT_TRUE(store.downloads[0].toString().endsWith("api.php/Patterns/download/id/" + QString::number(pattern)));
    // With a store registered the item goes to it, and the panel opens no window of its own.
    EXPECT_EQ(storeWindow(), nullptr);
}

// A click on a store entry opens its store item panel, as a web store's
// does; the clicks of a double-click open it once, and Return opens the
// current entry.
TEST_F(MallowyardPanelTest, AClickOpensTheStoreItemPanelOnce)
{
    RecordingStore store;
    MallowyardPanel panel;
    panel.resize(400, 600);
    panel.show();
    // Three rows are needed: one for the click, one for the double-click and one for Return.
    ASSERT_TRUE(waitFor([&] { return panel.patternsList()->count() > 2 && !panel.isBusy(); }));
    QListWidget* list = panel.patternsList();
    const auto idOf = [&](int row) { return list->item(row)->data(Qt::UserRole).toString(); };
    // visualItemRect() is in viewport coordinates, so the mouse events go to the viewport and not
    // to the list.
    const auto centre = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(store.shown, QStringList({idOf(0)}));
    // A double-click: its first click, then the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(store.shown, QStringList({idOf(0), idOf(1)}));
    // Lets the double-click interval run out, so that Return is not taken for part of the
    // double-click.
    QTest::qWait(2 * QApplication::doubleClickInterval() + 50);
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(store.shown, QStringList({idOf(0), idOf(1), idOf(2)}));
}

// A project installed from the store item window joins the project groups,
// its record made from the store's.
TEST_F(MallowyardPanelTest, AnInstalledProjectJoinsTheProjectGroups)
{
    QDir(TykSettings::libraryDir()).removeRecursively();
    {
        // Declared before the panel, which is given a pointer to it, so it outlives the panel. No
        // RecordingStore is made in this test, so a click opens a real window.
        ProjectToolsUI groups;
        MallowyardPanel panel;
        panel.setProjectGroups(&groups);
        panel.runSearch("Shelf-5");
        ASSERT_TRUE(waitFor([&] { return panel.projectsList()->count() > 0 && !panel.isBusy(); }));
        QListWidgetItem* entry = panel.projectsList()->item(0);
        const QString id = entry->data(Qt::UserRole).toString();
        const QString title = entry->text();
        emit panel.projectsList()->itemClicked(entry);
        PatternQuorrel* window = storeWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->kind(), PatternQuorrel::Project);
        ASSERT_NE(window->item(), nullptr);
        EXPECT_TRUE(window->item()->itemIsA("Project"));
        // Clicked again while its window is open: that window, not another.
        window->show();
        // Past the double-click interval the next signal counts as a new click, so the single
        // window comes from reusing the open one.
        QTest::qWait(2 * QApplication::doubleClickInterval() + 50);
        emit panel.projectsList()->itemClicked(entry);
        int windows = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            windows += qobject_cast<PatternQuorrel*>(top) != nullptr;
        EXPECT_EQ(windows, 1);

        // What the window's install unpacked, then its signal.
        touch(root() + "/Unpacked/Unpacked.tvn", "board");
        // The files on disk alone do not add a group; the signal below does.
        EXPECT_EQ(groups.groupItem("Unpacked"), nullptr);
        emit window->installed("Unpacked.zip", id);
        EXPECT_NE(groups.groupItem("Unpacked"), nullptr);
        QString recorded, keywords, description;
        float price = 0;
        QByteArray thumb;
        ProjectTools::info("Unpacked", recorded, price, keywords, description, thumb);
        // The record carries the store entry's title, not the folder name "Unpacked".
        EXPECT_EQ(recorded, title);
        // Deleted here because a window left open would be found by a later storeWindow().
        delete window;
    }
    // Runs after the inner block, when the panel and the groups no longer exist to use the folder.
    QDir(TykSettings::libraryDir()).removeRecursively();
}

} // namespace
} // namespace mallowyardpaneltest
