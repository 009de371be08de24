// The profile editor in a real main window: what each surface type shows,
// how the profile board is sized, the profile board kept in the surface and
// read back, what OK and Cancel leave on the carving, the routes that open
// it and the dock's place.
#include "ShapeWindowTest.h"

#include "board/BoardEditorLauncher.h"
#include "board/BoardRenderService.h"
#include "mainwindow/MainFormEditorHost.h"
#include "carving/Carving.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "shapes/ExtrudeSurface.h"
#include "shapes/SweepRailSurface.h"
#include "shapes/SweepSurface.h"
#include "shapes/dialogs/ProfileEditDockWin.h"
#include "shapes/dialogs/ProfileEditWidget.h"
#include "shapes/dialogs/ProfileEditWin.h"
#include "support/NullRenderService.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Directions fold into 0 up to but not including 180, since a line turned by half a turn is the
// same line: -30 + 180 = 150, and 540 is three half turns, so 0. Text that is no number gives 0.
// "inf" and "nan" can parse as doubles, so rejecting unreadable text alone would not catch them.
TEST(ProfileDirection, TypedTextsFoldIntoHalfATurn)
{
    const struct {
        const char* text;
        double degrees;
    } rows[] = {{"-30", 150}, {"540", 0}, {"abc", 0}, {"inf", 0}, {"nan", 0}, {"-inf", 0},
                {"90", 90},   {"180", 0}, {"45.5", 45.5}, {"-180", 0}, {"", 0}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(ProfileEditWidget::directionOf(QString::fromLatin1(r.text)), r.degrees) << r.text;
}

// The expected values fit half the box in whole units less one: 101 / 2 - 1 = 49 and 5 / 2 - 1 =
// 1. The sign is ignored, and boxes too narrow to leave anything, such as 0 or 1, still give 1.
TEST(ProfileSizing, RevolveExtentIsHalfTheBoxAndNeverNothing)
{
    EXPECT_EQ(ProfileEditWidget::revolveExtent(101), 49);
    EXPECT_EQ(ProfileEditWidget::revolveExtent(-101), 49);
    for (double narrow : {0.0, 1.0, 4.0, 5.0})
        EXPECT_EQ(ProfileEditWidget::revolveExtent(narrow), 1) << narrow;
}

// The result is the square of the widest gap between paired samples. With unequal counts the index
// is scaled to the shorter rail: 50 * 2 / 101 is 0 but 51 * 2 / 101 is 1, and P[51] is only 49
// along from Q[1], so the widest pair is the one at P[50].
TEST(ProfileSizing, RailSpanPairsSamplesAndHoldsWideBoardsIn64Bits)
{
    QList<QPointF> p, q;
    for (int i = 0; i <= 100; ++i) {
        p.append(QPointF(i, 0));
        q.append(QPointF(i, 30));
    }
    // Sample i meets sample i, so the gap is 30 across at each pair, and 30 * 30 = 900.
    EXPECT_EQ(ProfileEditWidget::railSpanSquared(p, q, false), 900);
    // End against start: the far corners.
    EXPECT_EQ(ProfileEditWidget::railSpanSquared(p, q, true), 100 * 100 + 900);
    // Rails of unequal sample counts pair over the longer one.
    QList<QPointF> shortQ = {QPointF(0, 30), QPointF(100, 30)};
    // 101 samples against 2: P[50] still pairs with Q[0], 50 along and 30 across.
    EXPECT_EQ(ProfileEditWidget::railSpanSquared(p, shortQ, false), 50 * 50 + 900);
    // Past 46,340 units a 32-bit square overflows.
    const QList<QPointF> a = {QPointF(0, 0)}, b = {QPointF(200000, 0)};
    // 200000 squared is 40,000,000,000. The cast on the expected side matters too, because the
    // product of two int literals would overflow before it was compared.
    EXPECT_EQ(ProfileEditWidget::railSpanSquared(a, b, false), qint64(200000) * 200000);
    EXPECT_GT(ProfileEditWidget::railSpanSquared(a, b, false), qint64(INT_MAX));
    // A rail without samples forms no pair, so the span is 0 and nothing is read from the empty
    // list.
    EXPECT_EQ(ProfileEditWidget::railSpanSquared({}, b, false), 0);
}

// Each test gets a shown main window with a document and one outlined region. open() brings up the
// editor and press() leaves it, checking that panel and dock are really gone, so tests can open
// one editor after another in the same window.
class ProfileEditor : public ShapeWindowTest {
protected:
    // Borrowed: the window is held by m_form, so a test that resets m_form must clear this pointer
    // as well.
    MainForm* form = nullptr;
    // The carving open() uses when it is given no list. It lies on the current document's board,
    // so a test that swaps the document has to draw a new one.
    Carving* region = nullptr;

    void SetUp() override
    {
        ShapeWindowTest::SetUp();
        form = &build();
        form->show();
        openDocument(*form);
        region = outline(100, 100, 400, 300);
        QCoreApplication::processEvents();
    }
    // Goes through the launcher and then looks the dock up in the window. It returns nullptr if
    // the launcher is not set, refuses the carvings or leaves no dock, so callers assert on the
    // result before using it.
    ProfileEditWidget* open(int type, QList<Carving*> list = {})
    {
        if (list.isEmpty())
            list = {region};
        EXPECT_TRUE(BoardEditorLauncher::profileEditor);
        // EXPECT_TRUE records a failure but carries on, so the launcher is tested again before it
        // is called.
        if (!BoardEditorLauncher::profileEditor || !BoardEditorLauncher::profileEditor(type, list))
            return nullptr;
        auto* dock = form->findChild<ProfileEditDockWin*>();
        return dock ? dock->panel() : nullptr;
    }
    // Clicks a button that closes the editor and runs the deferred deletes. The panel, its buttons
    // and its profile board are gone on return, so callers must not use pointers into them
    // afterwards.
    void press(ProfileEditWidget* panel, QPushButton* button)
    {
        // A QPointer turns null when its object is destroyed, while the plain pointer would dangle
        // and prove nothing.
        QPointer<ProfileEditWidget> guard(panel);
        button->click();
        // Objects passed to deleteLater() stay alive until their DeferredDelete event is
        // delivered, so it is sent here explicitly. The second pass picks up deletes that were
        // posted while the first one ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_FALSE(form->findChild<ProfileEditDockWin*>());
    }
    // The smallest and largest x of the outline's end points.
    static std::pair<double, double> endsX(Carving* c)
    {
        // The pair starts inside out so that the first end point replaces both values. An outline
        // without end points would return it unchanged.
        std::pair<double, double> r{1e18, -1e18};
        for (Vertex* v : c->vertices())
            if (v->isEndpoint()) {
                r.first = std::min(r.first, v->x());
                r.second = std::max(r.second, v->x());
            }
        return r;
    }
    // An open outline of just two vertices, selected like a carving picked by the user. Its exact
    // ends let the rail test work out the span by hand.
    Carving* line(double x0, double y0, double x1, double y1)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        c->addVertex(x0, y0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->addVertex(x1, y1, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setSelected(true, false);
        return c;
    }
    // An open line across the profile board, half way down.
    static Carving* drawProfile(ProfileEditWidget* panel)
    {
        // The line goes on the editor's own board, not on the document's, so it is gone after
        // press() and anything needed from it must be read before.
        Board* b = panel->profileView()->board();
        auto* c = new Carving(b, 0, Carving::VectorOutline);
        const int w = b->faceWidthUnits(0), h = b->faceHeightUnits(0);
        // The ends lie at a quarter and three quarters of the width, clear of both edges, so
        // fitting to the board has to move them. The middle point at h / 4 keeps the three from
        // lying on one straight line.
        for (QPointF p : {QPointF(w / 4, h / 2), QPointF(w / 2, h / 4), QPointF(3 * w / 4, h / 2)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        return c;
    }
};

TEST_F(ProfileEditor, EachTypeShowsItsControlsAndTakesOverTheDocumentView)
{
    // Each row gives the groups of controls that a surface type must show; a false means the
    // control must be hidden, not merely disabled.
    const struct {
        int type;
        bool fitBoard, fitGuides, angle, railSpan, railChecks;
    } rows[] = {
        {Surface::TypeExtrude, false, true, true, false, false},
        {Surface::TypeRevolve, true, false, false, false, false},
        {Surface::TypeSweepCorner, true, true, false, false, false},
        {Surface::TypeSweepRound, true, true, false, false, false},
        {Surface::TypeSweepRail, true, true, false, true, true},
    };
    // The second carving serves the two-rail row only; the other types are opened on the region
    // alone.
    Carving* second = outline(100, 500, 400, 10);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        BoardWin* before = form->activeWin();
        ProfileEditWidget* panel = open(r.type, r.type == Surface::TypeSweepRail ? QList<Carving*>{region, second}
                                                                                 : QList<Carving*>{region});
        ASSERT_TRUE(panel);
        EXPECT_EQ(!panel->fitToBoardPushButton->isHidden(), r.fitBoard);
        EXPECT_EQ(!panel->fitToGuidelinesPushButton->isHidden(), r.fitGuides);
        EXPECT_EQ(!panel->fitLeftToCenterPushButton->isHidden(), r.fitGuides);
        EXPECT_EQ(!panel->angleGroupBox->isHidden(), r.angle);
        EXPECT_EQ(!panel->railSpanGroupBox->isHidden(), r.railSpan);
        EXPECT_EQ(!panel->reverseRailCheckBox->isHidden(), r.railChecks);
        EXPECT_EQ(!panel->referenceGroupBox->isHidden(), r.railChecks);
        // While the editor is open the document must not be edited beneath it: its view is
        // read-only and the editor's view is the active one. Cancel has to undo both.
        EXPECT_TRUE(before->isReadOnly());
        EXPECT_EQ(form->activeWin(), panel->profileView());
        ASSERT_TRUE(panel->profileView()->board());
        EXPECT_TRUE(panel->profileView()->board()->editorBoard);
        press(panel, panel->buttonCancel);
        EXPECT_EQ(form->activeWin(), before);
        EXPECT_FALSE(before->isReadOnly());
        // The drawing tools are back for the document.
        ASSERT_TRUE(form->commands().action(QStringLiteral("Circle Tool")));
        EXPECT_TRUE(form->commands().action(QStringLiteral("Circle Tool"))->isEnabled());
        // An action can be enabled and still have no button, so the test also looks for a tool
        // button that carries it.
        bool circleShown = false;
        for (QToolButton* b : form->findChildren<QToolButton*>())
            circleShown = circleShown || b->defaultAction() == form->commands().action(QStringLiteral("Circle Tool"));
        EXPECT_TRUE(circleShown);
    }
}

// While the editor is open the document view holds its guide curves over the
// region's face; closing the editor takes them away.
TEST_F(ProfileEditor, TheDocumentViewShowsTheGuideCurvesWhileTheEditorIsOpen)
{
    const struct {
        int type;
        // One flag for each guide curve place, 0 to 3. The extrude fills all four, both sweeps the
        // first two, and the revolve none.
        std::array<bool, 4> held;
    } rows[] = {
        {Surface::TypeExtrude, {true, true, true, true}},
        {Surface::TypeRevolve, {false, false, false, false}},
        {Surface::TypeSweepRound, {true, true, false, false}},
        {Surface::TypeSweepRail, {true, true, false, false}},
    };
    Carving* second = outline(100, 500, 400, 10);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        BoardWin* document = form->activeWin();
        ASSERT_TRUE(document);
        ProfileEditWidget* panel = open(r.type, r.type == Surface::TypeSweepRail ? QList<Carving*>{region, second}
                                                                                 : QList<Carving*>{region});
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->documentView(), document);
        // The face is set even for the revolve, which has no curves, so an open editor is told by
        // the face and not by the counts. After the close it is -1.
        EXPECT_EQ(document->guideCurveFace(), region->face());
        for (int place = 0; place < 4; ++place)
            EXPECT_EQ(document->guideCurveCount(place) > 0, r.held[size_t(place)]) << place;
        press(panel, panel->buttonCancel);
        EXPECT_EQ(document->guideCurveFace(), -1);
        for (int place = 0; place < 4; ++place)
            EXPECT_EQ(document->guideCurveCount(place), 0) << place;
    }
}

// The three edits go from 90 to 150, from 150 to 0 and from 0 to 0. The last one folds to the
// value already held, so the board must keep its size.
TEST_F(ProfileEditor, DirectionEditsResizeOnlyWhenTheValueChanges)
{
    ProfileEditWidget* panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    // The pointer stays good over the edits, because a new direction resizes this same board
    // instead of replacing it.
    Board* b = panel->profileView()->board();
    // Across a 400 x 300 region at 90 degrees the profile spans its width.
    const int acrossColumns = b->faceWidthUnits(0);
    panel->angleLineEdit->setText(QStringLiteral("-30"));
    // setText() does not send editingFinished, so the slot is called directly.
    panel->on_angleLineEdit_editingFinished();
    EXPECT_DOUBLE_EQ(panel->direction(), 150);
    EXPECT_TRUE(panel->angleRadio->isChecked());
    panel->angleLineEdit->setText(QStringLiteral("540"));
    panel->on_angleLineEdit_editingFinished();
    EXPECT_DOUBLE_EQ(panel->direction(), 0);
    // The radio buttons follow the folded value and not the typed text: 540 becomes 0, which
    // selects horizontal, while 150 selects the free angle.
    EXPECT_TRUE(panel->horizontalRadio->isChecked());
    const int acrossRows = b->faceWidthUnits(0);
    EXPECT_NE(acrossRows, acrossColumns);
    panel->angleLineEdit->setText(QStringLiteral("inf"));
    panel->on_angleLineEdit_editingFinished();
    EXPECT_DOUBLE_EQ(panel->direction(), 0);
    EXPECT_EQ(b->faceWidthUnits(0), acrossRows);
    press(panel, panel->buttonCancel);
}

TEST_F(ProfileEditor, AMetricBoardGetsAMetricProfileBoardAtInchResolution)
{
    auto metric = makeBoard(50, 40, true);
    // The board is moved into openDocument() below, which empties the unique pointer, so a plain
    // pointer is kept for the checks.
    Board* home = metric.get();
    // The fixture's inch document is taken out first. The tab and the registration go before the
    // host is deleted, so that the window keeps no pointer to it.
    form->documentTabs().tabWidget()->removeTab(form->documentTabs().tabWidget()->indexOf(host));
    form->documentTabs().unregisterView(host);
    view->setBoard(nullptr);
    delete host;
    openDocument(*form, std::move(metric));
    region = outline(50, 50, 200, 100);
    ProfileEditWidget* panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    Board* b = panel->profileView()->board();
    EXPECT_TRUE(b->isMetric());
    // The metric board has 50 units to the centimetre, and 50 * 2.54 = 127 units to the inch. The
    // depth of 40 scales likewise to 101.6 and is cut to 101.
    EXPECT_DOUBLE_EQ(home->profileResolution(), 127);
    EXPECT_EQ(b->faceDepthUnits(0), int(40 * 2.54));
    // The guide sits in the middle of the board; one unit is allowed because an odd width has no
    // whole half.
    EXPECT_NEAR(panel->profileView()->centre * 2, b->faceWidthUnits(0), 1.0);
    press(panel, panel->buttonCancel);
}

// The rails run side by side 30 apart, so the board starts 30 wide. Reversing one pairs a start
// with an end, 100 along and 30 across, and the root of 10,900 is about 104.
TEST_F(ProfileEditor, RailsAreSizedByTheirSpan)
{
    Carving* first = line(100, 100, 200, 100);
    Carving* second = line(100, 130, 200, 130);
    ProfileEditWidget* panel = open(Surface::TypeSweepRail, {first, second});
    ASSERT_TRUE(panel);
    Board* b = panel->profileView()->board();
    EXPECT_NEAR(b->faceWidthUnits(0), 30, 1);
    panel->startRadio->setChecked(true);
    panel->reverseRailCheckBox->setChecked(true); // resizes
    EXPECT_NEAR(b->faceWidthUnits(0), 104, 1);
    // The rails point at each other while the editor is still open, before any OK.
    EXPECT_EQ(first->sweepMate, second);
    EXPECT_EQ(second->sweepMate, first);
    press(panel, panel->buttonCancel);
}

TEST_F(ProfileEditor, OkKeepsTheProfileBoardInTheSurfaceAndReopeningBringsItBack)
{
    ProfileEditWidget* panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    // The count is taken before OK, because the drawn carving sits on the profile board, which
    // goes with the panel.
    const qsizetype drawnVertices = drawProfile(panel)->vertices().size();
    press(panel, panel->buttonOk);
    auto* surface = dynamic_cast<const ExtrudeSurface*>(region->surface.get());
    ASSERT_TRUE(surface);
    EXPECT_TRUE(region->region);
    ASSERT_EQ(surface->_profiles.size(), 1);
    ASSERT_TRUE(surface->profileData);
    // One board record: magic 7768, version 32.
    EXPECT_EQ(surface->profileData->left(4).toHex(' '), QByteArray("1e 58 00 20"));
    // The profile board is gone; the surface's carvings are not.
    EXPECT_EQ(surface->_profiles.first()->vertices().size(), drawnVertices);
    // A carving kept in the surface outlives the editor, so it must not point back at the deleted
    // board.
    EXPECT_EQ(surface->_profiles.first()->board(), nullptr);

    panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getProfiles().size(), 1);
    press(panel, panel->buttonCancel);

    // An extrude opened on a carving with another kind of surface starts afresh.
    auto* sweep = new SweepSurface;
    // The sweep carries the very bytes that reopened well a moment ago, so an empty editor can
    // only come from the surface's type. They are taken before setSurface(), which drops the
    // region's hold on the extrude.
    sweep->profileData = surface->profileData;
    region->setSurface(TykPtr<Surface>(sweep));
    panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->getProfiles().isEmpty());
    EXPECT_DOUBLE_EQ(panel->direction(), 90);
    press(panel, panel->buttonCancel);
}

