// The one-click objects of the figure tools on the real view: texts through
// the window's text dialog, sine and spiral segments, drill holes,
// counterbores and countersinks, mortises and keyholes through their
// dialogs; each one undo step. Also the names taken from texts, the puff a
// text gets, Edit Text on a text and along a figure, and the shape-builder
// stroke's commit.
#include "EditorFixture.h"

#include "editor/HoleDialogs.h"
#include "editor/PlacementDialog.h"
#include "editor/PuffSurfaces.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "constraints/DistanceCons.h"
#include "core/Undo.h"
#include "paths/ops/ShapeBuilder.h"
#include "curves/SplineData.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "text/TextDialog.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <memory>

namespace oneclicktest {

namespace {

using T = BoardTool;

// Puts one board on a real editor view and drives it with made-up mouse events. Tests read steps()
// before a click and compare afterwards, so one gesture that recorded two undo steps, or none,
// shows up at once.
class OneClick : public ::testing::Test {
public:
    // The default lets googletest build the fixture without arguments. Many expected lengths below
    // rest on 128 units per inch: 0.25 inch is 32 units and 0.5 inch is 64.
    explicit OneClick(int upm = 128) : upm(upm) {}

    // Runs after the constructors, so the resolution chosen by a derived fixture is already in
    // upm. A fatal failure here makes googletest skip the test body, so the tests need not check
    // again that the view came up.
    void SetUp() override
    {
        board = makeBoard(1536, 1024, upm);
        view.setBoard(board);
        host.active = &view;
        ASSERT_TRUE(view.showAt(640, 480));
        view.pass();
    }

    // Presses and releases the left button at one spot, given in board coordinates. pixelAt
    // answers with a whole pixel, so the point pressed can differ slightly from x, y. That is why
    // tests compare positions with view.pressPixel and not with the numbers they passed in.
    void click(double x, double y)
    {
        // The root list is copied before the press, as the new node is found below by comparing
        // the two lists.
        const QList<CarvingNode*> before = roots();
        made = nullptr;
        const QPoint p = view.pixelAt(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(p), Qt::LeftButton, Qt::LeftButton, {});
        // The press decides which input mode the gesture runs in, and the release must be given
        // that same mode to finish it.
        const ViewObject::InputMode mode = view.mousePress(&press);
        // Qt reports the buttons still held after the event, hence NoButton on a left release.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), Qt::LeftButton, Qt::NoButton, {});
        view.mouseRelease(&release, mode);
        view.pass();
        // If a click adds several roots, the last in list order is kept; if it adds none, made
        // stays null. A carving built inside a group is not seen here, only its group.
        for (CarvingNode* n : roots())
            if (!before.contains(n))
                made = n;
    }

    QList<CarvingNode*> roots() const { return board->rootList(0); }
    // The carving the last click made, or null.
    Carving* top() const { return dynamic_cast<Carving*>(made); }
    // Reset at the start of each click, so it never carries over from an earlier one. It is a
    // plain pointer into the board's tree and owns nothing.
    CarvingNode* made = nullptr;
    int steps() const { return board->undoHistory()->checkPointCount; }
    QString lastStep() const { return board->undoHistory()->lastCheckPoint(); }

    // A text answer: the text typed, an outline of w x h drawn, OK.
    void answerText(const QString& text, double w = 300, double h = 120, int mode = Pattern::Raster)
    {
        // The answer stays installed until it is replaced, so it serves later clicks and Edit Text
        // too. It first notes the state the editor gave the dialog and only then changes it; the
        // other way round, shown.text would hold the answer and not the text offered.
        host.textAnswer = [this, text, w, h, mode](TextDialog& d) {
            shown.ptSize = d.ptSize;
            shown.anchor = QPointF(d.anchor.x, d.anchor.y);
            shown.board = d.placementBoard;
            shown.pathFollow = d.pathFollow;
            shown.text = d.ui.textBox->toPlainText();
            shown.path = d.path.size();
            d.setText(text);
            d.setMode(Pattern::RenderMode(mode));
            SplineData* outline = rectangleOutline(w, h);
            d._placePreview(outline);
            // The outline remains this function's to free once the preview has been placed.
            delete outline;
            // 1 is the value of QDialog::Accepted.
            return 1;
        };
    }
    // What the dialog held when it was opened. The starting values differ from what a plain
    // placement expects: pathFollow begins true and board null, so a dialog that never ran fails
    // those checks. Where pathFollow is expected to be true, the path length has to prove that the
    // dialog ran.
    struct Shown {
        int ptSize = 0;
        QPointF anchor;
        Board* board = nullptr;
        bool pathFollow = true;
        QString text;
        qsizetype path = 0;
    } shown;

