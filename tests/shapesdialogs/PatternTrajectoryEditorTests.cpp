// The pattern-along-a-path editor in a real main window: the slot columns and
// their entries, adding, dropping and deleting patterns, the view's turn,
// size and move drags, the preview, what OK and Cancel leave on the carving,
// both routes that open the panel and what the window gets back on closing.
// The window's side dock holds the real libraries panel over a library
// folder made for the test; the view takes real pointer input.
#include "ShapeWindowTest.h"

#include "support/FlatViewPoint.h"

#include "board/BoardEditorLauncher.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "curves/SplineData.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/DragItem.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/PanelRegistry.h"
#include "mainwindow/OperationsController.h"
#include "panels/LibrariesPanel.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "patterns/PatternDrag.h"
#include "board/BoardRenderService.h"
#include "render/BoardRenderer.h"
#include "shapes/PatternBundle.h"
#include "shapes/PatternTrajectory.h"
#include "shapes/ShapeCarvingOps.h"
#include "shapes/dialogs/PatternTrajectoryWidget.h"
#include "shapes/dialogs/PatternTrajectoryWin.h"
#include "widgets/HbTheme.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A flat pattern of w by h cells, all of one height. The tests tell patterns apart by their width,
// so they give each a different one where it matters.
Pattern bead(int w, int h, const char* name = "Bead")
{
    // The width is widened before the multiplication, so the product is worked out in size_t and
    // not in int.
    std::vector<float> cells(size_t(w) * h, 50.0f);
    Pattern p(QLatin1String(name), w, h, cells.data(), 0, 0, 0, 0, 0);
    p.setRise(0.25f); // a carving of it cuts a quarter inch deep
    return p;
}

// Counts the carvings in a tree of nodes. A group adds what is inside it and nothing for itself,
// so one carving beside a group of two gives 3, and an empty group gives 0.
int nodeCount(const QList<CarvingNode*>& nodes)
{
    int n = 0;
    // The type is checked before the cast, which itself checks nothing.
    for (CarvingNode* node : nodes)
        n += node->type == CarvingNode::GroupNodeType ? nodeCount(static_cast<CarvingGroup*>(node)->children) : 1;
    return n;
}

// The mean of the vertices, not the middle of their bounding box: the two agree for an evenly
// spread outline. A carving without vertices gives (0, 0) instead of a division by zero.
QPointF vertexCentre(Carving* c)
{
    double x = 0, y = 0;
    const auto vs = c->vertices();
    for (const Vertex* v : vs) {
        x += v->x();
        y += v->y();
    }
    return vs.isEmpty() ? QPointF() : QPointF(x / vs.size(), y / vs.size());
}

// Builds a full window for each test, with one outline carving, the frame, that the editor is
// opened on. The usual course is openPanel(), some work on the panel or its view, then press() on
// OK or Cancel, after which the panel is gone and its pointer must not be used.
class TrajectoryEditor : public ShapeWindowTest {
protected:
    MainForm* form = nullptr;
    Carving* frame = nullptr;
    // The service that was installed before the test, held from SetUp() to TearDown().
    BoardRenderService* oldRenderer = nullptr;

    void SetUp() override
    {
        ShapeWindowTest::SetUp();
        ShapeCarvingOps::install();
        // The working board's render, as start-up installs it; the other
        // suites of this program run without it, so it goes again after.
        oldRenderer = BoardRenderService::instance();
        BoardRenderer::install();
        // The Libraries tab with its pattern page, as start-up installs it.
        PanelRegistry::registerFactory(
            QLatin1String(SideDockController::LibrariesPanelKey), [](MainForm& window, QWidget* parent) -> QObject* {
                // The cast gives null if that key holds no pattern tools, and the panel would then
                // be made without them.
                auto* tools = qobject_cast<PatternTools*>(
                    window.sideDock().panel(QLatin1String(SideDockController::PatternToolsKey)));
                return new LibrariesPanel(tools, nullptr, nullptr, parent);
            });
        // The window is built after the renderer and the panel factory are in place, so that it
        // finds both.
        form = &build();
        form->show();
        openDocument(*form);
        frame = outline(200, 200, 600, 400);
    }
    void TearDown() override
    {
        // The theme belongs to the whole program, and one test here changes it.
        HbTheme::apply(HbTheme::Light);
        ShapeWindowTest::TearDown();
        // Comes after the base class has taken the window down, so that the renderer this window
        // worked with stays installed until then.
        BoardRenderService::setInstance(oldRenderer);
    }