namespace {

// Notes the order of the renders asked for and the cancels before edits.
class ProfileCloseRenderer : public NullRenderService {
public:
    // Both ways of asking for a render leave the same word, so the test catches either one.
    void render(Board*, bool, bool) override { calls << QStringLiteral("render"); }
    void renderInBackground(Board*, bool) override { calls << QStringLiteral("render"); }
    void cancelForEdit() override { calls << QStringLiteral("cancel"); }
    QStringList calls;
};

} // namespace

// The editor hands back at its close (OK here, by a plain call, which no
// input event announces): a render running beside the window is cancelled
// before the carvings are set dirty, and the board's render is asked for
// from the event loop after the close and the deferred deletes, never from
// the close or the panel's destructor.
TEST_F(ProfileEditor, ClosingCancelsTheRunningRendersBeforeItTouchesTheCarvings)
{
    ProfileEditWidget* panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    drawProfile(panel);
    QPointer<ProfileEditWidget> guard(panel);
    ProfileCloseRenderer renderer;
    BoardRenderService* const old = BoardRenderService::instance();
    // The noting renderer goes in after the editor is open and the line is drawn, so the list
    // starts with what the close itself does.
    BoardRenderService::setInstance(&renderer);
    panel->buttonOk->click();
    ASSERT_FALSE(renderer.calls.isEmpty());
    EXPECT_EQ(renderer.calls.first(), QStringLiteral("cancel"));
    EXPECT_FALSE(renderer.calls.contains(QStringLiteral("render")));
    // Only delete events are delivered here, so a render request waiting in the event queue stays
    // there. That separates a render asked for by a destructor, which would show up now, from one
    // asked for by the event loop in processEvents() below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(renderer.calls.contains(QStringLiteral("render")));
    QCoreApplication::processEvents();
    BoardRenderService::setInstance(old);
    EXPECT_TRUE(renderer.calls.contains(QStringLiteral("render")));
}