    int upm;
    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
};

// A second resolution catches lengths tied to 128 units per inch, which the base fixture could not
// tell from properly scaled ones.
class OneClick100 : public OneClick {
public:
    OneClick100() : OneClick(100) {}
};

TEST(CarvingNameFromText, TakesTheFirstNonBlankLineCutAtForty)
{
    // One character over the limit of 40, the shortest text that must be cut.
    const QString forty1 = QString(41, QLatin1Char('a'));
    struct Row {
        QString text;
        QString name;
    };
    // The second row shows that blank lines are skipped, the ends trimmed and inner runs of spaces
    // reduced to one. Exactly 40 characters pass whole, while 41 become 39 and an ellipsis. In the
    // row of c's the first 39 characters are 38 letters and a space; the space goes, leaving 39
    // with the ellipsis.
    const Row rows[] = {
        {QStringLiteral("Welcome Home\nsecond line"), QStringLiteral("Welcome Home")},
        {QStringLiteral("\n   \n  Oak   Street \nx"), QStringLiteral("Oak Street")},
        {forty1, QString(39, QLatin1Char('a')) + QChar(0x2026)},
        {QString(40, QLatin1Char('b')), QString(40, QLatin1Char('b'))},
        // Cut at 39, then trimmed before the ellipsis.
        {QString(38, QLatin1Char('c')) + QStringLiteral(" dddd"), QString(38, QLatin1Char('c')) + QChar(0x2026)},
        {QStringLiteral(" \n\t\n "), QString()},
        {QString(), QString()},
    };
    for (const Row& r : rows)
        EXPECT_EQ(BoardEditor::carvingNameFromText(r.text), r.name) << r.text.toStdString();
    // The ellipsis is a single QChar, so the cut name comes to exactly 40.
    EXPECT_EQ(BoardEditor::carvingNameFromText(forty1).size(), 40);
}

TEST_F(OneClick, TheTextToolPlacesTheDialogsTextAsOneStep)
{
    host.tool = T::TextTool;
    answerText(QStringLiteral("Welcome Home\nsecond line"));
    const int before = steps();
    click(320, 240);
    ASSERT_EQ(roots().size(), 1);
    Carving* c = top();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->carvingType(), Carving::PatternCarving);
    ASSERT_TRUE(c->pattern.body && c->pattern.body->text);
    EXPECT_EQ(*c->pattern.body->text, QStringLiteral("Welcome Home\nsecond line"));
    EXPECT_EQ(c->name, QStringLiteral("Welcome Home"));
    // The pattern takes its resolution from the board's units per inch.
    EXPECT_EQ(c->pattern.body->resolution, 128);
    EXPECT_TRUE(c->selected);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Add Text"));

    // What the dialog was given: an empty text, 96 points at 128 units per
    // inch, the click as the insertion point on this board, no path.
    EXPECT_EQ(shown.text, TextDialog::s_defaultText);
    EXPECT_EQ(shown.ptSize, 96);
    EXPECT_EQ(shown.board, board);
    EXPECT_FALSE(shown.pathFollow);
    // The tight tolerance is possible because both values come from the same press, with no pixel
    // rounding between them.
    EXPECT_NEAR(shown.anchor.x(), view.pressPixel.x, 1e-9);
    EXPECT_NEAR(shown.anchor.y(), view.pressPixel.y, 1e-9);
    // The text is centred on the click.
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x + w / 2, view.pressPixel.x, 1.0);
    EXPECT_NEAR(y + h / 2, view.pressPixel.y, 1.0);
    EXPECT_FALSE(view.previewMode());

    // A single undo has to empty the board, which shows that the one step counted above holds the
    // whole placement.
    board->undoHistory()->undo(nullptr, false);
    EXPECT_TRUE(roots().isEmpty());
}

TEST_F(OneClick, ATextsOutlineIsDrawnOnItsOwnHandles)
{
    // The font's outline fills the box the carving's handles frame, within
    // a pixel, in each render mode (run again at device pixel ratio 2).
    double y = 150;
    // The clicks fall at y 270 and 390, so the two texts, each 120 high, lie one below the other
    // and not on the same spot.
    for (const int mode : {int(Pattern::Raster), int(Pattern::Outline)}) {
        host.tool = T::TextTool;
        answerText(QStringLiteral("OAK"), 300, 120, mode);
        click(300, y += 120);
        Carving* c = top();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->selected);
        // The capture is a local, so it is attached for one rendering and taken off again before
        // it goes out of scope.
        GLWin::Capture capture;
        view.setCapture(&capture);
        view.renderPixmap(0, 0);
        view.setCapture(nullptr);
        // The bounds start inside out. If no white line strip was drawn they stay that way, and
        // the check that lo is below hi fails instead of comparing nonsense.
        double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
        for (const auto& b : capture.batches)
            if (b.mode == GL_LINE_STRIP && b.color == qRgb(255, 255, 255))
                for (const auto& v : b.vertices)
                    for (int a = 0; a < 2; ++a) {
                        lo[a] = std::min(lo[a], double(v[a]));
                        hi[a] = std::max(hi[a], double(v[a]));
                    }
        double hlo[2] = {1e9, 1e9}, hhi[2] = {-1e9, -1e9};
        int handles = 0;
        // The scaling handles stand two handle sizes outside the box they frame.
        for (const auto& m : capture.marks)
            if (m.handle) {
                ++handles;
                const double p[2] = {m.x, m.y};
                for (int a = 0; a < 2; ++a) {
                    // Moves each handle back by its offset before taking the extreme. With a size
                    // of 4, a box edge at 150 has its handle at 142, and 142 + 8 gives 150 again.
                    // Handles farther in or on the opposite side give larger values here, so the
                    // minimum ignores them; the maximum works the same way from the other side.
                    hlo[a] = std::min(hlo[a], p[a] + 2 * m.size);
                    hhi[a] = std::max(hhi[a], p[a] - 2 * m.size);
                }
            }
        // Corner handles alone would be four, and fewer could not be relied on to frame both axes.
        ASSERT_GT(handles, 3) << mode;
        ASSERT_LT(lo[0], hi[0]) << mode;
        // The outline and handles are captured in board units, so the tolerance of one screen
        // pixel is converted to them.
        const double pixel = view.unitsPerPixel();
        for (int a = 0; a < 2; ++a) {
            EXPECT_NEAR(lo[a], hlo[a], pixel) << "mode " << mode << " axis " << a;
            EXPECT_NEAR(hi[a], hhi[a], pixel) << "mode " << mode << " axis " << a;
        }
    }
}