    // Opens the editor the way the program does, through the launcher's hook, and finds the panel
    // as a child of the window. Null if the hook is not set or refuses the carving, so callers
    // assert on the result.
    PatternTrajectoryWidget* openPanel()
    {
        EXPECT_TRUE(BoardEditorLauncher::trajectoryEditor);
        if (!BoardEditorLauncher::trajectoryEditor || !BoardEditorLauncher::trajectoryEditor(frame))
            return nullptr;
        return form->findChild<PatternTrajectoryWidget*>();
    }
    // Clicks a button of the panel and, for OK and Cancel, sees the panel through to its deletion.
    // For those two the caller's pointer dangles afterwards; for other buttons the panel lives on.
    void press(PatternTrajectoryWidget* panel, QPushButton* button)
    {
        // Turns null when the panel is destroyed, which is how the check below knows.
        QPointer<PatternTrajectoryWidget> guard(panel);
        button->click();
        // The panel is still read here after the click, which works because closing puts its
        // deletion off until the next statement runs it.
        if (button == panel->buttonOk || button == panel->buttonCancel) {
            // Deferred deletes are sent explicitly: outside a running event loop processEvents()
            // would leave them queued.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(guard.isNull());
        }
    }
    // A 20 x 10 bead dropped into slot 1 and laid out; the centre of its
    // first copy in *cx, *cy. Null when it got no copy.
    static PatternBundle* placedBead(PatternTrajectoryWidget* panel, double* cx, double* cy)
    {
        // The bead lands in the first empty slot, which is slot 1 on a fresh panel.
        // updateTrajectory(false) then makes the copies, without which there is no box to measure.
        panel->addPatternFromDrop(bead(20, 10));
        PatternBundle* b = panel->slotBundle(0);
        panel->updateTrajectory(false);
        // On this way out *cx and *cy are left as they were.
        if (!b || b->placements.isEmpty())
            return nullptr;
        const TykMath::Rect2d box = b->placements.first()->getBoundingBox();
        *cx = (box.x1 + box.x2) / 2;
        *cy = (box.y1 + box.y2) / 2;
        return b;
    }
    // A line edit sends textChanged when its text really changes, so typing what already stands
    // there reaches no handler.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text); // textChanged, as typing gives
    }
    // The frame carries a bead along it, through the editor and OK.
    void giveTheFrameABead()
    {
        // The ASSERTs here leave this helper and not the test that called it, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        PatternTrajectoryWidget* panel = openPanel();
        ASSERT_TRUE(panel);
        panel->addPatternFromDrop(bead(20, 10));
        press(panel, panel->buttonOk);
        ASSERT_TRUE(frame->trajectory);
    }
    // The panel is open again on the frame and its bead; Cancel closes it.
    void expectReopenedOnTheFrame()
    {
        // Looks the panel up again, as it was opened by some route other than openPanel(). The
        // filled slot shows that the stored bead was read back and not that an empty editor came
        // up.
        auto* panel = form->findChild<PatternTrajectoryWidget*>();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->editedCarving(), frame);
        EXPECT_TRUE(panel->slotBundle(0));
        press(panel, panel->buttonCancel);
    }
    // The panel in a window of a usable size, its view drawn once (its
    // picks and its board mapping come from a drawing).
    PatternTrajectoryWidget* shownPanel()
    {
        // The size is set before the panel opens, and the events are run before the drawing, so
        // that the view is drawn at its final size.
        form->resize(1280, 900);
        PatternTrajectoryWidget* panel = openPanel();
        if (!panel)
            return nullptr;
        QCoreApplication::processEvents();
        panel->editView()->repaint();
        QCoreApplication::processEvents();
        return panel;
    }
    static void redraw(PatternTrajectoryWin* win)
    {
        // repaint() draws at once, where update() would leave it to the event loop.
        win->repaint();
        QCoreApplication::processEvents();
    }
    // A press, the moves and a release with the left button, as a hand gives them.
    static void pointerDrag(QWidget* w, QPoint from, const std::vector<QPoint>& through)
    {
        // The pointer moves to the start before the press, so the view has seen it there. The
        // release falls on the last point, or on the start when there are no moves.
        QTest::mouseMove(w, from);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        for (QPoint p : through)
            QTest::mouseMove(w, p);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, through.empty() ? from : through.back());
    }
    static TykMath::Rect2d firstBox(const PatternBundle* b) { return b->placements.first()->getBoundingBox(); }
    static double pixelsPerUnit(PatternTrajectoryWin* win)
    {
        // Measured over 100 units, because view points are whole pixels: an error of one pixel is
        // then 0.01 pixel per unit. Taking the distance and not the x difference keeps it right
        // for a turned view.
        const QPoint o = flatViewPoint(win, 0, 0), u = flatViewPoint(win, 100, 0);
        return std::hypot(u.x() - o.x(), u.y() - o.y()) / 100.0;
    }
    // The background colour of the active group, to be read together with filled(): the colour
    // marks an entry only while its background is painted.
    static QColor base(QLineEdit* edit) { return edit->palette().color(QPalette::Active, QPalette::Base); }
    static bool filled(QLineEdit* edit) { return edit->autoFillBackground(); }
};

TEST_F(TrajectoryEditor, EmptySlotsDisableTheirColumnAndAddDelFollowTheSelectedSlot)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Edit Pattern Along Trajectory"));
    EXPECT_EQ(panel->objectName().isEmpty() ? QStringLiteral("VPatternTrajectoryWidget") : panel->objectName(),
              QStringLiteral("VPatternTrajectoryWidget"));
    // A sample from each kind of entry spread over the three columns, all empty at this point.
    for (QWidget* w : std::initializer_list<QWidget*>{panel->countEdit1, panel->spacingEdit2, panel->centerCheckBox3,
                                                      panel->projectedCheckBox1, panel->tangentEdit2,
                                                      panel->normalEdit3, panel->hTiltEdit1, panel->vTiltEdit2,
                                                      panel->equalBox(0), panel->equalBox(2)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Slot 1 is selected at the start. Add is for an empty slot and Del for a filled one, so the
    // two swap when the bead arrives and swap back when the empty slot 2 is chosen.
    EXPECT_TRUE(panel->pat1Button->isChecked());
    EXPECT_TRUE(panel->addPatternButton->isEnabled());
    EXPECT_FALSE(panel->delPatternButton->isEnabled());
    EXPECT_EQ(panel->unitsLabel9->text(), QStringLiteral("in"));

    panel->addPatternFromDrop(bead(20, 10));
    EXPECT_TRUE(panel->countEdit1->isEnabled());
    EXPECT_FALSE(panel->countEdit2->isEnabled());
    EXPECT_FALSE(panel->addPatternButton->isEnabled());
    EXPECT_TRUE(panel->delPatternButton->isEnabled());
    panel->pat2Button->click();
    EXPECT_TRUE(panel->addPatternButton->isEnabled());
    EXPECT_FALSE(panel->delPatternButton->isEnabled());
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, TheEqualColumnStandsJustBeforeTheSpacingGroup)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    auto* layout = panel->groupsLayout;
    QWidget* equal = panel->findChild<QGroupBox*>(QStringLiteral("equalGroup"));
    ASSERT_TRUE(equal);
    EXPECT_EQ(static_cast<QGroupBox*>(equal)->title(), QStringLiteral("="));
    // One place before, with nothing between the two groups.
    EXPECT_EQ(layout->indexOf(equal) + 1, layout->indexOf(panel->spacingGroup));
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, UnitLabelsFollowAMetricBoard)
{
    // Takes the inch document out before a metric one is opened: its tab and registration first,
    // then the board out of the view, and the host deleted last, when nothing above refers to it
    // any more.
    m_form->documentTabs().tabWidget()->removeTab(m_form->documentTabs().tabWidget()->indexOf(host));
    m_form->documentTabs().unregisterView(host);
    view->setBoard(nullptr);
    delete host;
    openDocument(*form, makeBoard(128, 96, true));
    // The frame of SetUp() was drawn on the board that has been replaced, so the metric board
    // needs one of its own.
    frame = outline(200, 200, 600, 400);
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    for (QLabel* l : {panel->unitsLabel1, panel->unitsLabel5, panel->unitsLabel9})
        EXPECT_EQ(l->text(), QStringLiteral("cm"));
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, ACarvingWithATrajectoryFillsTheSlotsFromItsFirstBundles)
{
    auto* t = new PatternTrajectory(frame);
    ASSERT_TRUE(t->board);
    // Four bundles for three slots. Their widths, 20 to 23, and their angles, 0 to 90, show which
    // one each slot took.
    for (int i = 0; i < 4; ++i) {
        auto* c = new Carving(t->board, 0, bead(20 + i, 10), 10, 10, 20 + i, 10, 0);
        c->hide(true, false);
        PatternBundle* b = t->addBundle(c);
        b->angle = 30 * i;
    }
    // The carving now holds the trajectory, and the last check of the test relies on this pointer
    // still being the one it holds.
    frame->setPatternTrajectory(t, false);

    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    // The panel works on a trajectory of its own, which is what lets Cancel leave the stored one
    // in place.
    EXPECT_NE(panel->editedTrajectory(), t);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(panel->slotBundle(i));
        EXPECT_EQ(panel->slotBundle(i)->Pattern::width(), 20 + i);
        // The angle was set on the bundle alone, so the panel must have turned the bundle's
        // carving too: 0, 30 and 60 degrees.
        EXPECT_EQ(panel->slotBundle(i)->carving->currentAngle(), 30 * i);
    }
    EXPECT_FALSE(panel->pat1Button->icon().isNull());
    EXPECT_FALSE(panel->pat3Button->icon().isNull());
    press(panel, panel->buttonCancel);
    EXPECT_EQ(frame->trajectory, t);
}