TEST_F(ProfileEditor, OneUndoGivesBackTheSurfaceFromBefore)
{
    // Holding the old surface keeps it alive, so the comparison after the undo is sound: the same
    // object must come back, not an equal copy.
    const TykPtr<Surface> before = region->surface;
    const bool wasRegion = region->region;
    ProfileEditWidget* panel = open(Surface::TypeRevolve);
    ASSERT_TRUE(panel);
    drawProfile(panel);
    press(panel, panel->buttonOk);
    ASSERT_TRUE(region->surface && region->surface->type == Surface::TypeRevolve);
    Undo* history = board->undoHistory();
    ASSERT_TRUE(history);
    ASSERT_TRUE(history->undo(nullptr, false));
    EXPECT_EQ(region->surface.get(), before.get());
    EXPECT_EQ(region->region, wasRegion);
}

// The window is destroyed without OK or Cancel while a profile is drawn, and the panel must go
// with it.
TEST_F(ProfileEditor, AWindowClosedWithTheEditorOpenTakesItDown)
{
    ProfileEditWidget* panel = open(Surface::TypeSweepCorner);
    ASSERT_TRUE(panel);
    drawProfile(panel);
    QPointer<ProfileEditWidget> guard(panel);
    // The document's tab goes first, as the fixture's tear-down does.
    form->documentTabs().tabWidget()->removeTab(form->documentTabs().tabWidget()->indexOf(host));
    form->documentTabs().unregisterView(host);
    view->setBoard(nullptr);
    delete host;
    m_form.reset();
    // The window was destroyed by the reset above, so the borrowed pointer must not be used again.
    form = nullptr;
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ProfileEditor, ACornerSweepReopensAsARoundedOne)
{
    ProfileEditWidget* panel = open(Surface::TypeSweepCorner);
    ASSERT_TRUE(panel);
    drawProfile(panel);
    press(panel, panel->buttonOk);
    ASSERT_TRUE(region->surface && region->surface->type == Surface::TypeSweepCorner);
    panel = open(Surface::TypeSweepRound);
    ASSERT_TRUE(panel);
    // The two kinds of sweep share their drawn profile, unlike an extrude opened over a sweep,
    // which starts empty. OK then stores the type the editor was opened for.
    EXPECT_EQ(panel->getProfiles().size(), 1);
    press(panel, panel->buttonOk);
    EXPECT_EQ(region->surface->type, Surface::TypeSweepRound);
}