TEST_F(OneClick, ACircleNarrowerThanEveryBitIsNotMadeSilently)
{
    // The refusal compares the circle with the smallest bit, so there must be bits in stock to
    // compare with.
    StockBits stock;
    ASSERT_TRUE(stock.ok);
    host.tool = T::CircleTool;
    // A plain click starts the circle about the click, to follow the pointer.
    click(300, 240);
    // Between its two clicks the circle is held in newFigure; the click that completes it sets
    // this back to null.
    ASSERT_NE(view.newFigure, nullptr);
    Carving* circle = view.newFigure;
    // Counts outline points alone, as a carving's vertex list can hold other vertex types. Zero
    // means the circle has no shape yet.
    const auto outline = [circle] {
        int n = 0;
        for (Vertex* v : circle->vertices())
            n += v->vertexType == Vertex::OutlinePoint;
        return n;
    };
    EXPECT_EQ(outline(), 0);
    // A second click on the same spot would make it a unit across: refused, with a word.
    host.status.clear();
    click(300, 240);
    // A refusal keeps the same figure going, so the next click can still complete it without
    // starting over.
    EXPECT_EQ(view.newFigure, circle);
    EXPECT_EQ(outline(), 0);
    EXPECT_TRUE(host.status.contains(QStringLiteral("smallest bit"))) << host.status.toStdString();
    // Farther out it is made.
    click(380, 240);
    EXPECT_EQ(view.newFigure, nullptr);
    EXPECT_EQ(outline(), 5);
    double x = 0, y = 0, w = 0, h = 0;
    circle->dimensions(&x, &y, &w, &h);
    // The last click is 80 units from the centre, well past the quarter inch of 32 units tested
    // here.
    EXPECT_GT(w, 0.25 * board->unitsPerInch());
}

TEST_F(OneClick, ARejectedOrEmptyTextDialogPlacesNothing)
{
    // No answer is installed, so the host rejects the dialog. The list of opened dialogs proves
    // that the click got as far as asking.
    host.tool = T::TextTool;
    click(320, 240);
    EXPECT_EQ(host.opened, QStringList{QStringLiteral("text")});
    EXPECT_TRUE(roots().isEmpty());

    // Accepted without an outline drawn: nothing to place either.
    host.textAnswer = [](TextDialog& d) {
        d.setText(QStringLiteral("Hi"));
        return 1;
    };
    click(320, 240);
    EXPECT_TRUE(roots().isEmpty());
    // Preview mode must be left even when the dialog was accepted but gave nothing to place.
    EXPECT_FALSE(view.previewMode());
}

TEST_F(OneClick, ABlankTextIsNamedByItsRenderMode)
{
    struct Row {
        int mode;
        QString name;
    };
    // With 150 added before each click, the texts are placed at y 250 and 400.
    double y = 100;
    for (const Row& r : {Row{Pattern::Raster, QStringLiteral("Vector Text")},
                         Row{Pattern::Outline, QStringLiteral("Rasterized Vector Text")}}) {
        y += 150;
        host.tool = T::TextTool;
        // Spaces and line breaks alone give an empty name from carvingNameFromText, so the name
        // has to come from the render mode.
        answerText(QStringLiteral("  \n \n"), 200, 100, r.mode);
        // The first text is left selected after its placement; clearing it lets both rows start
        // from the same state.
        board->clearSelected();
        click(320, y);
        Carving* c = top();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name, r.name);
        EXPECT_EQ(c->pattern.name, r.name);
    }
}

TEST_F(OneClick100, TheTextSizeFollowsTheBoardsResolution)
{
    host.tool = T::TextTool;
    answerText(QStringLiteral("A"));
    click(320, 240);
    EXPECT_EQ(shown.ptSize, 75); // 100 x 96 / 128
    Carving* c = top();
    ASSERT_NE(c, nullptr);
    // The size in inches is unchanged by the resolution: 75 units at 100 per inch and 96 units at
    // 128 per inch are both 0.75 inch.
    EXPECT_EQ(c->pattern.body->resolution, 100);
}