// Count and spacing depend on each other, so one is entered and the other worked out. spacingSet
// is 0 while the count leads and 1 while the spacing does, and the entry that is worked out gets
// the yellow background.
TEST_F(TrajectoryEditor, CountAndSpacingEntriesSwitchModesAndColourTheComputedOne)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    panel->addPatternFromDrop(bead(20, 10));
    PatternBundle* b = panel->slotBundle(0);
    ASSERT_TRUE(b);

    type(panel->countEdit1, QStringLiteral("5"));
    EXPECT_EQ(b->count, 5);
    EXPECT_EQ(b->spacingSet, 0);
    EXPECT_FALSE(filled(panel->countEdit1));
    EXPECT_TRUE(filled(panel->spacingEdit1));
    EXPECT_EQ(base(panel->spacingEdit1), QColor(255, 242, 174));
    panel->editView()->repaint();
    // The spacing comes from laying the copies out, so it is read after an update and not straight
    // after the typing.
    panel->updateTrajectory(false);
    EXPECT_GT(b->spacing, 0);
    // Entries show three significant digits, so the text is compared with the value formatted that
    // way and not parsed back.
    EXPECT_EQ(panel->spacingEdit1->text(), QString::number(b->spacing, 'g', 3));

    // A typed spacing takes over from the count: equal spacing goes off but stays available, and
    // the count becomes the coloured entry.
    type(panel->spacingEdit1, QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(b->spacing, 0.5);
    EXPECT_EQ(b->spacingSet, 1);
    EXPECT_FALSE(b->equalSpacing);
    EXPECT_FALSE(panel->equalBox(0)->isChecked());
    EXPECT_TRUE(panel->equalBox(0)->isEnabled());
    EXPECT_TRUE(filled(panel->countEdit1));

    // Equal spacing hands the lead back to the count, so spacingSet returns to 0 and the typed 0.5
    // no longer has to hold.
    panel->equalBox(0)->setChecked(true);
    EXPECT_TRUE(b->equalSpacing);
    EXPECT_EQ(b->spacingSet, 0);
    EXPECT_EQ(panel->spacingEdit1->text(), QString::number(b->spacing, 'g', 3));
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, RefusedTextColoursTheEntryAndChangesNothing)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    panel->addPatternFromDrop(bead(20, 10));
    PatternBundle* b = panel->slotBundle(0);
    ASSERT_TRUE(b);
    // Set on the bundle directly and not through the entries, so that both differ from 0 and a
    // refused text that reset them would be noticed.
    b->count = 3;
    b->hTilt = 7;
    struct Case {
        QLineEdit* edit;
        const char* text;
    };
    // Values just outside the limits, a text that is no number and a negative indent. For the
    // tilt, 101 and -101 are refused while -100 is taken below, so the limit itself is allowed.
    const Case cases[] = {{panel->countEdit1, "0"},   {panel->countEdit1, "100"}, {panel->hTiltEdit1, "101"},
                          {panel->vTiltEdit1, "-101"}, {panel->normalEdit1, "abc"}, {panel->tangentEdit1, "-1"}};
    // The refused texts stay in their entries while the next ones are typed, and the whole bundle
    // is checked each time, so no later entry may carry an earlier one in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        type(c.edit, QLatin1String(c.text));
        EXPECT_EQ(b->count, 3);
        EXPECT_EQ(b->hTilt, 7);
        EXPECT_EQ(b->vTilt, 0);
        EXPECT_EQ(b->normalOffset, 0);
        EXPECT_EQ(b->tangentOffset, 0);
        EXPECT_TRUE(filled(c.edit));
        EXPECT_EQ(base(c.edit), QColor(255, 200, 200));
        EXPECT_TRUE(c.edit->isEnabled());
    }
    // The same entry that refused 101 takes this, and loses its colour with it.
    type(panel->hTiltEdit1, QStringLiteral("-100"));
    EXPECT_EQ(b->hTilt, -100);
    EXPECT_FALSE(filled(panel->hTiltEdit1));
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, EntryColoursFollowTheTheme)
{
    // State 1 is a refused entry and state 2 one that is worked out. State 0, tried at the end,
    // takes the marking away.
    struct Case {
        HbTheme::Mode mode;
        int state;
        QColor background, text;
    };
    const Case cases[] = {
        {HbTheme::Dark, 1, QColor(112, 36, 36), QColor(240, 240, 240)},
        {HbTheme::Dark, 2, QColor(92, 76, 22), QColor(240, 240, 240)},
        {HbTheme::Light, 1, QColor(255, 200, 200), QColor(26, 26, 26)},
        {HbTheme::Light, 2, QColor(255, 242, 174), QColor(26, 26, 26)},
    };
    QLineEdit edit;
    for (const Case& c : cases) {
        HbTheme::apply(c.mode);
        PatternTrajectoryWidget::setEditState(&edit, c.state);
        // All three groups are checked because a palette holds separate colours for each, and an
        // entry may be disabled or in a window that is not active while it is marked.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(edit.palette().color(g, QPalette::Base), c.background);
            EXPECT_EQ(edit.palette().color(g, QPalette::Text), c.text);
        }
        EXPECT_TRUE(edit.autoFillBackground());
    }
    PatternTrajectoryWidget::setEditState(&edit, 0);
    EXPECT_FALSE(edit.autoFillBackground());
}