TEST_F(ProfileEditor, ADamagedBlobGivesAFreshBoardAndAPrivateDump)
{
    ProfileEditWidget* panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    drawProfile(panel);
    press(panel, panel->buttonOk);
    auto* surface = dynamic_cast<ExtrudeSurface*>(region->surface.get());
    ASSERT_TRUE(surface && surface->profileData);
    // The bytes are copied before they are changed, and only the middle one is altered, so the
    // record keeps its length and its beginning. XOR with a value other than 0 is certain to
    // change the byte.
    QByteArray* damaged = new QByteArray(*surface->profileData);
    (*damaged)[damaged->size() / 2] = char((*damaged)[damaged->size() / 2] ^ 0x5a);
    // The surface is copied too, and the copy takes over the damaged bytes. The region holds it,
    // so the size can still be read from the plain pointer further down.
    auto* copy = new ExtrudeSurface(*surface);
    copy->profileData = TykPtrToConst<QByteArray>(damaged);
    region->setSurface(TykPtr<Surface>(copy));

    panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->getProfiles().isEmpty());
    const QFileInfo dump(panel->lastDumpPath());
    ASSERT_TRUE(dump.exists());
    EXPECT_EQ(QDir(dump.absolutePath()), QDir(TykSettings::appDataDir()));
    // The dump holds the user's drawing, so others must have no read or write access and the group
    // no read access.
    EXPECT_EQ(dump.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    EXPECT_EQ(dump.size(), damaged->size());
    press(panel, panel->buttonCancel);
    // The dump lies in the application's data folder and would outlast the test if it were not
    // removed.
    QFile::remove(dump.absoluteFilePath());
}