TEST_F(OneClick100, SineAndSpiralSpanAnInchEitherSide)
{
    struct Row {
        T::Tool tool;
        Vertex::Form form;
        // Where the first point lies relative to the click, in units. The sine starts an inch to
        // the left and so runs two inches; the spiral starts on the click itself. Both end an inch
        // to the right.
        double firstDx;
        QString name;
    };
    for (const Row& r : {Row{T::SineTool, Vertex::SineForm, -100, QStringLiteral("Sine")},
                         Row{T::SpiralTool, Vertex::SpiralForm, 0, QStringLiteral("Spiral")}}) {
        host.tool = r.tool;
        const int before = steps();
        // Different heights keep the second click away from the figure the first one made.
        click(300, r.tool == T::SineTool ? 150 : 300);
        const double x = view.pressPixel.x, y = view.pressPixel.y;
        Carving* c = top();
        ASSERT_NE(c, nullptr);
        const QList<Vertex*> v = outlinePoints(c);
        ASSERT_EQ(v.size(), 2) << r.name.toStdString();
        EXPECT_TRUE(c->name.startsWith(r.name)) << c->name.toStdString();
        // A segment's form is kept on the vertex it starts from, so the end point stays a plain
        // line vertex.
        EXPECT_EQ(v[0]->form, r.form);
        EXPECT_EQ(v[1]->form, Vertex::LineForm);
        EXPECT_EQ(v[0]->join, Vertex::PlainJoin);
        EXPECT_NEAR(v[0]->x(), x + r.firstDx, 1e-6);
        EXPECT_NEAR(v[0]->y(), y, 1e-6);
        EXPECT_NEAR(v[1]->x(), x + 100, 1e-6);
        EXPECT_NEAR(v[1]->y(), y, 1e-6);
        // Half an inch at 100 units per inch. The sine's wavelength of one inch gives two full
        // waves over its 200 units.
        EXPECT_NEAR(v[0]->amplitude(), 50, 1e-6);
        if (r.tool == T::SineTool) {
            EXPECT_NEAR(v[0]->wavelength(), 100, 1e-6);
        }
        EXPECT_TRUE(c->selected);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(lastStep(), QStringLiteral("Add Figure"));
    }
}

// ---- Holes, mortises, keyholes ----

std::unique_ptr<Bit> makeBit(Bit::ToolType type, double inches)
{
    // The bit is built as Bit::Straight whatever type is asked for. What tells a drill from an end
    // mill or a V bit in these tests is description.toolType, set on the next line. The caller
    // owns the bit and hands out plain pointers to it.
    auto bit = std::make_unique<Bit>(QStringLiteral("test bit"), Bit::Straight, float(inches), 90, 0.0f);
    bit->description.toolType = type;
    bit->description.diameter = float(inches);
    return bit;
}

// A placement dialog that accepts at once with prepared values. A null pointer marks the kind of
// values this dialog does not offer: the getter then returns false and leaves the output
// untouched. As it keeps pointers and not copies, it answers with what the values are at the
// moment it is asked.
class FakePlacement : public PlacementDialog {
public:
    FakePlacement(const DrillValues* drill, const MortiseValues* mortise) : drill(drill), mortise(mortise) {}
    int exec() override { return 1; }
    bool drillValues(DrillValues* out) const override
    {
        if (!drill)
            return false;
        *out = *drill;
        return true;
    }
    bool mortiseValues(MortiseValues* out) const override
    {
        if (!mortise)
            return false;
        *out = *mortise;
        return true;
    }
    const DrillValues* drill;
    const MortiseValues* mortise;
};

// Stands in for both dialog services for as long as it lives. The constructor registers it and the
// destructor clears both registrations, so that no later test reaches a destroyed object.
class FakePlacements : public PlacementDialogs, public HoleDialogs {
public:
    FakePlacements()
    {
        PlacementDialogs::setInstance(this);
        HoleDialogs::setInstance(this);
    }
    ~FakePlacements() override
    {
        PlacementDialogs::setInstance(nullptr);
        HoleDialogs::setInstance(nullptr);
    }
    PlacementDialog* create(int tool, Board*, int, QWidget*) override
    {
        // The tool decides which values the new dialog carries. For any tool other than these two
        // both pointers are null, and the dialog offers nothing.
        return new FakePlacement(tool == T::DrillTool ? &drill : nullptr, tool == T::MortiseTool ? &mortise : nullptr);
    }
    // Editing an existing hole always counts as cancelled here; these tests only place new ones.
    bool editDrill(Board*, int, QWidget*, DrillValues&) override { return false; }
    bool editMortise(Board*, int, QWidget*, MortiseValues&) override { return false; }
    // Warnings are collected in place of a message box that would wait for a user. Title and text
    // are joined as "title: text", the form the countersink check matches.
    void warning(QWidget*, const QString& title, const QString& text) override { warnings.append(title + ": " + text); }

    DrillValues drill;
    MortiseValues mortise;
    QStringList warnings;
};

class PlacedHoles : public OneClick {
public:
    // Makes the tool current and has the editor open its placement dialog, which must exist before
    // the click that places the hole. Tests fill in dialogs.drill or dialogs.mortise first.
    void arm(T::Tool tool)
    {
        host.tool = tool;
        view.armPlacement(tool);
        ASSERT_NE(view.placementDialog, nullptr);
    }
    FakePlacements dialogs;
};

