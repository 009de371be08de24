// The dragster board: its size and name, the nose tab, the regions around
// the body, the cartridge channels and the drills by the board's numbers;
// axle holes found in the shipped sample and in bodies with none, one or
// three; a cancel, a library without the 1/8-inch bit, rebuilding on every
// Next, and the hand-over to the compile command at Finish.
#include "SlicerTestSupport.h"

#include "LogCapture.h"
#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "mesh/MeshDocumentHost.h"
#include "patterns/Pattern.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlSliceItem.h"
#include "widgets/Cursors.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Hands the board to a recorder instead of the compile command, noting
// which display-only carvings were hidden meanwhile.
class CompileRecorder : public MeshDocumentHost {
public:
    // Registers this object as the one host, and the destructor puts null back. It therefore has
    // to exist before the Finish that should reach it, and only one recorder can be alive at a
    // time.
    CompileRecorder() { setInstance(this); }
    ~CompileRecorder() override { setInstance(nullptr); }
    int warning(int, const QString&, const QStringList&) override { return 0; }
    void warn(const QString&, const QString&) override {}
    void openBoard(Board* board) override { delete board; }
    // Keeps the pointer without taking the board over, unlike openBoard, which deletes what it is
    // given. The hidden flags are copied here because they hold only while the call runs; hiddenOf
    // must be set before a compile, since it is read without a null check.
    void compileBoard(Board* board) override
    {
        compiled << board;
        for (Carving* c : *hiddenOf)
            hiddenDuring << c->hidden;
    }
    QList<Board*> compiled;
    QList<bool> hiddenDuring;
    // Borrowed from the wizard under test. It is a pointer to the list, so the recorder sees the
    // list as it stands at compile time.
    const QList<Carving*>* hiddenOf = nullptr;
};

// A plate `length` x `width` x `thickness` inches lying in x and y, with
// square holes of 1/8 inch through it at the given centres: built from boxes
// over the rows of a 1/16-inch grid.
StlShape plate(double length, double width, double thickness, const QList<QPointF>& holes)
{
    constexpr double cell = 1.0 / 16;
    const int columns = int(std::lround(length / cell)), rows = int(std::lround(width / cell));
    const auto solid = [&](int c, int r) {
        // The centre of the cell is tested against half the hole's side. A hole at x = 1.5 drops
        // columns 23 and 24 (centres 1.46875 and 1.53125) and keeps 22 (1.40625), which makes the
        // opening exactly two cells or 1/8 inch wide.
        const double x = (c + 0.5) * cell, y = (r + 0.5) * cell;
        for (const QPointF& h : holes)
            if (std::abs(x - h.x()) < 1.0 / 16 && std::abs(y - h.y()) < 1.0 / 16)
                return false;
        return true;
    };
    QList<StlFile::Facet> all;
    // The inner loop has no step of its own: a hole cell advances by one and a solid run jumps to
    // its end, so each cell is visited once.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns;) {
            if (!solid(c, r)) {
                ++c;
                continue;
            }
            int end = c;
            while (end < columns && solid(end, r))
                ++end;
            // One box per run of solid cells keeps the facet count low. In a 10-inch plate a row
            // without holes is a single box of 160 cells, and a row through a hole at 1.5 becomes
            // the runs 0 to 23 and 25 to 160.
            all += boxMesh(c * cell, r * cell, 0, end * cell, (r + 1) * cell, thickness).facets;
            c = end;
        }
    return meshOf(all);
}