TEST_F(ProfileEditor, OkWithNothingDrawnRemovesTheSurfaceAndClearAllEmpties)
{
    ProfileEditWidget* panel = open(Surface::TypeRevolve);
    ASSERT_TRUE(panel);
    drawProfile(panel);
    panel->clearButton->click();
    EXPECT_TRUE(panel->getProfiles().isEmpty());
    press(panel, panel->buttonOk);
    // Removal does not leave a null pointer: the region keeps a surface object of type TypeNone,
    // and its region flag goes off.
    ASSERT_TRUE(region->surface);
    EXPECT_EQ(region->surface->type, Surface::TypeNone);
    EXPECT_FALSE(region->region);
}

TEST_F(ProfileEditor, FitButtonsMapTheEndsOntoTheGuides)
{
    ProfileEditWidget* panel = open(Surface::TypeSweepRound);
    ASSERT_TRUE(panel);
    Carving* drawn = drawProfile(panel);
    ProfileEditWin* v = panel->profileView();
    // The two extents differ on purpose, so a fit that swapped the sides or used one extent twice
    // would miss: the ends must land 20 left and 30 right of the centre.
    v->leftExtent = 20;
    v->rightExtent = 30;
    panel->fitToGuidelinesPushButton->click();
    EXPECT_NEAR(endsX(drawn).first, v->centre - 20, 1);
    EXPECT_NEAR(endsX(drawn).second, v->centre + 30, 1);
    // This fit starts from the line already moved to the guides, so it also shows that the fits
    // can follow one another.
    panel->fitToBoardPushButton->click();
    EXPECT_NEAR(endsX(drawn).first, 0, 1);
    EXPECT_NEAR(endsX(drawn).second, v->board()->faceWidthUnits(0), 1);
    press(panel, panel->buttonCancel);
}