TEST_F(PlacedHoles, TheDrillToolPlacesEachKindOfHole)
{
    auto drill = makeBit(Bit::Drill, 0.25);
    auto mill = makeBit(Bit::Endmill, 0.25);
    auto vbit = makeBit(Bit::VBit, 0.5);
    struct Row {
        const char* what;
        int type;
        Bit* bit;
        Bit* sink;
        const char* step; // null: refused
    };
    // A countersink needs a bit that can cut the slope: a V bit as the sink bit, or an end mill as
    // the hole's own bit, which is enough even when the sink bit is a drill. Two drills are
    // refused, and so are two missing bits, with the same warning and without a crash on null.
    const Row rows[] = {
        {"plain hole", DrillValues::Standard, drill.get(), nullptr, "Drill Hole"},
        {"counterbore", DrillValues::Counterbore, drill.get(), nullptr, "Counterbore"},
        {"countersink, V sink bit", DrillValues::Countersink, drill.get(), vbit.get(), "Countersink"},
        {"countersink, end mill", DrillValues::Countersink, mill.get(), drill.get(), "Countersink"},
        {"countersink, drill both", DrillValues::Countersink, drill.get(), drill.get(), nullptr},
        {"countersink, no bits", DrillValues::Countersink, nullptr, nullptr, nullptr},
    };
    double x = 60;
    for (const Row& r : rows) {
        x += 70;
        board->clearSelected();
        dialogs.warnings.clear();
        dialogs.drill = DrillValues();
        dialogs.drill.drillType = r.type;
        dialogs.drill.bit = r.bit;
        dialogs.drill.sinkBit = r.sink;
        // Given in each row, though the counterbore is the case that needs a second bit for its
        // wider part.
        dialogs.drill.boreBit = mill.get();
        arm(T::DrillTool);
        // Counted after arming, so that only the click's own effect is measured.
        const qsizetype nodes = roots().size();
        const int before = steps();
        click(x, 200);
        if (!r.step) {
            // A refusal must leave neither a node nor an empty undo step behind, and must warn
            // just once.
            EXPECT_EQ(roots().size(), nodes) << r.what;
            EXPECT_EQ(steps(), before) << r.what;
            ASSERT_EQ(dialogs.warnings.size(), 1) << r.what;
            EXPECT_TRUE(dialogs.warnings.first().startsWith(QStringLiteral("Countersink: Choose a V bit"))) << r.what;
            continue;
        }
        EXPECT_TRUE(dialogs.warnings.isEmpty()) << r.what;
        // Fatal on purpose: the lines below use made, which is null when the click added nothing.
        ASSERT_EQ(roots().size(), nodes + 1) << r.what;
        EXPECT_EQ(steps(), before + 1) << r.what;
        EXPECT_EQ(lastStep(), QString::fromLatin1(r.step)) << r.what;
        // A plain hole is a carving at the root, while the other kinds come as a group. For a
        // group, the loop below takes its first carving child as the one that may hold the
        // selection.
        auto* group = dynamic_cast<CarvingGroup*>(made);
        Carving* selected = dynamic_cast<Carving*>(made);
        if (group)
            for (CarvingNode* n : group->children)
                if (!selected)
                    selected = dynamic_cast<Carving*>(n);
        // The hole, or the group it was built in, is the selection.
        EXPECT_GT(board->numSelected(), 0) << r.what;
        EXPECT_TRUE(made->selected || (selected && selected->selected)) << r.what;
        EXPECT_EQ(group != nullptr, r.type != DrillValues::Standard) << r.what;
    }
}

TEST_F(PlacedHoles, DrillLengthsAreInTheMeasuringUnit)
{
    auto drill = makeBit(Bit::Drill, 0.25);
    struct Row {
        bool through;
        double depth;
    };
    double x = 200;
    // The dialog's lengths are inches: a depth of 0.5 becomes 0.5 x 128 = 64 units, the diameter
    // 0.25 becomes 32 and the pass depth 0.125 becomes 16. A through hole is stored with depth 0,
    // even though the dialog still says 0.5.
    for (const Row r : {Row{false, 64}, Row{true, 0}}) {
        x += 100;
        dialogs.drill = DrillValues();
        dialogs.drill.bit = drill.get();
        dialogs.drill.diameter = 0.25;
        dialogs.drill.depth = 0.5;
        dialogs.drill.passDepth = 0.125;
        dialogs.drill.through = r.through;
        arm(T::DrillTool);
        click(x, 200);
        Carving* c = top();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->carvingType(), Carving::Drill);
        const QList<Vertex*> v = outlinePoints(c);
        ASSERT_EQ(v.size(), 1);
        EXPECT_NEAR(v[0]->x(), view.pressPixel.x, 1e-6);
        EXPECT_NEAR(v[0]->y(), view.pressPixel.y, 1e-6);
        ASSERT_NE(c->currentCut, nullptr);
        EXPECT_DOUBLE_EQ(double(c->currentCut->depth), r.depth);
        EXPECT_DOUBLE_EQ(double(c->currentCut->diameter), 32);
        EXPECT_DOUBLE_EQ(double(c->currentCut->cutMaxPassDepth), 16);
        EXPECT_EQ(c->currentCut->cutBit, drill.get());
    }
}

TEST_F(PlacedHoles, WithoutAnArmedDialogTheDrillToolMakesNothing)
{
    // The tool is made current without calling arm(), so there is no dialog to take values from.
    host.tool = T::DrillTool;
    const int before = steps();
    click(300, 200);
    EXPECT_TRUE(roots().isEmpty());
    EXPECT_EQ(steps(), before);
}

