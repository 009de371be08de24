// The vector group panel's view, drawn under the private Xvfb: region colours
// by state, clicks by tool mode, and the mapping of a press to a mask cell.
#include "VectorGroupPanelFixture.h"

#include "compiler/dialogs/EditWin3d.h"
#include "widgets/ViewArea.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include <GL/gl.h>

#include <set>

namespace {

// Adds real drawing to the panel fixture: it shows the window, records what the view draws and
// sends it mouse presses.
class VectorGroupView : public VectorGroupPanel {
protected:
    // Shows the panel and draws its view once (the second pass sees what
    // the first registered for picking); with a capture, records that pass.
    bool showAndDraw()
    {
        panel->resize(899, 431);
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel))
            return false;
        VectorGroupWin* view = panel->editView();
        QElapsedTimer t;
        t.start();
        // The view gets its size through events after the window is exposed, so they are pumped
        // until it has one, for at most five seconds.
        while (view->viewWidth() <= 0 && t.elapsed() < 5000)
            QCoreApplication::processEvents();
        if (view->viewWidth() <= 0)
            return false;
        draw();
        return true;
    }
    void draw()
    {
        VectorGroupWin* view = panel->editView();
        view->setGoodStepSize(1);
        view->renderPixmap(0, 0);
        // Starts the record afresh after the first pass, so batches of an earlier draw() do not
        // mix with this one. Detaching it afterwards keeps later repaints out.
        capture = GLWin::Capture();
        view->setCapture(&capture);
        view->renderPixmap(0, 0);
        view->setCapture(nullptr);
    }
    // The colours the region triangles were drawn in.
    std::set<QRgb> triangleColours() const
    {
        std::set<QRgb> colours;
        // Batches without vertices are skipped; a colour that was set but drew nothing must not
        // count.
        for (const GLWin::Capture::Batch& batch : capture.batches)
            if (batch.mode == GL_TRIANGLES && !batch.vertices.empty())
                colours.insert(batch.color);
        return colours;
    }
    static QRgb rgb(GLWin::Color c) { return GLWin::qcolor(c).rgb(); }
    void press(const QPoint& at)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(panel->editView()->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Hands the event straight to the view's handler, so neither window focus nor event
        // delivery can affect the result.
        panel->editView()->mousePress(&event);
    }
    unsigned short idOf(Carving* c) const
    {
        // Looks in the group's own data, yet tests use the id on the panel's copy as well, which
        // works because the copy keeps the ids. 0xFFFF marks a carving without a region.
        return static_cast<VectorGroupData*>(group->vectorGroupData)->nodeRegions.value(c).value(0, 0xFFFF);
    }

    GLWin::Capture capture;
};

} // namespace

TEST_F(VectorGroupView, RegionsAreTrianglesColouredByStateWithYellowOutlinePoints)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(showAndDraw());
    VectorGroupWin* view = panel->editView();
    // Drawing clears the flag and fills the caches examined below, so they are current only after
    // showAndDraw().
    EXPECT_FALSE(view->rebuild);
    // Deepest region first: B, then A.
    ASSERT_GE(view->cachedStates().size(), 2);
    EXPECT_EQ(view->cachedOutlines().first(), panel->editedData()->boundaryPts(idOf(b)));
    const std::set<QRgb> colours = triangleColours();
    EXPECT_FALSE(colours.empty());
    // Blue would mean a region still undecided; the setup has decided them all, so just the on and
    // off colours may appear.
    for (QRgb c : colours)
        EXPECT_TRUE(c == rgb(GLWin::Red) || c == rgb(GLWin::DarkGreen)) << std::hex << c;
    bool points = false;
    for (const GLWin::Capture::Batch& batch : capture.batches)
        if (batch.mode == GL_POINTS && !batch.vertices.empty()) {
            points = true;
            EXPECT_EQ(batch.color, rgb(GLWin::Yellow));
        }
    EXPECT_TRUE(points);
    // Every drawn triangle has three corners.
    for (const QList<TykMath::Point3d>& t : view->cachedTriangles())
        EXPECT_EQ(t.size() % 3, 0);
}

TEST_F(VectorGroupView, AfterResetEveryRegionIsDarkGreen)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(showAndDraw());
    panel->on_resetPushButton_clicked(false);
    EXPECT_TRUE(panel->editView()->rebuild);
    draw();
    // Compares the whole set, so a single region left red fails. Reset only flags the rebuild, so
    // the view has to be drawn again first.
    EXPECT_EQ(triangleColours(), std::set<QRgb>{rgb(GLWin::DarkGreen)});
    for (qint32 state : panel->editView()->cachedStates())
        EXPECT_EQ(state, RegionInfo::Off);
}