TEST_F(ProfileEditor, TwoRailsFromTwoGroupsAreGroupedAndTheSecondRailLosesItsSurface)
{
    Carving* second = outline(100, 450, 400, 20);
    ProfileEditWidget* panel = open(Surface::TypeSweepRail, {region, second});
    ASSERT_TRUE(panel);
    drawProfile(panel);
    press(panel, panel->buttonOk);
    auto* rail = dynamic_cast<const SweepRailSurface*>(region->surface.get());
    ASSERT_TRUE(rail);
    // The surface sits on the first carving and only refers to the second. The second gets a
    // surface of type TypeNone, and both end up under one parent.
    EXPECT_EQ(rail->_rail, second);
    ASSERT_TRUE(second->surface);
    EXPECT_EQ(second->surface->type, Surface::TypeNone);
    ASSERT_TRUE(region->parent);
    EXPECT_EQ(region->parent, second->parent);
}

TEST_F(ProfileEditor, ADoubleClickOnTheExtrudedRegionReopensTheEditor)
{
    ProfileEditWidget* panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    drawProfile(panel);
    press(panel, panel->buttonOk);
    // The host gets a size and is painted before the search below, which depends on how the view
    // maps its pixels to the board.
    host->resize(800, 600);
    host->show();
    QCoreApplication::processEvents();
    view->repaint();
    QCoreApplication::processEvents();
    const QPoint at = view->objectRect(host->scale(), host->panX(), host->panY()).topLeft();
    // The region's middle: board (300, 250) of the 1536 x 1024 plank.
    QPoint inside;
    // mapCoord() goes from view to board, so the opposite way is found by trying: every fourth
    // pixel is mapped until one lands on face 0 within 6 units of the middle, which is 100 + 400 /
    // 2 and 100 + 300 / 2.
    for (int y = 0; y < view->height() && inside.isNull(); y += 4)
        for (int x = 0; x < view->width() && inside.isNull(); x += 4) {
            const BoardPixel p = view->mapCoord(x, y);
            if (p.face == 0 && std::abs(p.x - 300) < 6 && std::abs(p.y - 250) < 6)
                inside = QPoint(x, y);
        }
    Q_UNUSED(at);
    ASSERT_FALSE(inside.isNull());
    region->setSelected(true, false);
    QTest::mouseClick(view, Qt::LeftButton, {}, inside);
    QTest::mouseDClick(view, Qt::LeftButton, {}, inside);
    QCoreApplication::processEvents();
    auto* dock = form->findChild<ProfileEditDockWin*>();
    ASSERT_TRUE(dock);
    // The profile stored by OK is read back, so the double click opened the region's own surface
    // and not an empty editor.
    EXPECT_EQ(dock->panel()->getProfiles().size(), 1);
    press(dock->panel(), dock->panel()->buttonCancel);
}