TEST_F(PlacedHoles, TheMortiseToolPlacesAMortiseGroup)
{
    auto mill = makeBit(Bit::Endmill, 0.25);
    dialogs.mortise.bit = mill.get();
    dialogs.mortise.width = 1;
    dialogs.mortise.height = 0.5;
    arm(T::MortiseTool);
    const int before = steps();
    click(300, 200);
    ASSERT_EQ(roots().size(), 1);
    auto* group = dynamic_cast<CarvingGroup*>(roots().first());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->operationKind, CarvingGroup::Mortise);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Mortise"));
    // QList::value gives null for an empty group where at() would assert, so the check below
    // reports the failure.
    auto* outline = dynamic_cast<Carving*>(group->children.value(0));
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(group->selected || outline->selected);
    // 1 x 0.5 inch about the click.
    double x = 0, y = 0, w = 0, h = 0;
    outline->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x + w / 2, view.pressPixel.x, 1.0);
    EXPECT_NEAR(y + h / 2, view.pressPixel.y, 1.0);
    EXPECT_NEAR(w, 128, 0.5);
    EXPECT_NEAR(h, 64, 0.5);
}

TEST_F(OneClick, TheKeyholeToolCutsTheDialogsSlot)
{
    auto bit = makeBit(Bit::Keyhole, 0.375);
    struct Row {
        QPointF slot;
        // The axis expected of the constraint between the slot's ends. It is the one across the
        // slot: 2 for the slot running along x, 1 for the one running along y.
        int axis;
    };
    double x = 100;
    for (const Row& r : {Row{{96, 0}, 2}, Row{{0, -64}, 1}}) {
        x += 150;
        host.tool = T::KeyholeTool;
        // The depth is in inches, so 0.25 becomes the 32 units checked below. The slot is already
        // in board units and is compared without scaling.
        host.keyhole = EditorHost::KeyholeAnswer{bit.get(), 0.25, r.slot};
        const int before = steps();
        click(x, 200);
        Carving* c = top();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->carvingType(), Carving::Keyhole);
        EXPECT_EQ(lastStep(), QStringLiteral("Cut Keyhole"));
        EXPECT_EQ(steps(), before + 1);
        const QList<Vertex*> v = outlinePoints(c);
        ASSERT_EQ(v.size(), 2);
        EXPECT_NEAR(v[1]->x() - v[0]->x(), r.slot.x(), 1e-6);
        EXPECT_NEAR(v[1]->y() - v[0]->y(), r.slot.y(), 1e-6);
        ASSERT_NE(c->currentCut, nullptr);
        EXPECT_EQ(c->currentCut->bit, bit.get());
        EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 32);
        // The slot's ends stay in line across its run.
        bool aligned = false;
        // A constraint may name its two vertices in either order, so both ends are compared with
        // the first point.
        for (int i = 0; i < v[1]->constraints.count; ++i)
            if (auto* d = dynamic_cast<DistanceCons*>(v[1]->constraints.at(i));
                d && d->axis == r.axis && (d->a() == v[0] || d->b() == v[0]))
                aligned = true;
        EXPECT_TRUE(aligned) << r.axis;
        EXPECT_TRUE(c->selected);
    }
    // Rejected: nothing, no step.
    host.keyhole.reset();
    const qsizetype nodes = roots().size();
    const int before = steps();
    click(560, 300);
    EXPECT_EQ(roots().size(), nodes);
    EXPECT_EQ(steps(), before);
}

// ---- Puffs ----

class FakePuffs : public PuffSurfaces {
public:
    // Registers itself for its lifetime, so a test chooses by where it declares the object when
    // puffs become available.
    FakePuffs() { setInstance(this); }
    ~FakePuffs() override { setInstance(nullptr); }
    // A surface that was not made here has kind 0, which means no puff.
    int puffKind(const Surface* s) const override { return kinds.value(s, 0); }
    // Makes a fresh surface on each call, even for kind 0, and records its kind under its address.
    // The returned pointer takes charge of the surface.
    TykPtr<Surface> preparePuff(const Surface* current, Carving*, int kind) override
    {
        ++prepared;
        reusedKind = kinds.value(current, 0);
        auto* s = new Surface(Surface::TypePuff);
        kinds.insert(s, kind);
        return TykPtr<Surface>(s);
    }
    // The same height in inches for any surface, which is 32 units on the 128 board.
    double height(const Surface*) const override { return 0.25; }
    mutable QHash<const Surface*, int> kinds;
    int prepared = 0;
    int reusedKind = -1;
};

TEST_F(OneClick, APuffSwellsAClosedFigureAndComesOffAgain)
{
    Carving* c = makeOutline(board, {{100, 100}, {300, 100}, {300, 200}, {100, 200}}, true);
    // Without puff surfaces nothing changes.
    BoardEditor::setCarvingPuff(c, 1);
    EXPECT_FALSE(c->region);

    FakePuffs puffs;
    BoardEditor::setCarvingPuff(c, 2);
    ASSERT_TRUE(c->surface);
    EXPECT_EQ(puffs.puffKind(c->surface.get()), 2);
    EXPECT_TRUE(c->region);
    EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 32); // 0.25 inch
    // A plain figure keeps its feather direction; the flip belongs to puffed text, as a later test
    // shows.
    EXPECT_FALSE(c->featherFlip);                       // no text
    EXPECT_EQ(BoardEditor::carvingTextShape(c), 2);

    // Kind 0 takes the puff off: the region flag is cleared, but the carving still has a surface,
    // now of kind 0.
    BoardEditor::setCarvingPuff(c, 0);
    EXPECT_FALSE(c->region);
    ASSERT_TRUE(c->surface);
    EXPECT_EQ(puffs.puffKind(c->surface.get()), 0);
    EXPECT_EQ(BoardEditor::carvingTextShape(c), 0);
}