TEST_F(VectorGroupView, ANewMemberIsBlueUntilAClickDecidesIt)
{
    // Set before the copy is made below, so the copy carries the mode with it.
    data().toolMode = VectorGroupData::Toggle;
    // Spans 150 to 190 by 20 to 60, clear of A, which ends at 110, and so gets a region of its
    // own.
    Carving* c = outline(square(150, 20, 40, 40));
    ASSERT_TRUE(c->moveTo(group, nullptr));
    group->changed = true;
    auto* copy = new VectorGroupData(data());
    // Works out the regions again with the new member in the group. Known regions keep their
    // states, and the new one comes out as Unset.
    copy->init(group);
    ASSERT_TRUE(open(copy));
    const unsigned short fresh = copy->nodeRegions.value(c).value(0, 0xFFFF);
    ASSERT_NE(fresh, 0xFFFF);
    EXPECT_EQ(copy->state(fresh), RegionInfo::Unset);
    // The regions that were there keep their choices.
    EXPECT_EQ(copy->state(copy->nodeRegions.value(a).value(0)), data().state(idOf(a)));
    ASSERT_TRUE(showAndDraw());
    EXPECT_TRUE(triangleColours().count(rgb(GLWin::Blue)));

    BoardPixel pixel;
    pixel.x = 170;
    pixel.y = 40;
    panel->editView()->centerlineRegion(pixel, VectorGroupData::Toggle);
    // A mouse press sets this flag, but centerlineRegion() was called directly, so without this
    // line the old colours would be drawn from the cache.
    panel->editView()->rebuild = true;
    draw();
    EXPECT_EQ(copy->state(fresh), RegionInfo::On);
    EXPECT_FALSE(triangleColours().count(rgb(GLWin::Blue)));
}

TEST_F(VectorGroupView, APressMapsThroughTheViewBoardsCornerToTheMaskCell)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(showAndDraw());
    panel->toggleRadioButton->click();
    VectorGroupWin* view = panel->editView();
    VectorGroupData* copy = panel->editedData();
    const TykMath::Rect2d box = copy->bounds();
    // The test needs a corner away from zero; at zero, moved and unmoved points would be the same
    // and no pixel could tell them apart.
    ASSERT_GT(box.x1, 1);
    const auto idAt = [copy](int x, int y) { return copy->getRegionId(copy->maskIndex(x, y)); };
    // A pixel whose cell lies in B once moved by the group's corner, but in
    // A where it not moved: only the corner decides which region it hits.
    QPoint at(-1, -1);
    ViewObject::ObjectPoint p;
    // Searches every second pixel and stops at the first match; a negative x means none found yet.
    // With a corner of (10,10), the view point (35,50) would do: moved it is (45,60) in B, unmoved
    // it is still left of B, in A.
    for (int y = 0; y < view->viewHeight() && at.x() < 0; y += 2)
        for (int x = 0; x < view->viewWidth() && at.x() < 0; x += 2) {
            p = view->objectCoord(x, y);
            if (p.hit && idAt(int(p.x + box.x1), int(p.y + box.y1)) == idOf(b) && idAt(p.x, p.y) == idOf(a))
                at = QPoint(x, y);
        }
    ASSERT_GE(at.x(), 0);
    QMap<unsigned short, RegionInfo::State> before;
    for (unsigned short k : copy->regions.keys())
        before[k] = copy->state(k);
    // Cleared so that the check after the press sees the press itself ask for a rebuild.
    view->rebuild = false;
    press(at);
    EXPECT_TRUE(view->rebuild);
    // Works both ways: B's state must have changed, and no other region's may have.
    for (unsigned short k : copy->regions.keys())
        EXPECT_EQ(copy->state(k) != before[k], k == idOf(b)) << k;

    // The middle of the view is the middle of the group, in B as well.
    const QPoint centre(view->viewWidth() / 2, view->viewHeight() / 2);
    // A runs from 10 to 110, so its middle is (60,60), inside B's 40 to 70.
    p = view->objectCoord(centre.x(), centre.y());
    ASSERT_TRUE(p.hit);
    EXPECT_EQ(idAt(int(p.x + box.x1), int(p.y + box.y1)), idOf(b));
}

TEST_F(VectorGroupView, AllModeTurnsEveryRegionOnTheOutsideIncluded)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(showAndDraw());
    // Everything is off first, so each region found on was turned on by the press.
    panel->on_resetPushButton_clicked(false);
    panel->allRadioButton->click();
    const QPoint centre(panel->editView()->viewWidth() / 2, panel->editView()->viewHeight() / 2);
    press(centre);
    VectorGroupData* copy = panel->editedData();
    // The area outside the outlines is a region with this id. Without this check the loop could
    // pass without ever testing it.
    ASSERT_TRUE(copy->regions.contains(VectorGroupData::UNKNOWN));
    for (unsigned short k : copy->regions.keys())
        EXPECT_EQ(copy->state(k), RegionInfo::On) << k;
}

TEST_F(VectorGroupView, ContextMenusAreSwallowed)
{
    ASSERT_TRUE(open());
    VectorGroupWin* view = panel->editView();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    // A true result from an event filter stops the event, so no menu can open from it.
    EXPECT_TRUE(view->eventFilter(view, &event));
}

TEST_F(VectorGroupView, EditWin3dHidesTheCarvingListWhileShown)
{
    ViewArea area;
    {
        EditWin3d view(&area, "edit3d");
        // The constructor has already hidden the list and remembered that it was visible, before
        // the view is shown at all.
        EXPECT_TRUE(view.carvListWasShown);
        EXPECT_FALSE(host.carvListShown);
        view.setShown(true);
        EXPECT_FALSE(host.carvListShown);
        view.setShown(false);
        EXPECT_TRUE(host.carvListShown);
        // Hidden again on purpose: the view is destroyed in this state, so the check after the
        // block shows that its destructor gives the list back.
        view.setShown(true);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        EXPECT_TRUE(view.eventFilter(&view, &event));
    }
    EXPECT_TRUE(host.carvListShown);
    // A list that was hidden when the view came stays hidden after it.
    host.carvListShown = false;
    {
        EditWin3d view(&area, "edit3d");
        EXPECT_FALSE(view.carvListWasShown);
    }
    EXPECT_FALSE(host.carvListShown);
}