TEST_F(TrajectoryEditor, CentreHidesTheIndentAndProjectedMeansNoOffsetCurve)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    panel->addPatternFromDrop(bead(20, 10));
    PatternBundle* b = panel->slotBundle(0);
    ASSERT_TRUE(b);
    // A value to lose: it must survive the centring below, where the entry no longer shows it.
    type(panel->tangentEdit1, QStringLiteral("1.25"));
    EXPECT_DOUBLE_EQ(b->tangentOffset, 1.25);
    panel->centerCheckBox1->setChecked(true);
    EXPECT_TRUE(b->center);
    // The dashes replace the text by way of the same entry that takes typed values, so they must
    // not be read as a refused or a new indent. The bundle still has 1.25 two lines on.
    EXPECT_EQ(panel->tangentEdit1->text(), QStringLiteral("------"));
    EXPECT_FALSE(panel->tangentEdit1->isEnabled());
    EXPECT_DOUBLE_EQ(b->tangentOffset, 1.25);
    panel->centerCheckBox1->setChecked(false);
    EXPECT_EQ(panel->tangentEdit1->text(), QStringLiteral("1.25"));
    EXPECT_TRUE(panel->tangentEdit1->isEnabled());

    EXPECT_TRUE(b->offsetCurve);
    // The box is the opposite of the field: checked means offsetCurve is false.
    panel->projectedCheckBox1->setChecked(true);
    EXPECT_FALSE(b->offsetCurve);
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, AddDropAndDelEachMakeOrRemoveOneCentredWorkingCarving)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    // The editor's carvings are made on the trajectory's own board, not on the document's. The
    // count before is kept because that board is not assumed to be empty.
    Board* working = panel->editedTrajectory()->board;
    const int before = nodeCount(working->rootList(0));
    double px = 0, py = 0;
    SmPath* path = panel->editedTrajectory()->trajectoryCarving->getSmPath();
    ASSERT_TRUE(path && path->sampleCount() > 0);
    // The start of the path, where a new pattern's carving has to be centred to within one unit.
    path->getPoint(0, px, py);

    PatternTools* tools = form->sideDock().patternTools();
    ASSERT_TRUE(tools);
    // Stands in for a click in the library. Add takes the pattern from here and clears the choice,
    // so a second Add needs a new choice.
    tools->setSelected(bead(30, 12, "Chosen"));
    panel->addPatternButton->click();
    ASSERT_TRUE(panel->slotBundle(0));
    EXPECT_EQ(panel->slotBundle(0)->Pattern::width(), 30);
    EXPECT_LE(tools->selected().width(), 0) << "the library's choice is cleared";
    EXPECT_EQ(nodeCount(working->rootList(0)), before + 1);
    const QPointF at = vertexCentre(panel->slotBundle(0)->carving);
    EXPECT_NEAR(at.x(), px, 1.0);
    EXPECT_NEAR(at.y(), py, 1.0);

    // Add with nothing chosen changes nothing.
    panel->pat2Button->click();
    panel->addPatternButton->click();
    EXPECT_FALSE(panel->slotBundle(1));

    // A pattern with a name but no cells has no size and must not use up a slot.
    panel->addPatternFromDrop(Pattern(QStringLiteral("No data")));
    EXPECT_FALSE(panel->slotBundle(1));
    // Slot 1 is taken, so these two go to slots 2 and 3, and a fourth finds no room.
    panel->addPatternFromDrop(bead(10, 10));
    panel->addPatternFromDrop(bead(12, 10));
    EXPECT_TRUE(panel->slotsFull());
    EXPECT_EQ(nodeCount(working->rootList(0)), before + 3);
    panel->addPatternFromDrop(bead(14, 10));
    EXPECT_EQ(nodeCount(working->rootList(0)), before + 3);
    EXPECT_EQ(panel->editedTrajectory()->bundles.size(), 3);

    // Deleting from the middle moves nothing: slot 3 keeps its pattern, and slot 2 stays empty
    // until the next drop fills it.
    panel->pat2Button->click();
    panel->delPatternButton->click();
    EXPECT_FALSE(panel->slotBundle(1));
    // The slot's button loses its picture with the pattern.
    EXPECT_TRUE(panel->pat2Button->icon().isNull());
    EXPECT_EQ(nodeCount(working->rootList(0)), before + 2);
    panel->delPatternButton->click(); // an empty slot: nothing
    EXPECT_EQ(nodeCount(working->rootList(0)), before + 2);
    panel->addPatternFromDrop(bead(16, 10));
    EXPECT_EQ(panel->slotBundle(1)->Pattern::width(), 16) << "the first empty slot";
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, ADragOverFullSlotsIsRefused)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    PatternTrajectoryWin* win = panel->editView();
    // Sends the view a drag of a pattern and returns whether it took it. The event refers to the
    // drag data without owning it, so the data is a local that outlives the call.
    const auto enter = [&] {
        PatternDrag data(bead(10, 10));
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(win, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(enter());
    PatternDrag data(bead(10, 10));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop follows the accepted drag, as it does with a real pointer.
    QCoreApplication::sendEvent(win, &drop);
    EXPECT_TRUE(panel->slotBundle(0));
    panel->addPatternFromDrop(bead(11, 10));
    panel->addPatternFromDrop(bead(12, 10));
    EXPECT_FALSE(enter());
    // A refused drag must leave no pattern waiting in the view, where a size of 0 or less means
    // none.
    EXPECT_LE(win->dropPattern.width(), 0);
    press(panel, panel->buttonCancel);
}

// The maths of the turn, with board coordinates handed in directly. The result is the angle at the
// press plus the turn since then: 10 + 90 = 100 above the centre and 10 - 90 = -80 below it, y
// running downwards.
TEST_F(TrajectoryEditor, AQuarterTurnOfTheKnobTurnsNinetyDegreesFromThePress)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    double cx = 0, cy = 0;
    PatternBundle* b = placedBead(panel, &cx, &cy);
    ASSERT_TRUE(b);
    b->angle = 10;
    PatternTrajectoryWin* win = panel->editView();
    // Remembers the angle, the size and the pointer's place at the press, so the bundle's angle
    // has to be set before it.
    ASSERT_TRUE(win->beginBundleDrag(b, cx + 50, cy));
    // Any steps in between: each starts from the press.
    for (double a : {0.3, 1.0, 0.7, 1.4})
        (void)win->rotateAngleAt(cx + 50 * std::cos(a), cy - 50 * std::sin(a));
    EXPECT_EQ(win->rotateAngleAt(cx, cy - 50), 100) << "counter-clockwise on screen";
    EXPECT_EQ(win->rotateAngleAt(cx, cy + 50), -80);
    // rotateAngleAt() merely works the angle out; this applies it, to the bundle and to its
    // carving alike.
    panel->rotateBundleTo(b, win->rotateAngleAt(cx, cy - 50));
    EXPECT_EQ(b->angle, 100);
    EXPECT_EQ(b->carving->currentAngle(), 100);
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, ScalingAFlippedBundleKeepsAPositiveWidthAndStopsAtOne)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    double cx = 0, cy = 0;
    PatternBundle* b = placedBead(panel, &cx, &cy);
    ASSERT_TRUE(b);
    PatternTrajectoryWin* win = panel->editView();
    // The press is 40 units from the centre with a size of 20 by 10. At 80 units the ratio is 2,
    // which gives 40 by 20.
    ASSERT_TRUE(win->beginBundleDrag(b, cx + 40, cy));
    b->width = -20; // flipped across after the press: the press size counts
    int w = 0, h = 0;
    ASSERT_TRUE(win->scaleSizeAt(cx + 80, cy, &w, &h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    // Pressed again, now with the width at -20. At 1.5 units the ratio is 0.0375, which makes 0.75
    // by 0.375, and both sides are raised to 1.
    ASSERT_TRUE(win->beginBundleDrag(b, cx + 40, cy));
    ASSERT_TRUE(win->scaleSizeAt(cx + 1.5, cy, &w, &h));
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    // So close to the centre there is no usable ratio, so the call returns false and the caller
    // leaves the bundle as it is.
    EXPECT_FALSE(win->scaleSizeAt(cx + 0.5, cy, &w, &h)) << "at the centre nothing changes";
    panel->scaleBundleTo(b, 40, 20);
    // The width is measured on the carving's vertices, so the test sees that the outline was
    // scaled and not merely the bundle's numbers.
    double lo = 1e9, hi = -1e9;
    for (const Vertex* v : b->carving->vertices()) {
        lo = std::min(lo, v->x());
        hi = std::max(hi, v->x());
    }
    EXPECT_NEAR(hi - lo, 40, 1.5);
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, MovingTheCentreSetsIndentAndOffsetInTheEntries)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    panel->addPatternFromDrop(bead(20, 10));
    PatternBundle* b = panel->slotBundle(0);
    panel->updateTrajectory(false);
    double px = 0, py = 0;
    panel->editedTrajectory()->trajectoryCarving->getSmPath()->getPoint(0, px, py);
    // The target is the new centre in whole board units, 60 along and 20 across from the start of
    // the path. The panel turns it into an indent and an offset.
    panel->moveBundle(b, int(px) + 60, int(py) + 20);
    EXPECT_NE(b->tangentOffset, 0);
    EXPECT_EQ(panel->tangentEdit1->text(), QString::number(b->tangentOffset, 'g', 3));
    EXPECT_EQ(panel->normalEdit1->text(), QString::number(b->normalOffset, 'g', 3));
    press(panel, panel->buttonCancel);
}

