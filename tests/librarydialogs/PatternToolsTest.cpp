// The pattern tools window: choosing, the hand-off, the lazily made preview
// and its snapshots.
#include "BrowserFixture.h"

#include "library/dialogs/LibraryHost.h"
#include "library/dialogs/PatternPreview.h"
#include "library/dialogs/PatternTools.h"
#include "widgets/ViewArea.h"
#include "widgets/ViewObject.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

namespace {

// Stands in for the preview that the window gets from the PatternPreview factory. It remembers the
// name of the last pattern handed to it, and an empty pattern leaves an empty name, which is how
// the tests recognise a cleared pane.
class FakePreview : public QWidget, public PatternPreview {
public:
    explicit FakePreview(QWidget* parent) : QWidget(parent) {}
    QWidget* widget() override { return this; }
    ViewObject* viewObject() override { return nullptr; }
    void setPattern(const Pattern& pattern) override { shown = pattern.itemName; }
    QPixmap renderPixmap(int, int) override
    {
        ++renders;
        // Before any layout the widget can have an empty size. The 10 by 10 fallback keeps the
        // pixmap from being null, as a test checks the label for a real picture.
        QPixmap p(size().isEmpty() ? QSize(10, 10) : size());
        p.fill(Qt::gray);
        return p;
    }
    QString shown;
    int renders = 0;
};

// Counts the wheel events that reach a widget (its host zooms with them).
class WheelCounter : public QObject {
public:
    int wheels = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Wheel)
            ++wheels;
        // Returning false passes the event on, so counting does not keep it from the widget.
        return false;
    }
};

// The surroundings of the window, under the test's control: main stays hidden until a test shows
// it, found says whether the sculpting program is there, and launches counts the hand-offs.
class Host : public LibraryHost {
public:
    QWidget main;
    bool found = true;
    int launches = 0;
    QWidget* mainWindow() const override { return const_cast<QWidget*>(&main); }
    bool verifyFont(const QFont*, const QString&) override { return true; }
    bool sculptingProgramFound() const override { return found; }
    bool launchPatternFennimold(const Pattern&) override
    {
        ++launches;
        return true;
    }
    void setTool(int) override {}
};

// A collection item that is not a pattern, for checking that the window turns such items away.
class TextureItem : public CollectionItem {
public:
    const char* itemType() const override { return "Texture"; }
    bool save(Fio*, Fio*) const override { return true; }
    bool loadHeader(Fio*) override { return true; }
    bool loadDetail(Fio*) override { return true; }
    bool unloadDetail() override { return true; }
};

void waitMs(int ms)
{
    QTest::qWait(ms);
}

// A store to offer the Store tab; its searches find nothing.
class StoreStandIn : public LibraryStore {
public:
    // Registers itself for as long as it lives, so it has to exist before the window that should
    // offer the Store tab and outlive that window.
    StoreStandIn() { LibraryStore::setInstance(this); }
    ~StoreStandIn() override { LibraryStore::setInstance(nullptr); }
    CollectionItem* downloadItem(const QUrl&) override { return nullptr; }
    // The item is handed over to this call, which therefore deletes it.
    void showStoreItem(const QString&, CollectionItem* item, QWidget*) override { delete item; }
    bool isStorePattern(const Pattern&) const override { return true; }
};

class PatternToolsTest : public BrowserFixture {
protected:
    Host host;
    // Set by the factory and not owned here: the preview is a child of the window's view area and
    // dies with it. Null until the window has asked for one.
    FakePreview* made = nullptr;
    std::unique_ptr<PatternTools> tools;

    void SetUp() override
    {
        BrowserFixture::SetUp();
        LibraryHost::setInstance(&host);
        PatternPreview::setFactory([this](ViewArea* area, const char*) {
            made = new FakePreview(area);
            return made;
        });
        tools = std::make_unique<PatternTools>();
    }
    void TearDown() override
    {
        // The window goes first, while the host and the factory it may use are still installed;
        // the rest is undone in reverse order of SetUp.
        tools.reset();
        PatternPreview::setFactory({});
        LibraryHost::setInstance(nullptr);
        BrowserFixture::TearDown();
    }
};

} // namespace