// The dock is opened through the editor host this time. The launcher then refuses a second one,
// which shows that both routes share the same editor.
TEST_F(ProfileEditor, TheDoubleClickRouteAndTheLauncherOpenTheSameDock)
{
    form->editorHost().openProfileEditor(Surface::TypeExtrude, {region});
    auto* dock = form->findChild<ProfileEditDockWin*>();
    ASSERT_TRUE(dock);
    // One editor at a time.
    EXPECT_FALSE(BoardEditorLauncher::profileEditor(Surface::TypeExtrude, {region}));
    press(dock->panel(), dock->panel()->buttonCancel);
}

// The editor's board shows no wood: opening it moves the texture group's
// mark to No Texture through the command's rule, and the editor's view takes
// its options from the marks; the document's page shows its wood again after.
TEST_F(ProfileEditor, TheEditorsViewShowsNoWoodAndTheTextureMarksSaySo)
{
    QAction* wood = form->commands().action(QStringLiteral("Board Texture"));
    QAction* none = form->commands().action(QStringLiteral("No Texture"));
    ASSERT_TRUE(wood && none);
    // Wood is switched on first, so that there is a mark for the editor to move and for the close
    // to bring back.
    wood->trigger();
    ASSERT_TRUE(wood->isChecked());
    ProfileEditWidget* panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(none->isChecked());
    EXPECT_FALSE(wood->isChecked());
    EXPECT_FALSE(panel->profileView()->getOptions().texture);
    press(panel, panel->buttonCancel);
    EXPECT_TRUE(wood->isChecked());
}

