// The Search tab: matching, Stop, texts given while a search runs, the
// shipped patterns through the built-in index or the "data" walk, and a
// rescan asked for during a search.
#include "BrowserFixture.h"

#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

namespace {

// Runs name searches over small libraries that a test builds for itself, then checks the match
// list, the button text, the tab and the searches logged. The fixture points the favorites path
// into the test's own directory and empties the shipped index, so a test decides what can be
// found. search() returns when the search has ended, but pumps events on the way. Tests that act
// in mid-search therefore post a zero timer beforehand, whose lambda runs inside the search, and
// call settle() for the work put off until later.
class SearchFixture : public BrowserFixture {
protected:
    QString oldFavorites;

    void SetUp() override
    {
        BrowserFixture::SetUp();
        oldFavorites = ColWidget::favoritesPath;
        ColWidget::favoritesPath = path("My Patterns.mpn5");
        ColWidget::shippedIndex().clear();
    }
    // The path and the index are static and outlive the browser, so without this the next test
    // would search this one's files.
    void TearDown() override
    {
        ColWidget::favoritesPath = oldFavorites;
        ColWidget::shippedIndex().clear();
        BrowserFixture::TearDown();
    }

    // Items go into the root category in the given order. A failed ASSERT leaves only this helper,
    // not the test that called it.
    void favorites(const QStringList& names)
    {
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(ColWidget::favoritesPath), true);
        ASSERT_NE(c, nullptr);
        for (const QString& name : names) {
            Pattern p = makeTestPattern(name);
            c->addItem(&p, 0);
        }
        c->close();
        LibraryCollection::closeCurrent();
    }

    // The iterator visits nested rows too, so a match listed below another one would also show up
    // here.
    QStringList matches() const
    {
        QStringList names;
        for (QTreeWidgetItemIterator it(browser->matchList); *it; ++it)
            names << (*it)->text(0);
        return names;
    }

    // The walks pump events only into a shown browser, and at most every
    // 50 ms: waiting that long makes the first pump of the search happen.
    void showAndSettle()
    {
        browser->show();
        settle();
        // Sleeping handles no events, so the pump interval really runs out: 60 ms against 50.
        QThread::msleep(60);
    }
    // Keeps the event loop turning for 100 ms, so work posted by other events in that time gets
    // its turn as well.
    void settle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 100)
            QCoreApplication::processEvents();
    }
    // Returns when the search is over. During a running search, search() means Stop instead.
    void searchFor(const QString& text)
    {
        browser->termsEdit->setText(text);
        browser->search();
    }
};

} // namespace

TEST_F(SearchFixture, EveryTermMustOccurInTheName)
{
    // Both terms match as parts of a name, in either order and letter case: "Leaf and Rose 2" has
    // both, "Rose" lacks leaf and "Leaflet" lacks rose.
    favorites({"Leaf and Rose 2", "Rose", "ROSE LEAF", "Leaflet"});
    searchFor("rose leaf");
    EXPECT_EQ(matches(), QStringList({"Leaf and Rose 2", "ROSE LEAF"}));
    EXPECT_EQ(browser->searchButton->text(), "Search");
    EXPECT_FALSE(browser->terms.active);
    EXPECT_FALSE(browser->searching);
}

TEST_F(SearchFixture, BlankTextsFromTheButtonAndFromOutside)
{
    favorites({"Rose"});
    searchFor("rose");
    ASSERT_EQ(matches(), QStringList({"Rose"}));
    // Capturing starts after the first search, so a "search" line in the log can only come from
    // the blank text.
    LogCapture log;
    searchFor("   ");
    EXPECT_EQ(matches(), QStringList({"Rose"})) << "the button clears nothing";
    EXPECT_TRUE(log.lines().filter("search \"").isEmpty()) << "and starts nothing";

    // Start on the Search tab, or the switch to Browse would not be seen.
    browser->tabWidget->setCurrentWidget(browser->searchTab);
    browser->runSearch("  ");
    EXPECT_TRUE(matches().isEmpty());
    EXPECT_TRUE(browser->termsEdit->text().isEmpty());
    EXPECT_EQ(browser->tabWidget->currentWidget(), browser->browseTab);

    browser->runSearch("rose");
    EXPECT_EQ(browser->tabWidget->currentWidget(), browser->searchTab);
    EXPECT_EQ(matches(), QStringList({"Rose"}));
}