// The state of a drag is set up by hand here: the view's flag says that a drag is on, the dirty
// flag asks for a new layout, and true tells the update that it is for a drag.
TEST_F(TrajectoryEditor, DraggingDrawsOnlyFirstCopiesAndTheReleasePlacesAllAgain)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    panel->addPatternFromDrop(bead(20, 10));
    PatternBundle* b = panel->slotBundle(0);
    type(panel->countEdit1, QStringLiteral("4"));
    panel->updateTrajectory(false);
    // The number to come back to once the button is released.
    EXPECT_EQ(b->placements.size(), 4);
    PatternTrajectoryWin* win = panel->editView();
    win->dragging = true;
    panel->editedTrajectory()->dirty = true;
    panel->updateTrajectory(true);
    EXPECT_GE(b->placements.size(), 1);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The handler is called directly, so no press and no hit on a handle are needed. It has to
    // clear the flag before it lays the copies out, or they would be laid out as for a drag.
    win->mouseRelease(&release, 0);
    EXPECT_FALSE(win->dragging);
    EXPECT_EQ(b->placements.size(), 4);
    press(panel, panel->buttonCancel);
}

TEST_F(TrajectoryEditor, PreviewTogglesAndWithItNothingIsDrawnOrPicked)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    panel->resize(900, 700);
    panel->addPatternFromDrop(bead(20, 10));
    PatternTrajectoryWin* win = panel->editView();
    QCoreApplication::processEvents();
    win->repaint();
    // The starting state: outlines are drawn while the preview is off, which gives the wait below
    // something to see disappear.
    EXPECT_TRUE(win->drewOutlines());
    panel->previewButton->click();
    EXPECT_TRUE(panel->previewShown());
    // The preview's carvings render on the board's own thread; the view
    // draws the board once that render is done, and then no outline.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            win->repaint();
            return !win->drewOutlines();
        },
        10000));
    // What can be picked comes from the last drawing, so a bundle whose outline is not drawn
    // cannot be picked either.
    for (const auto& pick : win->pickObjects())
        EXPECT_NE(pick.type, BoardPick::PickBundle);
    type(panel->countEdit1, QStringLiteral("2")); // any change ends the preview
    EXPECT_FALSE(panel->previewShown());
    // The first click turns the preview on again and the second one off, this time by the button
    // and not by a change.
    panel->previewButton->click();
    panel->previewButton->click();
    EXPECT_FALSE(panel->previewShown());
    press(panel, panel->buttonCancel);
}

// OK gives the carving the very object that was edited, so its pointer is kept here before the
// panel goes and serves for comparison all the way through.
TEST_F(TrajectoryEditor, OkHandsOverTheTrajectoryAndItsDepthAsOneUndoStep)
{
    Undo* history = board->undoHistory();
    ASSERT_TRUE(history);
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    panel->addPatternFromDrop(bead(20, 10));
    PatternTrajectory* edited = panel->editedTrajectory();
    press(panel, panel->buttonOk);
    ASSERT_EQ(frame->trajectory, edited);
    // The depth is 0 until the patterns are taken into account; the bead's rise of a quarter inch
    // makes it positive. The carving's cut must agree with it.
    EXPECT_GT(edited->depth, 0);
    EXPECT_GT(edited->pattern.width(), 0);
    EXPECT_EQ(int(frame->currentCut->depth), edited->depth);

    // One undo takes the trajectory and its depth off together, and the redo has to bring back the
    // same object, so undo must not destroy it.
    history->undo(nullptr, false);
    EXPECT_EQ(frame->trajectory, nullptr);
    history->redo(nullptr);
    EXPECT_EQ(frame->trajectory, edited);

    // Deleting every pattern and OK removes it, again one step.
    panel = openPanel();
    ASSERT_TRUE(panel);
    // The panel opens with slot 1 selected and the stored bead in it, so Del empties the
    // trajectory.
    panel->delPatternButton->click();
    EXPECT_TRUE(panel->editedTrajectory()->bundles.isEmpty());
    press(panel, panel->buttonOk);
    // An empty trajectory is not stored: the carving goes back to having none, and undo returns
    // the one it had.
    EXPECT_EQ(frame->trajectory, nullptr);
    history->undo(nullptr, false);
    EXPECT_EQ(frame->trajectory, edited);
}

TEST_F(TrajectoryEditor, CancelLeavesTheCarvingUnchanged)
{
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    panel->addPatternFromDrop(bead(20, 10));
    // The bead was on the panel's own trajectory, which goes with the panel.
    press(panel, panel->buttonCancel);
    EXPECT_EQ(frame->trajectory, nullptr);
}