// A puff's default depth is its height unless the board's carving bit does
// not reach that far: then the deepest the board and its bit allow, so that
// the compile takes the default as it is made.
TEST_F(OneClick, APuffsDefaultDepthFitsTheBoardsBit)
{
    FakePuffs puffs;
    Bit shallow(QStringLiteral("Shallow"), Bit::Straight, 0.0625f, 0, 0);
    shallow.description.maxDepth = 0.125f;
    // The bit is a local of this test, so the board is made to let go of it on the last line.
    board->setPatternBit(&shallow, false);
    Carving* c = makeOutline(board, {{100, 100}, {300, 100}, {300, 200}, {100, 200}}, true);
    BoardEditor::setCarvingPuff(c, 1);
    ASSERT_TRUE(c->region);
    // 0.25 inch asked; the bit reaches 0.125 inch and the depth check allows
    // 0.027 inch beyond: 19.456 units, 19 whole.
    EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 19);
    // Rounding up would fail here: 20 units are 0.15625 inch, more than the 0.152 inch allowed,
    // while 19 are about 0.148.
    EXPECT_TRUE(c->currentCut->validateMaxDepth());
    QList<QString> names;
    EXPECT_TRUE(board->validateCarveDepth(names));
    board->setPatternBit(nullptr, false);
}

TEST_F(OneClick, ATextPlacedWithAShapeIsPuffedAndFeatherFlipped)
{
    FakePuffs puffs;
    host.tool = T::TextTool;
    answerText(QStringLiteral("Puffy"));
    // The earlier answer is copied before it is replaced. A wrapper that called host.textAnswer
    // itself would end up calling itself without end.
    auto plain = host.textAnswer;
    host.textAnswer = [plain](TextDialog& d) {
        const int r = plain(d);
        d.setShape(TextDialog::Rounded);
        return r;
    };
    click(320, 240);
    Carving* c = top();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->surface);
    EXPECT_EQ(puffs.puffKind(c->surface.get()), int(TextDialog::Rounded));
    EXPECT_TRUE(c->featherFlip);
    EXPECT_TRUE(c->region);
}

// ---- Edit Text ----

TEST_F(OneClick, EditTextGivesATextCarvingTheDialogsTextAndName)
{
    host.tool = T::TextTool;
    answerText(QStringLiteral("Old words"));
    click(320, 240);
    Carving* c = top();
    ASSERT_NE(c, nullptr);
    // The new text is left selected by its placement, and that selection is what Edit Text works
    // on.
    host.tool = T::PointerTool;

    answerText(QStringLiteral("New words\nand more"), 400, 120);
    view.editText();
    // The dialog opens with the carving's present text, noted before the answer overwrote it.
    EXPECT_EQ(shown.text, QStringLiteral("Old words"));
    EXPECT_FALSE(shown.pathFollow);
    EXPECT_EQ(*c->pattern.body->text, QStringLiteral("New words\nand more"));
    EXPECT_EQ(c->name, QStringLiteral("New words"));
    EXPECT_EQ(lastStep(), QStringLiteral("Edit Text"));
    EXPECT_TRUE(c->selected);
    // The edited carving must be visible again once the dialog has closed.
    EXPECT_FALSE(c->hidden);
    EXPECT_FALSE(view.previewMode());

    // Text and name were changed in one step, so one undo brings both back on the same carving.
    board->undoHistory()->undo(nullptr, false);
    EXPECT_EQ(*c->pattern.body->text, QStringLiteral("Old words"));
    EXPECT_EQ(c->name, QStringLiteral("Old words"));
}

TEST_F(OneClick, TextAlongAFigureFollowsItsPathAndIsVCarvedAsOutlines)
{
    // Supplies the stock bits, among them the "90 Degree V" that the outline text is expected to
    // pick.
    StockBits stock;
    ASSERT_TRUE(stock.ok);
    Carving* c = makeOutline(board, {{100, 300}, {500, 300}}, false);
    ASSERT_TRUE(c->canDecorate());
    c->setSelected(true, true);
    // The carving was selected directly and not by a click, so the test sets the editor's selected
    // board and face itself.
    view.selBoard = board;
    view.selFaceIndex = 0;
    answerText(QStringLiteral("Along"), 300, 60, Pattern::Outline);
    view.editText();
    EXPECT_TRUE(shown.pathFollow);
    EXPECT_GT(shown.path, 1);
    EXPECT_TRUE(c->decorated);
    ASSERT_TRUE(c->pattern.body && c->pattern.body->text);
    EXPECT_EQ(*c->pattern.body->text, QStringLiteral("Along"));
    // Outline text is carved by the V bit's shape and takes no feather. Its depth of 8 units is
    // 1/16 inch.
    EXPECT_EQ(c->feather, 0);
    ASSERT_TRUE(c->currentCut && c->currentCut->bit);
    EXPECT_EQ(c->currentCut->bit->description.name, QStringLiteral("90 Degree V"));
    EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 8);
    EXPECT_EQ(view.textCarving, nullptr);

    // Back to raster: a quarter inch of feather when there was none.
    answerText(QStringLiteral("Along"), 300, 60, Pattern::Raster);
    view.editText();
    EXPECT_EQ(c->feather, 32);
}

// ---- Shape builder ----