TEST_F(ProfileEditor, FreshSettingsDockAtTheBottomAndPerspectiveComesBack)
{
    QAction* perspective = form->commands().action(QStringLiteral("Toggle Perspective"));
    ASSERT_TRUE(perspective);
    // Perspective is switched on first; otherwise its return after the close could not be told
    // from never having changed.
    perspective->setChecked(true);
    ProfileEditWidget* panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    auto* dock = form->findChild<ProfileEditDockWin*>();
    EXPECT_EQ(form->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(dock->isFloating());
    EXPECT_FALSE(perspective->isChecked());
    press(panel, panel->buttonCancel);
    EXPECT_TRUE(perspective->isChecked());

    // Floated, it opens floating where it was.
    panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    dock = form->findChild<ProfileEditDockWin*>();
    dock->setFloating(true);
    dock->move(40, 50);
    // The place is reported by hand after the move, so that the floating state and position are
    // stored for the next opening.
    dock->newPlace(Qt::NoDockWidgetArea);
    const QPoint at = dock->pos();
    press(panel, panel->buttonCancel);
    // The stored value is that of Qt::NoDockWidgetArea, which is 0 and stands for floating here.
    EXPECT_EQ(TykSettings().value(QStringLiteral("/state/profile/useLastPosition")).toInt(), 0);
    panel = open(Surface::TypeExtrude);
    ASSERT_TRUE(panel);
    // The dock is looked up again because press() destroyed the one before it.
    dock = form->findChild<ProfileEditDockWin*>();
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->pos(), at);
    // Left or right keeps the last choice and stores the size only.
    dock->newPlace(Qt::LeftDockWidgetArea);
    // Qt::LeftDockWidgetArea has the value 1, so a 0 here shows that the earlier floating choice
    // was not overwritten.
    EXPECT_EQ(TykSettings().value(QStringLiteral("/state/profile/useLastPosition")).toInt(), 0);
    press(panel, panel->buttonCancel);
}

} // namespace