TEST_F(PatternToolsTest, ChoosingATextureChangesNothing)
{
    Pattern first = makeTestPattern("First");
    tools->itemSelected(nullptr, &first);
    EXPECT_EQ(tools->selected().itemName, "First");
    EXPECT_EQ(tools->source(), "Local File");
    // Neither a click nor a double click on the texture may replace the chosen pattern or start a
    // launch.
    TextureItem texture;
    tools->itemSelected(nullptr, &texture);
    tools->itemDblClicked(nullptr, &texture);
    EXPECT_EQ(tools->selected().itemName, "First");
    EXPECT_EQ(host.launches, 0);
}

TEST_F(PatternToolsTest, DoubleClickOnAnEmptyPatternLaunchesNothing)
{
    // This pattern has a name but no content, so the double click stops before the hand-off. The
    // full one below is both launched and selected.
    Pattern empty{QString("Empty")};
    tools->itemDblClicked(nullptr, &empty);
    EXPECT_EQ(host.launches, 0);
    Pattern full = makeTestPattern("Full");
    tools->itemDblClicked(nullptr, &full);
    EXPECT_EQ(host.launches, 1);
    EXPECT_EQ(tools->selected().itemName, "Full");
    // With the sculpting program reported missing, the same double click leaves the count at 1.
    host.found = false;
    tools->itemDblClicked(nullptr, &full);
    EXPECT_EQ(host.launches, 1);
}

// The preview is made when the tools are shown, and not while the host's main window is hidden.
// Showing the main window later does not make up for it, hence the hide and show below.
TEST_F(PatternToolsTest, NoPreviewWhileTheMainWindowIsHidden)
{
    tools->show();
    waitMs(20);
    EXPECT_EQ(tools->preview(), nullptr);
    Pattern chosen = makeTestPattern("Chosen");
    tools->itemSelected(nullptr, &chosen);

    host.main.show();
    tools->hide();
    tools->show();
    // The preview appears from the event loop and not within show(), so the loop has to run before
    // the check.
    waitMs(20);
    ASSERT_NE(tools->preview(), nullptr);
    EXPECT_EQ(made->shown, QString()) << "the new preview starts without a pattern";
    Pattern next = makeTestPattern("Next");
    // From here on each selection goes straight to the preview; clearing hands it an empty pattern
    // and drops the chosen body.
    tools->itemSelected(nullptr, &next);
    EXPECT_EQ(made->shown, "Next");
    tools->clearSelected();
    EXPECT_EQ(made->shown, QString());
    EXPECT_EQ(tools->selected().body, nullptr);
}

// The height is half the width, held between 70 and 160: 400 gives 200 and is cut to 160, 260
// gives 130. A wish for 100 is first widened to the label's least width of 140, which gives 70.
TEST_F(PatternToolsTest, LabelHeightIsHalfItsWidthWithinBounds)
{
    struct Case {
        int labelWidth;
        int height;
    } cases[] = {{400, 160}, {100, 70}, {260, 130}};
    // Without the browser the panel may get as narrow as the label allows.
    tools->colWidget()->hide();
    tools->show();
    QApplication::processEvents();
    // The window is wider than its label by a fixed amount. Measuring it lets the cases speak of
    // label widths while resizing the window.
    const int margins = tools->width() - tools->label()->width();
    for (const Case& c : cases) {
        tools->resize(c.labelWidth + margins, 500);
        QApplication::processEvents();
        const int width = tools->label()->width();
        EXPECT_EQ(width, qMax(140, c.labelWidth));
        EXPECT_EQ(tools->label()->height(), c.height) << c.labelWidth;
    }
}