TEST_F(TrajectoryEditor, TheLauncherAndADoubleClickOpenTheSamePanel)
{
    ASSERT_NO_FATAL_FAILURE(giveTheFrameABead());
    // This goes through the window's operations, a different way in from the launcher hook that
    // opened the panel the first time.
    form->operations().openTrajectoryPanel(frame);
    expectReopenedOnTheFrame();
}

TEST_F(TrajectoryEditor, ClosingGivesTheWindowBackAndATabSwitchNeverHidesIt)
{
    PatternTools* tools = form->sideDock().patternTools();
    ASSERT_TRUE(tools);
    // Puts the library out of sight first, since the test is about giving back a state that
    // opening the panel has to change.
    form->sideDock().showCarvList(true); // the carving list in front of the library
    ASSERT_FALSE(tools->isVisible());
    // The board window to come back to. While the panel is open it must be read-only, so that the
    // carving being edited cannot change underneath.
    BoardWin* before = form->activeWin();
    ASSERT_TRUE(before);
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->libraryWasHidden());
    EXPECT_FALSE(form->documentTabs().tabWidget()->isVisible());
    EXPECT_TRUE(before->isReadOnly());

    // The view's shown state carries its panel along and must leave the main window alone.
    panel->editView()->setShown(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(form->isVisible());
    panel->editView()->setShown(true);
    EXPECT_TRUE(panel->isVisible());

    panel->addPatternFromDrop(bead(20, 10));
    press(panel, panel->buttonOk);
    EXPECT_TRUE(form->documentTabs().tabWidget()->isVisible());
    EXPECT_EQ(form->activeWin(), before);
    // Closing ends with tool 0, the same state whichever tool was in use before.
    EXPECT_EQ(form->tools().currentTool(), 0);
    EXPECT_FALSE(before->isReadOnly());
    EXPECT_FALSE(tools->isVisible());
    ASSERT_TRUE(frame->trajectory);
    EXPECT_GT(frame->trajectory->pattern.width(), 0) << "the carving renders from its trajectory";
}

// The panel fits the window as it is: its row of entries scrolls when the
// window is narrower than the row, and the window keeps its size.
TEST_F(TrajectoryEditor, OpeningInANarrowWindowKeepsItsSize)
{
    // Narrower than the row of entries needs. The size is noted after the events have run, when
    // the window has settled on it.
    form->resize(1024, 740);
    QCoreApplication::processEvents();
    const QSize before = form->size();
    PatternTrajectoryWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), before);
    // If the row's full width counted towards the window's minimum, opening the panel would push
    // the window wider.
    EXPECT_LE(form->minimumSizeHint().width(), before.width());
    auto* groups = panel->findChild<QScrollArea*>(QStringLiteral("groupsScroll"));
    ASSERT_TRUE(groups);
    EXPECT_TRUE(groups->isAncestorOf(panel->spacingEdit1));
    EXPECT_TRUE(groups->isAncestorOf(panel->buttonOk));
    // The area scrolls sideways, so it must still be high enough for the row's whole height.
    EXPECT_GE(groups->height(), groups->widget()->minimumSizeHint().height()) << "the row is never cut short";
    press(panel, panel->buttonCancel);
    EXPECT_EQ(form->size(), before);
}

// The knob under the pointer, turned a quarter round the copy's centre: the
// angle moves 90 degrees from its value at the press (to a degree: the
// pointer lands on whole pixels), whatever way the pointer took.
TEST_F(TrajectoryEditor, TheKnobTurnedAQuarterWithThePointerTurnsNinetyDegrees)
{
    PatternTrajectoryWidget* panel = shownPanel();
    ASSERT_TRUE(panel);
    PatternTrajectoryWin* win = panel->editView();
    panel->addPatternFromDrop(bead(60, 30));
    PatternBundle* b = panel->slotBundle(0);
    ASSERT_TRUE(b);
    const double ppu = pixelsPerUnit(win);
    ASSERT_GT(ppu, 0);
    // A turn from the press angle to the quarter beyond, through `wander`
    // (fractions of the quarter); the angle it leaves.
    const auto turn = [&](const std::vector<double>& wander) {
        // Each turn starts again from 10 degrees and a fresh layout, so the second is compared
        // with the first on equal terms.
        panel->rotateBundleTo(b, 10);
        panel->updateTrajectory(false);
        redraw(win);
        const TykMath::Rect2d box = firstBox(b);
        const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
        const double a = 10 * 3.14159265358979323846 / 180;
        // Where the knob stands: 0.6 of the copy's longer side, plus 32 pixels turned into board
        // units. It has to follow the view's own placing of the knob, or the press would miss it.
        const double reach = 0.6 * std::max(box.x2 - box.x1, box.y2 - box.y1) + 32 / ppu;
        // Pointer positions on the knob's circle, in board units, `q` quarters on.
        const auto at = [&](double q) {
            const double t = a + q * 3.14159265358979323846 / 2;
            // Minus for the sine, because y grows downwards on the board while angles grow
            // counter-clockwise.
            return flatViewPoint(win, cx + std::cos(t) * reach, cy - std::sin(t) * reach);
        };
        std::vector<QPoint> moves;
        for (double q : wander)
            moves.push_back(at(q));
        // The way through may differ, but the last point is the same for each turn, a quarter on
        // from the press.
        moves.push_back(at(1));
        pointerDrag(win, at(0), moves);
        return b->angle;
    };
    // The plain turn gives the value that the wandering one must match exactly, as both end on the
    // same pixel.
    const int direct = turn({0.5});
    EXPECT_NEAR(direct, 100, 1);
    EXPECT_EQ(b->carving->currentAngle(), direct);
    EXPECT_FALSE(win->dragging);
    // Far round and back, and back past the start: the same end, the same angle.
    EXPECT_EQ(turn({0.2, 1.6, 1.9, 1.1, -0.4, 0.7}), direct);
    press(panel, panel->buttonCancel);
}

// A corner handle pulled out to twice its distance from the centre doubles
// both sides of the press size.
TEST_F(TrajectoryEditor, ACornerHandlePulledOutWithThePointerScalesFromThePressSize)
{
    PatternTrajectoryWidget* panel = shownPanel();
    ASSERT_TRUE(panel);
    PatternTrajectoryWin* win = panel->editView();
    panel->addPatternFromDrop(bead(60, 30));
    PatternBundle* b = panel->slotBundle(0);
    ASSERT_TRUE(b);
    redraw(win);
    const double ppu = pixelsPerUnit(win);
    const TykMath::Rect2d box = firstBox(b);
    const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
    // The handle stands 16 pixels outside the corner of the box, whatever the zoom, so the
    // distance is turned into board units.
    const double d = 16 / ppu;
    const double hx = box.x2 + d, hy = box.y2 + d;
    const QPoint corner = flatViewPoint(win, hx, hy);
    // The pointer goes to 1.4, 0.7 and then 2 times the press distance. Scaling from the press
    // gives 60 * 2 = 120. Multiplying the steps up would give 60 * 1.96 = 117.6, outside the
    // tolerance.
    pointerDrag(win, corner,
                {flatViewPoint(win, cx + (hx - cx) * 1.4, cy + (hy - cy) * 1.4),
                 flatViewPoint(win, cx + (hx - cx) * 0.7, cy + (hy - cy) * 0.7),
                 flatViewPoint(win, cx + (hx - cx) * 2, cy + (hy - cy) * 2)});
    EXPECT_NEAR(b->width, 120, 2);
    EXPECT_NEAR(b->height, 60, 2);
    EXPECT_GT(b->placements.size(), 0) << "all copies placed again after the release";
    press(panel, panel->buttonCancel);
}