TEST_F(SearchFixture, StopTurnsTheButtonBackAtOnceAndKeepsResults)
{
    favorites({"m1", "m2", "m3", "m4", "m5"});
    showAndSettle();
    QString duringSearch, afterStop;
    // Must be posted before searchFor(), which returns only when the search has ended.
    QTimer::singleShot(0, browser.get(), [&] {
        duringSearch = browser->searchButton->text();
        browser->search();
        afterStop = browser->searchButton->text();
    });
    searchFor("m");
    EXPECT_EQ(duringSearch, "Stop");
    EXPECT_EQ(afterStop, "Search");
    const QStringList found = matches();
    // How many names are tested before the first pump is not fixed; at least one and not all five
    // is what Stop guarantees here.
    EXPECT_GE(found.size(), 1);
    EXPECT_LT(found.size(), 5);
    EXPECT_EQ(found.first(), "m1");
}

TEST_F(SearchFixture, OnlyTheLastTextGivenDuringASearchRunsAfterIt)
{
    favorites({"m1", "m2", "m3", "m4", "m5"});
    showAndSettle();
    QTimer::singleShot(0, browser.get(), [&] {
        // The second text replaces the first while both wait, so "m2" must leave no line in the
        // log.
        browser->runSearch("m2");
        browser->runSearch("m4");
    });
    LogCapture log;
    searchFor("m");
    // A text given from outside also stops the running search; its own search starts only in
    // settle().
    EXPECT_TRUE(browser->stopSearch);
    settle();
    const QStringList runs = log.lines().filter("search \"");
    ASSERT_EQ(runs.size(), 2) << qPrintable(runs.join('\n'));
    EXPECT_TRUE(runs[0].startsWith("search \"m\": "));
    EXPECT_TRUE(runs[1].startsWith("search \"m4\": "));
    EXPECT_EQ(matches(), QStringList({"m4"}));
    EXPECT_EQ(browser->termsEdit->text(), "m4");
}

TEST_F(SearchFixture, AnEmptyTextGivenDuringASearchClearsAfterIt)
{
    favorites({"m1", "m2", "m3"});
    showAndSettle();
    QTimer::singleShot(0, browser.get(), [&] { browser->runSearch(QString()); });
    searchFor("m");
    settle();
    EXPECT_TRUE(matches().isEmpty());
    EXPECT_EQ(browser->tabWidget->currentWidget(), browser->browseTab);
    EXPECT_TRUE(browser->termsEdit->text().isEmpty());
}