// Each wheel step is passed on to the preview, but the snapshots they ask for are merged into one.
TEST_F(PatternToolsTest, TenWheelStepsWithin16MsGiveOneSnapshot)
{
    host.main.show();
    tools->show();
    // The preview is made, then its first snapshot (slow on a loaded machine).
    // Waits at most 5 s; the assertions below say what was missing.
    (void)QTest::qWaitFor([this] { return tools->preview() && tools->snapshotCount > 0; }, 5000);
    ASSERT_NE(tools->preview(), nullptr);
    ASSERT_GT(tools->snapshotCount, 0);
    waitMs(60); // no snapshot still pending
    WheelCounter counter;
    // A destroyed QObject is dropped as an event filter by Qt, so the counter may go before the
    // preview does.
    made->installEventFilter(&counter);
    const int before = tools->snapshotCount;
    const QPointF at(10, 10);
    for (int i = 0; i < 10; ++i) {
        QWheelEvent wheel(at, tools->label()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers at once without running the event loop, so no snapshot can be taken
        // between the ten steps. It happens in the wait below, and the count rises by exactly one.
        QApplication::sendEvent(tools->label(), &wheel);
    }
    EXPECT_EQ(counter.wheels, 10);
    waitMs(60);
    EXPECT_EQ(tools->snapshotCount, before + 1);
    EXPECT_FALSE(tools->label()->pixmap().isNull());
}

TEST_F(PatternToolsTest, CommitRecentNeedsAFilePath)
{
    // Nothing was chosen from a file yet, so there is no path to record and the list stays empty.
    tools->commitRecent();
    EXPECT_TRUE(RecentItems::load("patterns").isEmpty());
    writePattern("lib/a.ptn", "A");
    // Sets the browser's current file directly in place of a click. The path becomes the id of the
    // recent entry, and committing also gives the browser a folder for recent items.
    tools->colWidget()->currentPtnPath = path("lib/a.ptn");
    tools->colWidget()->currentItemName = "A";
    tools->commitRecent();
    const auto recent = RecentItems::load("patterns");
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0].id, path("lib/a.ptn"));
    EXPECT_NE(tools->colWidget()->recentFolder(), 0);
}

TEST_F(PatternToolsTest, SetSelectedIsALocalFileAndClearsTheHighlight)
{
    // A highlighted row is needed first; without it the null check below would pass even if
    // setSelected left the highlight alone.
    tools->colWidget()->itemList->setCurrentItem(
        new ColWidgetItem(tools->colWidget()->itemList, 0, 1, 0, "x", true, false));
    tools->setSelected(makeTestPattern("Loose"));
    EXPECT_EQ(tools->source(), "Local File");
    EXPECT_EQ(tools->colWidget()->itemList->currentItem(), nullptr);
    EXPECT_EQ(tools->scaleToFitCheckBox()->text(), "Scale to fit board");
}

TEST_F(PatternToolsTest, EachTabShowsItsOwnSelectionInThePreview)
{
    StoreStandIn store;
    // The window from SetUp was built without a store and lacks the tab, so it is replaced by one
    // built while the store is registered.
    tools = std::make_unique<PatternTools>();
    ColWidget* b = tools->colWidget();
    ASSERT_GE(b->tabWidget->indexOf(b->storeTab), 0);
    host.main.show();
    tools->show();
    waitMs(20);
    ASSERT_NE(tools->preview(), nullptr);
    writePattern("lib/Trees/Oak.ptn", "Oak");
    b->scanDirectory(path("lib"), noStop, b->itemList, false);
    b->itemList->reparent();
    QTreeWidgetItem* oak = nullptr;
    // Folders list their patterns as they open.
    for (QTreeWidgetItemIterator it(b->itemList); *it; ++it)
        (*it)->setExpanded(true);
    // A second pass, since the pattern rows may not have existed before the folders were opened.
    for (QTreeWidgetItemIterator it(b->itemList); *it; ++it)
        if ((*it)->text(0) == "Oak")
            oak = *it;
    ASSERT_NE(oak, nullptr);
    b->itemList->setCurrentItem(oak);
    EXPECT_EQ(made->shown, "Oak");
    // The Store tab has nothing selected: the pane is cleared, and nothing
    // is chosen; back on the browse tab its selection shows again.
    b->tabWidget->setCurrentWidget(b->storeTab);
    EXPECT_EQ(made->shown, QString());
    EXPECT_EQ(tools->selected().body, nullptr);
    b->tabWidget->setCurrentWidget(b->browseTab);
    EXPECT_EQ(made->shown, "Oak");
    EXPECT_EQ(tools->selected().itemName, "Oak");
    // TearDown runs after this body has ended, when the store is already gone. The window has to
    // go now, while the store still exists.
    tools.reset();
}