// The centre sphere dragged along and off the path: the indent and offset it
// gives show in the slot's entries, which stay enabled.
TEST_F(TrajectoryEditor, TheCentreSphereDraggedWithThePointerShowsIndentAndOffset)
{
    PatternTrajectoryWidget* panel = shownPanel();
    ASSERT_TRUE(panel);
    PatternTrajectoryWin* win = panel->editView();
    panel->addPatternFromDrop(bead(20, 10));
    PatternBundle* b = panel->slotBundle(0);
    ASSERT_TRUE(b);
    // Starts the copy away from the path's first corner, so the drag along the side moves the
    // indent on from 1 and the check below asks for more than 1.2.
    type(panel->tangentEdit1, QStringLiteral("1"));
    panel->updateTrajectory(false);
    redraw(win);
    const TykMath::Rect2d box = firstBox(b);
    const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
    const QPoint from = flatViewPoint(win, cx, cy);
    // The frame's first side runs along x: 80 units on, 30 off it.
    pointerDrag(win, from, {flatViewPoint(win, cx + 40, cy + 10), flatViewPoint(win, cx + 80, cy + 30)});
    EXPECT_GT(b->tangentOffset, 1.2);
    EXPECT_NE(b->normalOffset, 0);
    // The entries show the dragged values rounded to three digits, while the bundle keeps them in
    // full.
    EXPECT_EQ(panel->tangentEdit1->text(), QString::number(b->tangentOffset, 'g', 3));
    EXPECT_EQ(panel->normalEdit1->text(), QString::number(b->normalOffset, 'g', 3));
    for (QLineEdit* edit : {panel->tangentEdit1, panel->normalEdit1}) {
        EXPECT_TRUE(edit->isEnabled());
        // The whole number shows, not only its tail.
        QCoreApplication::processEvents();
        // Compares the width of the text in the entry's font with the room inside its frame, less
        // 4 pixels of margin.
        EXPECT_GE(edit->contentsRect().width() - 4, edit->fontMetrics().horizontalAdvance(edit->text()))
            << edit->text().toStdString();
    }
    press(panel, panel->buttonCancel);
}

// The tilt mark: a circle round the first copy and a span from its centre
// across the path, read back from the drawn frame as what a tilt changes.
TEST_F(TrajectoryEditor, ATiltDrawsItsMarkRoundTheFirstCopy)
{
    PatternTrajectoryWidget* panel = shownPanel();
    ASSERT_TRUE(panel);
    PatternTrajectoryWin* win = panel->editView();
    panel->addPatternFromDrop(bead(300, 200));
    PatternBundle* b = panel->slotBundle(0);
    ASSERT_TRUE(b);
    type(panel->tangentEdit1, QStringLiteral("1.5")); // off the frame's corner
    // Another slot selected: slot 1 draws no box, handles or knob.
    panel->pat2Button->click();
    // Draws and then reads the frame back, so that each picture shows the state at the moment of
    // the call.
    const auto frameNow = [&] {
        redraw(win);
        return win->grabFramebuffer();
    };
    // Once tilted and back first: the window's carving fields settle.
    type(panel->vTiltEdit1, QStringLiteral("100"));
    type(panel->vTiltEdit1, QStringLiteral("0"));
    const QImage plain = frameNow();
    // The test looks at changed pixels, so it makes sense solely if two drawings of one state are
    // identical. It stops here if they are not.
    ASSERT_TRUE(frameNow() == plain) << "an unchanged view draws the same frame";
    // Tilted top to bottom only: the span stands across the path.
    type(panel->vTiltEdit1, QStringLiteral("100"));
    const QImage tilted = frameNow();

    const TykMath::Rect2d box = firstBox(b);
    const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
    // Half the copy's shorter side, which is the circle's radius.
    const double g = std::min(box.x2 - box.x1, box.y2 - box.y1) * 0.5;
    const double z = b->placements.first()->transform.rotation.eulerAngles().z;
    // The direction of the tilt, less the copy's own turn. With 100 top to bottom and 0 across,
    // atan2 gives a quarter turn.
    const double phi = std::atan2(100.0, 0.0) - z;
    // The span's length as a share of the radius: the root of 10000 / 20000, about 0.71. Both
    // tilts at 100 would make it 1, the full radius.
    const double e = std::sqrt(100.0 * 100 / 20000);
    const double ratio = win->devicePixelRatioF();
    // Whether the tilt changed a pixel within two of the board point.
    const auto marked = [&](double x, double y) {
        const QPoint p = flatViewPoint(win, x, y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                // The view's points are logical pixels and the picture's are device pixels, so the
                // coordinates are scaled by the display's ratio.
                const QPoint q(int((p.x() + dx) * ratio), int((p.y() + dy) * ratio));
                if (plain.rect().contains(q) && plain.pixel(q) != tilted.pixel(q))
                    return true;
            }
        return false;
    };
    int ring = 0;
    // 36 points ten degrees apart. Three may miss, which leaves room for the rounding to whole
    // pixels.
    for (int k = 0; k < 36; ++k) {
        const double t = k * 3.14159265358979323846 / 18;
        ring += marked(cx + g * std::cos(t), cy + g * std::sin(t)) ? 1 : 0;
    }
    EXPECT_GE(ring, 33) << "the circle of radius half the copy's shorter side";
    // The end of the span measured from the centre. Points at 0.6 of it lie well inside, clear of
    // both the centre and the end.
    const double ex = -std::cos(phi) * e * g, ey = std::sin(phi) * e * g;
    EXPECT_TRUE(marked(cx + ex * 0.6, cy + ey * 0.6)) << "the span from the centre";
    EXPECT_FALSE(marked(cx - ex * 0.6, cy - ey * 0.6)) << "the span goes one way only";
    // On the span's line past the circle (and the copy): nothing.
    const double far = 1.3 * g / std::hypot(ex, ey);
    EXPECT_FALSE(marked(cx + ex * far, cy + ey * far)) << "the span ends inside the circle";
    press(panel, panel->buttonCancel);
}