TEST_F(OneClick, AShapeBuilderStrokeCommitsItsPicksAsOneStep)
{
    // The squares overlap from 200 to 300 on both axes, so the point (250, 250) used below is the
    // middle of the shared region.
    Carving* a = makeOutline(board, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}, true);
    Carving* b = makeOutline(board, {{200, 200}, {400, 200}, {400, 400}, {200, 400}}, true);
    a->setSelected(true, true);
    b->setSelected(true, true);
    view.selBoard = board;
    view.selFaceIndex = 0;
    view.sbEnsureSession();
    ASSERT_NE(view.sbSession, nullptr);
    EXPECT_EQ(view.sbBoard, board);

    // Nothing picked: no step, the session ends.
    const int before = steps();
    const QPoint p = view.pixelAt(250, 250);
    // No press is sent: the mode is passed to mouseRelease directly. The same event serves both
    // strokes, as what differs is the picked regions.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), Qt::LeftButton, Qt::NoButton, {});
    view.mouseRelease(&release, BoardEditor::ModeShapeBuilder);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(view.sbSession, nullptr);
    EXPECT_EQ(roots().size(), 2);

    // The overlap picked: merged as "Shape Builder Merge".
    view.sbEnsureSession();
    ASSERT_NE(view.sbSession, nullptr);
    const int region = view.sbSession->regionAt(250, 250);
    ASSERT_GE(region, 0);
    // Set by hand in place of the drag that would gather the regions under the pointer.
    view.sbPicked = {region};
    view.mouseRelease(&release, BoardEditor::ModeShapeBuilder);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Shape Builder Merge"));
    EXPECT_EQ(view.sbSession, nullptr);
    EXPECT_TRUE(view.sbPicked.isEmpty());
    // The two pointers are only compared with the root list, never followed, as the merge has
    // taken the figures out of it.
    EXPECT_FALSE(roots().contains(a));
    EXPECT_FALSE(roots().contains(b));
}

TEST_F(OneClick, AShapeBuilderSessionNeedsTwoSelectedClosedFigures)
{
    Carving* a = makeOutline(board, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}, true);
    // Selected like the other, but an open figure encloses no area, which leaves one usable figure
    // where a session needs two.
    Carving* open = makeOutline(board, {{200, 200}, {400, 200}, {400, 400}}, false);
    a->setSelected(true, true);
    open->setSelected(true, true);
    view.selBoard = board;
    view.selFaceIndex = 0;
    view.sbEnsureSession();
    EXPECT_EQ(view.sbSession, nullptr);
}

} // namespace

namespace {

// ---- Endings of drags ----

TEST_F(OneClick, AnEndDraggedNearTheMirrorAxisGivesTheUnionInPlaceOfItsMembers)
{
    // The face is 1536 wide: the left-right axis is x = 768.
    Carving* m = makeOutline(board, {{700, 100}, {760, 150}, {760, 300}}, false);
    // A mirrored copy tied to m, which gives the union its second half.
    auto* copy = new Carving(m, Carving::MirrorX, D<double>(0, 0), nullptr, -1);
    m->setSelected(true, false);
    // The end at (760, 300) lies 8 units from the axis, near enough to be drawn onto it at
    // release.
    view.dragVertex = outlinePoints(m).last();
    // There was no press to fill these in, so the board and face of the drag are given by hand.
    view.pressPixel.board = board;
    view.pressPixel.face = 0;
    const QPoint p = view.pixelAt(760, 300);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), Qt::LeftButton, Qt::NoButton, {});
    view.mouseRelease(&release, BoardEditor::ModeMoveVertex);
    Carving* derived = m->getDerivedUnion();
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(derived->selected);
    // The union takes over the selection from both its members; if one stayed selected, a later
    // command would act on the part as well as the whole.
    EXPECT_FALSE(m->selected);
    EXPECT_FALSE(copy->selected);
    // The end went onto the axis.
    EXPECT_NEAR(outlinePoints(m).last()->x(), 768, 1e-6);
}

TEST_F(OneClick, ASmartHandleDragLeavesTheFigureGoingWithMirroredHandles)
{
    Carving* c = makeOutline(board, {{100, 100}, {200, 100}, {300, 100}}, false);
    const QList<Vertex*> v = outlinePoints(c);
    v[0]->_setForm(Vertex::BezierForm, false);
    v[1]->_setForm(Vertex::BezierForm, false);
    c->calcBezier();
    // The vertex is at (200, 100), so this handle is 20 to the left and 40 farther along y.
    // Mirrored through the vertex, the next handle must land at 2 x 200 - 180 = 220 and 2 x 100 -
    // 140 = 60.
    v[1]->setPrevBezierControlPoint(180, 140, nullptr);
    view.dragVertex = v[1];
    const QPoint p = view.pixelAt(220, 60);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), Qt::LeftButton, Qt::NoButton, {});
    view.mouseRelease(&release, BoardEditor::ModeSmartHandle);
    // Ending the handle drag does not end the figure: it becomes the one in progress, ready for
    // its next point.
    EXPECT_EQ(view.newFigure, c);
    double x = 0, y = 0;
    ASSERT_TRUE(v[1]->getNextBezierControlPoint(x, y));
    EXPECT_NEAR(x, 220, 1e-6);
    EXPECT_NEAR(y, 60, 1e-6);
    // Both pointers are cleared by hand so that the view is not torn down in the middle of drawing
    // a figure.
    view.newFigure = nullptr;
    view.dragVertex = nullptr;
}

} // namespace

} // namespace oneclicktest