TEST_F(SearchFixture, ShippedMatchesOfOneCategoryShareAParent)
{
    QImage thumb(4, 4, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    // An entry holds the path below "data", the name, the thumbnail and the category. "Acorn"
    // shares a category with two matches but lacks the term, so it stays out.
    ColWidget::shippedIndex() = {
        {"01_Basic/01_Leaves/a.ptn", "Leaf A", thumb, "Basic/Leaves"},
        {"01_Basic/01_Leaves/b.ptn", "Leaf B", thumb, "Basic/Leaves"},
        {"Other/c.ptn", "Leaf C", thumb, "Other"},
        {"d.ptn", "Leaf D", thumb, QString()},
        {"01_Basic/01_Leaves/e.ptn", "Acorn", thumb, "Basic/Leaves"},
    };
    // Calls the shipped step alone, with the terms set by hand as search() is not there to do it.
    browser->terms.init("leaf");
    browser->searchDataIndex(browser->matchList);
    ASSERT_EQ(matches(), QStringList({"Leaf A", "Leaf B", "Leaf C", "Leaf D"}));
    auto row = [&](int i) { return static_cast<ColWidgetItem*>(browser->matchList->topLevelItem(i)); };
    EXPECT_EQ(row(0)->parentId, row(1)->parentId);
    EXPECT_NE(row(0)->parentId, row(2)->parentId);
    EXPECT_NE(row(2)->parentId, row(3)->parentId);
    const QString data = QDir(path("data")).absolutePath();
    // None of these files exist, so the path must come from the index entry joined to the data
    // folder.
    EXPECT_EQ(browser->itemPtnPath(row(0)), data + "/01_Basic/01_Leaves/a.ptn");
    EXPECT_EQ(browser->itemPtnPath(row(3)), data + "/d.ptn");
    EXPECT_TRUE(row(0)->readOnly);
    EXPECT_TRUE(row(0)->text(1).isEmpty());
}

TEST_F(SearchFixture, WithoutTheIndexTheShippedFolderIsWalked)
{
    writePattern("data/01_Leaves/leaf.ptn", "Green Leaf");
    writePattern("data/01_Leaves/bark.ptn", "Bark");
    // SetUp() left the index empty, which makes the same call read the pattern files instead.
    browser->terms.init("green");
    browser->searchDataIndex(browser->matchList);
    ASSERT_EQ(matches(), QStringList({"Green Leaf"}));
    EXPECT_EQ(QFileInfo(browser->itemPtnPath(browser->matchList->topLevelItem(0))).absoluteFilePath(),
              QFileInfo(path("data/01_Leaves/leaf.ptn")).absoluteFilePath());
}

TEST_F(SearchFixture, ARescanAskedDuringASearchWaitsAndResultsKeepTheirFiles)
{
    writePattern("data/01_Leaves/leaf.ptn", "Green Leaf");
    writePattern("data/01_Leaves/other.ptn", "Other");
    favorites({"Green one", "Green two", "Green three"});
    showAndSettle();
    // Counted after showing, since showing a browser that is not scanned runs a rescan itself.
    const int before = browser->rescanCount;
    int duringSearch = -1;
    QTimer::singleShot(0, browser.get(), [&] {
        // Two asks by different routes, which must fold into one rescan.
        browser->rescan();
        ColWidget::rescanAll(QString());
        duringSearch = browser->rescanCount;
    });
    searchFor("green");
    EXPECT_EQ(duringSearch, before) << "no rescan inside the walk";
    settle();
    EXPECT_EQ(browser->rescanCount, before + 1) << "one rescan after it";

    ListItem* shipped = nullptr;
    for (QTreeWidgetItemIterator it(browser->matchList); *it; ++it)
        if ((*it)->text(0) == "Green Leaf")
            shipped = static_cast<ListItem*>(*it);
    ASSERT_NE(shipped, nullptr) << qPrintable(matches().join(','));
    EXPECT_EQ(QFileInfo(browser->itemPtnPath(shipped)).absoluteFilePath(),
              QFileInfo(path("data/01_Leaves/leaf.ptn")).absoluteFilePath());
    // No browse entry took the result's id.
    for (QTreeWidgetItemIterator it(browser->itemList); *it; ++it)
        EXPECT_NE(static_cast<ListItem*>(*it)->id.key, shipped->id.key) << qPrintable((*it)->text(0));
}

TEST_F(SearchFixture, HiddenOwnSearchStillRunsFromOutside)
{
    favorites({"Rose"});
    browser->hideOwnSearch();
    // isHidden() reports an explicit hide, so it means something even though the browser itself
    // was not shown.
    EXPECT_TRUE(browser->termsEdit->isHidden());
    EXPECT_TRUE(browser->searchButton->isHidden());
    browser->runSearch("rose");
    EXPECT_EQ(matches(), QStringList({"Rose"}));
}