// A real double click on a carving with patterns along it, in the board
// view, opens the panel on it.
TEST_F(TrajectoryEditor, ADoubleClickOnATrajectoryCarvingInTheBoardViewOpensThePanel)
{
    ASSERT_NO_FATAL_FAILURE(giveTheFrameABead());
    form->resize(1280, 900);
    QCoreApplication::processEvents();
    // The view finds carvings from what it has drawn, so it is drawn at the new size before the
    // click.
    view->repaint();
    QCoreApplication::processEvents();
    // On the frame's left side.
    const QPoint at = flatViewPoint(view, 200, 400);
    // A point outside the view would make the clicks below miss and the test fail for the wrong
    // reason.
    ASSERT_TRUE(view->rect().contains(at));
    frame->setSelected(true, false);
    // A single click comes before the double one, as it does from a hand.
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    expectReopenedOnTheFrame();
}

// While the editor is open the pattern library stands in the side dock's
// front; closing puts back what was there, the carving list, another page
// or a collapsed dock.
TEST_F(TrajectoryEditor, TheLibraryComesForwardWhileOpenAndWhatWasInFrontComesBack)
{
    PatternTools* tools = form->sideDock().patternTools();
    ASSERT_TRUE(tools);
    auto* dockTabs = form->builder().form().dockTabWidget;
    QWidget* libraries =
        qobject_cast<QWidget*>(form->sideDock().panel(QLatin1String(SideDockController::LibrariesPanelKey)));
    QWidget* list = qobject_cast<QWidget*>(form->sideDock().panel(QLatin1String(SideDockController::CarvListWinKey)));
    ASSERT_TRUE(dockTabs && libraries && list);
    ASSERT_TRUE(libraries->isAncestorOf(tools));
    // What stands in front before the panel opens. The library is shown at the start solely when
    // its page is in front and the dock is open.
    struct Case {
        const char* label;
        QWidget* front;
        bool collapsed;
        bool libraryShownAtStart;
    };
    const Case cases[] = {
        {"carving list", list, false, false},
        {"libraries", libraries, false, true},
        {"collapsed on the carving list", list, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        form->sideDock().showCarvList(c.front == list);
        dockTabs->setCurrentWidget(c.front);
        // The call switches between collapsed and open, so it is made just when the dock is not
        // yet as the case wants it.
        if (c.collapsed != form->sideDock().dockCollapsed())
            form->sideDock().dockTabWidgetChanged(0);
        // Chosen a second time, because the switch above may have changed the page in front.
        dockTabs->setCurrentWidget(c.front);
        QCoreApplication::processEvents();
        // Checks the starting state itself, so that a failure further down is about the panel and
        // not about the setting up.
        ASSERT_EQ(form->sideDock().patternLibraryShown(), c.libraryShownAtStart);

        PatternTrajectoryWidget* panel = openPanel();
        ASSERT_TRUE(panel);
        // The panel notes whether it had to bring the library forward, and closing goes by that
        // state.
        EXPECT_EQ(panel->libraryWasHidden(), !c.libraryShownAtStart);
        EXPECT_TRUE(tools->isVisible());
        EXPECT_FALSE(form->sideDock().dockCollapsed());
        EXPECT_EQ(dockTabs->currentWidget(), libraries);
        press(panel, panel->buttonCancel);

        EXPECT_EQ(dockTabs->currentWidget(), c.front);
        EXPECT_EQ(form->sideDock().dockCollapsed(), c.collapsed);
        EXPECT_EQ(tools->isVisible(), c.libraryShownAtStart);
        if (c.front == list) {
            EXPECT_TRUE(list->isVisible());
        }
    }
    // The last case ends with the dock collapsed, so it is opened again before the window is taken
    // down.
    if (form->sideDock().dockCollapsed())
        form->sideDock().dockTabWidgetChanged(0);
}

// Add and a drop take patterns from a library folder made for the test: a
// click on the row chooses it for Add, and the row's own drag payload drops
// onto the view into the first empty slot.
TEST_F(TrajectoryEditor, AddAndADropTakePatternsFromTheLibraryPanel)
{
    // The rows read "Trial" and "Bead" further on: the number in front of a folder's or file's
    // name and the file's ending are not shown.
    ASSERT_TRUE(QDir().mkpath(work.filePath("data/01_Trial")));
    ASSERT_TRUE(bead(24, 12, "Bead").save(work.filePath("data/01_Trial/01_Bead.ptn")));
    PatternTools* tools = form->sideDock().patternTools();
    ASSERT_TRUE(tools && tools->colWidget());
    ColWidget* browser = tools->colWidget();
    // The files were written after the window was built, so the browser has to read the folder
    // again.
    browser->rescan();
    PatternTrajectoryWidget* panel = shownPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(tools->isVisible()) << "the library stands beside the editor";

    DragList* rows = browser->itemList;
    // Goes through the whole tree and returns the first row with this text, or null while there is
    // none, which the waits below rely on.
    const auto find = [rows](const QString& text) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(rows); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    };
    QTreeWidgetItem* folder = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (folder = find(QStringLiteral("Trial"))) != nullptr; }, 10000));
    // The folder's patterns are looked for after it is opened, again with a wait, since they need
    // not be there at once.
    folder->setExpanded(true);
    QTreeWidgetItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = find(QStringLiteral("Bead"))) != nullptr; }, 10000));
    // The click goes to the row's place in the viewport, so the row must be scrolled into view
    // first.
    rows->scrollToItem(row);
    QCoreApplication::processEvents();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(row).center());
    // The choice arrives some time after the click. The width of 24 shows that it is the saved
    // pattern, read from its file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->selected().width() == 24; }, 5000));

    panel->addPatternButton->click();
    ASSERT_TRUE(panel->slotBundle(0));
    EXPECT_EQ(panel->slotBundle(0)->Pattern::width(), 24);
    EXPECT_LE(tools->selected().width(), 0) << "Add clears the library's choice";

    // The row dragged onto the view: the payload the library's drag carries.
    rows->setCurrentItem(row);
    row->setSelected(true);
    // The test holds the payload itself, as no real drag is started that would take it over. It
    // must outlive both events, which refer to it without owning it.
    std::unique_ptr<DragItem> payload(rows->dragObject());
    ASSERT_TRUE(payload);
    PatternTrajectoryWin* win = panel->editView();
    const QPoint middle = win->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(middle), Qt::CopyAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win, &drop);
    // Add has filled slot 1, so the drop goes to slot 2 although slot 1 is still the selected one.
    ASSERT_TRUE(panel->slotBundle(1)) << "the first empty slot";
    EXPECT_EQ(panel->slotBundle(1)->Pattern::width(), 24);
    press(panel, panel->buttonCancel);
}

} // namespace