// Starts inside out, so the first point sets all four bounds. A carving without outline points
// leaves it that way, and the comparisons that follow then fail.
struct Extent {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

Extent extentOf(const Carving* c)
{
    Extent e;
    // Only outline points count; a vertex of another type could lie elsewhere and would stretch
    // the box.
    for (const Vertex* v : c->vertices())
        if (v->type == Vertex::OutlinePoint) {
            e.x0 = std::min(e.x0, v->x());
            e.x1 = std::max(e.x1, v->x());
            e.y0 = std::min(e.y0, v->y());
            e.y1 = std::max(e.y1, v->y());
        }
    return e;
}

class Dragster : public ::testing::Test {
public:
    void SetUp() override
    {
        initCursors();
        // Taken before the first assertion, because TearDown runs even when SetUp fails and needs
        // a folder to return to.
        saved = QDir::currentPath();
        ASSERT_TRUE(QFile::copy(QStringLiteral(HB_STOCK_BITS), work.filePath(QStringLiteral("hbbits.xml"))));
        QDir::setCurrent(work.path());
        // Reloads the bit library after the change of folder, so that it comes from the copy of
        // hbbits.xml in the temporary directory. A test can then alter that copy without touching
        // the stock file.
        BitManager::getInstance()->revert();
    }
    void TearDown() override
    {
        // The wizard goes first, while the bits its cuts refer to are still loaded. The folder is
        // left before the member destructor removes the temporary directory, which some platforms
        // refuse for a current directory.
        w.reset();
        QDir::setCurrent(saved);
        BitManager::getInstance()->revert();
    }
    // The wizard on the body, moved on to the Confirm page (the board built).
    void build(const QString& path)
    {
        w = std::make_unique<StlImportWizard>(StlImportWizard::Dragster);
        w->fileName = path;
        w->fileChosen();
        // Fatal assertions need a function returning void, so build hands its results over through
        // w instead of returning the wizard.
        ASSERT_NE(w->currentSlice, nullptr);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        if (w->currentId() == StlImportWizard::ImportPage)
            w->next();
        ASSERT_EQ(w->currentId(), StlImportWizard::ConfirmPage);
        ASSERT_NE(w->board, nullptr);
    }
    // The file's base name matters: the board takes its name from it, which is why the default
    // gives a board called "body".
    void build(const StlShape& body, const QString& name = QStringLiteral("body"))
    {
        build(writeModel(name + QStringLiteral(".stl"), body));
    }
    // An empty filter accepts every carving. The pointers belong to the board, so a list is stale
    // as soon as the board is rebuilt.
    QList<Carving*> carvings(int face, const std::function<bool(const Carving*)>& which = {})
    {
        QList<Carving*> out;
        CarvingNodeIterator it(w->board->rootList(face), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            if (auto* c = dynamic_cast<Carving*>(n); c && (!which || which(c)))
                out << c;
        return out;
    }
    // The drills of a face from left to right.
    QList<QPoint> drills(int face)
    {
        QList<QPoint> out;
        for (Carving* c : carvings(face, [](const Carving* c) { return c->carvingType() == Carving::Drill; }))
            if (Vertex* v = c->first(Vertex::OutlinePoint))
                out << QPoint(int(v->x()), int(v->y()));
        // The nose is at low x, so after sorting index 0 is the front axle and the last entry the
        // rear one, whatever the order in the carving tree.
        std::sort(out.begin(), out.end(), [](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
        return out;
    }
    // The match is on the whole name, so "Front region" does not find "Front region 2". Null means
    // that no such pattern is on the face.
    Carving* patternNamed(int face, const QString& name)
    {
        const QList<Carving*> found =
            carvings(face, [&name](const Carving* c) { return c->pattern.name == name; });
        return found.isEmpty() ? nullptr : found[0];
    }

    QTemporaryDir work;
    QString saved;
    std::unique_ptr<StlImportWizard> w;
};

} // namespace

TEST_F(Dragster, TheBoardByItsNumbers)
{
    // Has to be in place before build, because a body without holes raises a message box during
    // the build and something must answer it.
    BoxAnswerer boxes;
    // 1200 cells long at 128 per inch.
    build(boxMesh(0, 0, 0, 9.375, 2, 1.2));
    Board* b = w->board;
    // 12 inches by 2.75 inches at 128 units per inch.
    EXPECT_EQ(b->faceWidthUnits(0), 1536);
    EXPECT_EQ(b->faceHeightUnits(0), 352);
    EXPECT_EQ(b->name(), "body");
    ASSERT_NE(w->topRelief, nullptr);
    EXPECT_EQ(w->topRelief->width(), 1200);

    const auto tabs = [&](int face) {
        // The merge type is what tells the nose tab from the other carvings here.
        return carvings(face, [](const Carving* c) { return c->mergeType == 10; });
    };
    ASSERT_EQ(tabs(0).size(), 1);
    const Extent t0 = extentOf(tabs(0)[0]);
    // The relief lies against the rear edge, so 1536 - 1200 = 336 units stay free before it and
    // the tab fills them. From 64 it runs 288 down to the board's lower edge at 352.
    EXPECT_EQ(QRectF(t0.x0, t0.y0, t0.x1 - t0.x0, t0.y1 - t0.y0), QRectF(0, 64, 336, 288));
    ASSERT_EQ(tabs(3).size(), 1);
    const Extent t3 = extentOf(tabs(3)[0]);
    // The back face is turned top to bottom: the front's span 64 to 352 becomes 352 - 352 = 0 to
    // 352 - 64 = 288. The tab is also 32 longer here, 368 against 336.
    EXPECT_EQ(QRectF(t3.x0, t3.y0, t3.x1 - t3.x0, t3.y1 - t3.y0), QRectF(0, 0, 368, 288));
    EXPECT_TRUE(tabs(0)[0]->region);
    EXPECT_FALSE(tabs(0)[0]->selectable);

    // g0 = (336 + 336 + 32) x 256 / 1536 + 96 = 213.
    Carving* front2 = patternNamed(0, QStringLiteral("Front region 2"));
    ASSERT_NE(front2, nullptr);
    const Extent f2 = extentOf(front2);
    // 704 x 256 / 1536 is 117.33; with 96 added and the fraction dropped it gives 213, so the
    // region begins at row 139 and reaches the lower edge.
    EXPECT_EQ(f2.y0, 352 - 213);
    EXPECT_EQ(f2.y1, 352);
    EXPECT_EQ(f2.x1 - f2.x0, 1536);
    EXPECT_NE(patternNamed(0, QStringLiteral("Front region")), nullptr);
    EXPECT_NE(patternNamed(3, QStringLiteral("Back region")), nullptr);
    EXPECT_NE(patternNamed(3, QStringLiteral("Back region 2")), nullptr);

    // The cartridge channels, 280 x 120 cells at the rear of both faces.
    for (const auto& [face, y0] : {std::pair{0, 120}, {3, 112}}) {
        // The channels are found by the size of their pattern, which does not depend on a name.
        const QList<Carving*> channel = carvings(face, [](const Carving* c) {
            return c->carvingType() == Carving::PatternCarving && c->pattern.width() == 280 &&
                   c->pattern.height() == 120;
        });
        ASSERT_EQ(channel.size(), 1) << face;
        const Extent e = extentOf(channel[0]);
        // 1256 + 280 = 1536, so the channel ends flush with the rear edge. The front's rows 120 to
        // 240 turned over are 352 - 240 = 112 to 232, hence the second start.
        EXPECT_EQ(QRectF(e.x0, e.y0, e.x1 - e.x0, e.y1 - e.y0), QRectF(1256, y0, 280, 120)) << face;
        // Depths are in the same 128 units per inch: 0.825 x 128 = 105.6. The drills below use
        // 0.925 x 128 = 118.4 and a diameter of 128 / 8 = 16.
        EXPECT_NEAR(channel[0]->currentCut->depth, 105.6, 1e-9);
    }
    for (Carving* d : carvings(0, [](const Carving* c) { return c->carvingType() == Carving::Drill; })) {
        EXPECT_NEAR(d->currentCut->depth, 118.4, 1e-9);
        EXPECT_NEAR(d->currentCut->diameter, 16, 1e-9);
        EXPECT_NE(d->currentCut->bit, nullptr);
        // In contrast to the tab, a drill can be picked by the user, which the advice to adjust
        // the positions manually depends on.
        EXPECT_TRUE(d->selectable);
    }
    EXPECT_EQ(w->displayOnly.size(), 2);
    // No holes: the default places and the three-line warning.
    EXPECT_EQ(drills(0), QList<QPoint>({QPoint(1536 - 960, 304), QPoint(1536 - 360, 272)}));
    EXPECT_EQ(boxes.seen, QStringList({"Problem finding axle holes|No Axle holes were found during import\nDrills "
                                       "have been added at default locations\nYou will need to adjust their "
                                       "positions manually"}));
}

TEST_F(Dragster, ALongReliefStillGetsItsNoseTabAndAFullSizeOneStaysInBounds)
{
    BoxAnswerer boxes;
    build(boxMesh(0, 0, 0, 11.5, 2, 1.2)); // 1472 cells
    const QList<Carving*> tab = carvings(0, [](const Carving* c) { return c->mergeType == 10; });
    ASSERT_EQ(tab.size(), 1);
    // The gap is only 1536 - 1472 = 64 units, yet the tab reaches 112, so it runs 48 units under
    // the relief instead of shrinking with the gap.
    EXPECT_EQ(extentOf(tab[0]).x1, 112);
    // A relief of the whole board: the masks stay inside their grids.
    *w->currentSlice->data->shape = boxMesh(-6, -1.375, -0.8, 6, 1.375, 0.8);
    // Called directly, because the shape was swapped inside the current slice and no page change
    // is wanted. The new body of 12 by 2.75 inches covers all 1536 x 352 cells and leaves no
    // margin on any side.
    ASSERT_TRUE(w->setupBoard());
    EXPECT_EQ(w->topRelief->width(), 1536);
    EXPECT_EQ(w->topRelief->height(), 352);
    EXPECT_NE(patternNamed(3, QStringLiteral("Back region")), nullptr);
}

TEST_F(Dragster, TheShippedSampleGetsTwoDrillsPerFace)
{
    // Must be registered before accept(), which hands the board to the current host.
    CompileRecorder compile;
    BoxAnswerer boxes;
    build(QStringLiteral(HB_SAMPLES_DIR "/co2_racer.stl"));
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join('\n').toStdString();
    const int w0 = w->topRelief->width(), h0 = w->topRelief->height();
    // 11 inches at 128 cells per inch, which leaves 128 units in front of the relief.
    EXPECT_EQ(w0, 1408);
    // On the sample's grid of 1/32 inch the holes' centres lie 1.5 and 9
    // inches from the nose and 0.3125 above the bottom of a body 2.40625
    // high; relief rows count from its top.
    const QList<QPoint> top = drills(0);
    ASSERT_EQ(top.size(), 2);
    // The relief rests on the lower edge, so its own rows start at 352 - h0. A relief 308 rows
    // high gives 44 + 268 = 312 for the axle line.
    const double y = 352 - h0 + (2.40625 - 0.3125) * 128;
    for (int i = 0; i < 2; ++i) {
        // Works out to 128 + 192 = 320 for the front axle and 128 + 1152 = 1280 for the rear one,
        // within a cell and a half for the grid of the search.
        EXPECT_NEAR(top[i].x(), 1536 - w0 + (i == 0 ? 1.5 : 9.0) * 128, 1.5) << i;
        EXPECT_NEAR(top[i].y(), y, 1.5) << i;
    }
    // Set only after build, which fills the list.
    compile.hiddenOf = &w->displayOnly;
    w->accept();
    EXPECT_EQ(compile.compiled, QList<Board*>({w->board}));
    // Both display-only carvings must be out of the way while the compile reads the board; the
    // loop after this checks that the hiding was temporary.
    EXPECT_EQ(compile.hiddenDuring, QList<bool>({true, true}));
    for (Carving* c : w->displayOnly)
        EXPECT_FALSE(c->hidden) << "shown again after the compile";
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const QList<QPoint> bottom = drills(3);
    ASSERT_EQ(bottom.size(), 2);
    // The back's drills sit at the same x with the row counted from the other edge. 351 is the
    // last row index, so row 312 on top is row 39 below.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(bottom[i], QPoint(top[i].x(), 351 - top[i].y()));
}

TEST_F(Dragster, OneHoleOrThreeHoles)
{
    struct Row {
        const char* label;
        QList<QPointF> holes;
        int drills;
        // Null means that the import must stay silent.
        const char* warning;
        // Set where the rear drill has no hole of its own and goes to its default place.
        bool rearDefault;
    };
    const Row rows[] = {
        {"one hole near the nose", {{1.5, 0.5}}, 2, "Only one axle hole was found during import", true},
        {"three holes", {{1.5, 0.5}, {4.5, 0.5}, {8.5, 0.5}}, 3, "More than two axle holes were found during import",
         false},
        {"two holes", {{1.5, 0.5}, {8.5, 0.5}}, 2, nullptr, false},
    };
    for (const Row& row : rows) {
        // New for each row, so that the messages seen belong to this body alone.
        BoxAnswerer boxes;
        build(plate(10, 2, 1.2, row.holes));
        const QList<QPoint> d = drills(0);
        ASSERT_EQ(d.size(), row.drills) << row.label;
        const int w0 = w->topRelief->width(), h0 = w->topRelief->height();
        // Runs over the holes, not the drills, so a drill added by default is left to the check
        // below.
        for (int i = 0; i < row.holes.size(); ++i) {
            EXPECT_NEAR(d[i].x(), 1536 - w0 + row.holes[i].x() * 128, 1.5) << row.label;
            // Model y grows upwards and relief rows downwards: a hole at 0.5 in a 2-inch body is
            // 1.5 inches or 192 rows from the top.
            EXPECT_NEAR(d[i].y(), 352 - h0 + (2 - row.holes[i].y()) * 128, 1.5) << row.label;
        }
        if (row.rearDefault) {
            // The default rear place lies 0.3 of the relief's length before the rear edge. For
            // 1280 cells that is 1536 - 384 = 1152.
            EXPECT_EQ(d.last(), QPoint(int(1536 - 0.3 * w0), 272)) << row.label;
        }
        if (row.warning) {
            ASSERT_EQ(boxes.seen.size(), 1) << row.label;
            EXPECT_TRUE(boxes.seen[0].startsWith(QStringLiteral("Problem finding axle holes|") + row.warning));
        } else {
            EXPECT_TRUE(boxes.seen.isEmpty()) << row.label;
        }
    }
}

TEST_F(Dragster, EveryNextBuildsANewBoardAndFreesTheOldOne)
{
    BoxAnswerer boxes;
    build(boxMesh(0, 0, 0, 9, 2, 1.2));
    // A QPointer turns null when its object is destroyed. Comparing plain addresses would prove
    // nothing, since a new board may be given the old one's memory.
    QPointer<Board> first = w->board;
    w->back();
    w->next();
    ASSERT_EQ(w->currentId(), StlImportWizard::ConfirmPage);
    EXPECT_TRUE(first.isNull()) << "the old board went with the view's new one";
    EXPECT_NE(w->board, nullptr);
    QPointer<Board> second = w->board;
    w->back();
    w->next();
    EXPECT_TRUE(second.isNull());
    // After three builds the list would hold six entries, four of them to freed carvings, if a
    // rebuild did not start it afresh.
    EXPECT_EQ(w->displayOnly.size(), 2);
}

TEST_F(Dragster, ACancelPlacesNothingAndOffersNoFinish)
{
    BoxAnswerer boxes;
    // Built by hand instead of through build(), because the canceller has to appear between
    // showing the wizard and moving on.
    auto wizard = std::make_unique<StlImportWizard>(StlImportWizard::Dragster);
    wizard->fileName = writeModel(QStringLiteral("body.stl"), boxMesh(0, 0, 0, 9, 2, 1.2));
    wizard->fileChosen();
    wizard->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    {
        ProgressCanceller cancel;
        if (wizard->currentId() == StlImportWizard::ImportPage)
            wizard->next();
        // value(0) gives an empty string when no progress dialog came up, so that case fails
        // cleanly instead of reading past the list.
        EXPECT_EQ(cancel.labels.value(0), "Creating Patterns");
    }
    // The board itself outlives the cancel; what must be missing is every carving on both faces,
    // so that no half-made car can be finished.
    ASSERT_NE(wizard->board, nullptr);
    EXPECT_TRUE(wizard->board->rootList(0).isEmpty());
    EXPECT_TRUE(wizard->board->rootList(3).isEmpty());
    EXPECT_FALSE(wizard->button(QWizard::FinishButton)->isVisible());
}

TEST_F(Dragster, WithoutTheEighthInchBitTheBoardIsBuiltWithoutBits)
{
    QFile::remove(work.filePath(QStringLiteral("hbbits.xml")));
    QFile empty(work.filePath(QStringLiteral("hbbits.xml")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("<bits></bits>\n");
    // Closing writes the buffered text out, which has to happen before revert() reads the file
    // again.
    empty.close();
    BitManager::getInstance()->revert();
    BoxAnswerer boxes;
    LogCapture log;
    build(boxMesh(0, 0, 0, 9, 2, 1.2));
    EXPECT_EQ(w->carBit, nullptr);
    // False reports the missing bit, not a missing drill: the log names the position, and the
    // drills of the build are on the face even so.
    EXPECT_FALSE(w->addDrill(0, 100, 100));
    EXPECT_TRUE(log.contains(QStringLiteral("dragster: no 1/8 in bit for the drill at (100, 100)")));
    EXPECT_FALSE(drills(0).isEmpty()) << "the drills are placed all the same";
}
