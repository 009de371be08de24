// Cutting in the slicing wizard: the tree each press of Slice leaves, the
// history of cuts and merges, islands and the return of strays, drops,
// renames, revert, and the list of meshes handed to the writers.
#include "SlicerTestSupport.h"

#include "LogCapture.h"
#include "board/Board.h"
#include "mesh/MeshDocumentHost.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/CutAngle.h"
#include "slicer/MeshIslands.h"
#include "slicer/SliceController.h"
#include "slicer/StlCheckListItem.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlSliceItem.h"
#include "slicer/StlUndoStack.h"
#include "widgets/Cursors.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Strings the facet lists together in the order given and computes no union, so walls where two
// boxes touch stay in the mesh. Two boxes of 12 facets give 24. The order matters to the island
// tests, which expect the pieces back in the order they were listed.
StlShape boxesOf(std::initializer_list<StlShape> parts)
{
    QList<StlFile::Facet> all;
    for (const StlShape& p : parts)
        all += p.facets;
    return meshOf(all);
}

// Two towers standing on one base, all joined through shared edges: a cut
// through the towers leaves two islands above and one below.
StlShape towers()
{
    // The base spans x 0..3 and z 0..1, the towers x 0..1 and x 2..3 from z 1 up to 3. The left
    // tower shares the base's upper edge at x 0, the right one that at x 3, so the uncut mesh is
    // one island.
    return boxesOf({boxMesh(0, 0, 0, 3, 1, 1), boxMesh(0, 0, 1, 1, 1, 3), boxMesh(2, 0, 1, 3, 1, 3)});
}

// The members are public because the step lambdas in the table below take a Cutting& from inside a
// derived test class, where protected members could not be reached through the base.
class Cutting : public ::testing::Test {
public:
    void SetUp() override { initCursors(); }

    // Replaces the wizard. The new one is built first, then the assignment destroys the old one
    // with its tree and history, so item pointers taken before a second load must not be used
    // after it. It returns void because ASSERT_NE needs that.
    void load(const StlShape& mesh)
    {
        w = slicingWizard(mesh, QStringLiteral("box.stl"));
        ASSERT_NE(w, nullptr);
    }

    // One press of Slice (or Bisect) with the plane `depth` below the top of
    // the current piece's range.
    void cut(double depth, bool bisect = false)
    {
        // The upper limit is read anew at each press, so depths count from the top of what is
        // left. On the 3 high box a depth of 1 puts the plane at 2; a following 0.5 starts from
        // the body 0..2 and puts it at 1.5.
        w->planeController->setSection(bisect);
        w->adjustView->setPlaneHeight(w->planeController->upperLimit - depth);
        w->takeSlice();
    }

    // Looked up afresh at each call instead of being kept, so it also holds after steps that
    // rebuild the tree. An empty tree gives null.
    StlSliceItem* root() { return dynamic_cast<StlSliceItem*>(w->ui.stlDragListView->topLevelItem(0)); }
    StlSliceItem* child(int i) { return dynamic_cast<StlSliceItem*>(root()->child(i)); }
    StlSliceItem* named(const QString& name)
    {
        // Walks parents before their children and returns the first item with that text, or null
        // when there is none. Tests use the null to tell that a piece has gone.
        for (QTreeWidgetItemIterator it(w->ui.stlDragListView); *it; ++it)
            if ((*it)->text(0) == name)
                return dynamic_cast<StlSliceItem*>(*it);
        return nullptr;
    }

    // The tree as text: name:kind[z low..high](children), current piece marked by *.
    QString tree(QTreeWidgetItem* item = nullptr)
    {
        // A call without an item starts at the root; the recursion below passes the children in.
        if (!item)
            item = root();
        auto* slice = dynamic_cast<StlSliceItem*>(item);
        // The piece's type is the index into this table, so the strings must stand in the order of
        // the enumeration's values. A type added there needs its word here.
        static const char* const kinds[] = {"Section", "Working", "Slice", "Divided"};
        QString out = item->text(0) + QLatin1Char(':') + QLatin1String(kinds[slice->data->type]);
        // A piece with no mesh, or a mesh without facets, prints no range. That is why a divided
        // root reads "box:Divided(" with nothing between the kind and the bracket.
        const StlShape* m = slice->data->shape;
        if (m && !m->facets.isEmpty())
            out += QStringLiteral("[%1..%2]").arg(m->minZ, 0, 'g', 6).arg(m->maxZ, 0, 'g', 6);
        // The star follows the range and comes before the children, so a current root reads
        // "Divided*(" and a current leaf "[0..2]*".
        if (slice == w->currentSlice)
            out += QLatin1Char('*');
        // Children are printed in tree order, so comparing the text also checks where a new piece
        // was inserted, not just that it exists.
        if (item->childCount()) {
            QStringList kids;
            for (int i = 0; i < item->childCount(); ++i)
                kids << tree(item->child(i));
            out += QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        return out;
    }

    std::unique_ptr<StlImportWizard> w;
};

} // namespace

TEST_F(Cutting, EachPressLeavesTheTreeThePlaneShows)
{
    // The steps get the fixture as an argument because the table is built before a wizard is
    // loaded. The label is what a failure prints to name the row.
    struct Row {
        const char* label;
        std::function<void(Cutting&)> steps;
        const char* expected;
    };
    const Row rows[] = {
        {"a fresh root sliced", [](Cutting& t) { t.cut(1); },
         "box:Divided(Working:Working[0..2]*,Slice1:Slice[2..3])"},
        {"a second slice comes after the first and shrinks the body",
         [](Cutting& t) {
             // The first plane lies at 2 and leaves a body 0..2. The second lies at 1.5, so Slice2
             // is 1.5..2 and the same Working entry shrinks to 0..1.5.
             t.cut(1);
             t.cut(0.5);
         },
         "box:Divided(Working:Working[0..1.5]*,Slice1:Slice[2..3],Slice2:Slice[1.5..2])"},
        {"a body left 0.001 high is removed and the slice becomes current",
         [](Cutting& t) {
             // The plane lands at 2 - 1.9995 = 0.0005, leaving a body thinner than 0.001. The body
             // goes, but its sliver is not added to the slice, which still starts at 0.0005.
             t.cut(1);
             t.cut(2 - 0.0005);
         },
         "box:Divided(Slice1:Slice[2..3],Slice2:Slice[0.0005..2]*)"},
        {"the last slice may take the whole body",
         [](Cutting& t) {
             // A depth of 5 from the top at 2 puts the plane at -3, below the body. An ordinary
             // slice then takes all of 0..2, whereas a bisection there needs something on both
             // sides.
             t.cut(1);
             t.cut(5);
         },
         "box:Divided(Slice1:Slice[2..3],Slice2:Slice[0..2]*)"},
        {"bisecting a working body puts two sections under its parent",
         [](Cutting& t) {
             // The plane lies at 1 in the body 0..2. The two sections take the place of Working as
             // siblings of Slice1, not as children of the body, and the upper one becomes current.
             t.cut(1);
             t.cut(1, true);
         },
         "box:Divided(Slice1:Slice[2..3],Section1:Section[1..2]*,Section2:Section[0..1])"},
        {"bisecting the root divides it", [](Cutting& t) { t.cut(1, true); },
         "box:Divided(Section1:Section[2..3]*,Section2:Section[0..2])"},
        {"a plane at the top of a piece changes nothing", [](Cutting& t) { t.cut(0.0005); },
         "box:Section[0..3]*"},
        {"a plane outside a piece changes nothing", [](Cutting& t) { t.cut(4, true); }, "box:Section[0..3]*"},
        {"the top of a working body gives no empty slice",
         [](Cutting& t) {
             // The plane falls exactly on the body's top at 2, so nothing lies above it.
             t.cut(1);
             t.cut(0);
         },
         "box:Divided(Working:Working[0..2]*,Slice1:Slice[2..3])"},
        {"nor does a bisection with nothing below",
         [](Cutting& t) {
             // Three below the top at 2 is -1, so the lower half would be empty and the body stays
             // whole.
             t.cut(1);
             t.cut(3, true);
         },
         "box:Divided(Working:Working[0..2]*,Slice1:Slice[2..3])"},
    };
    for (const Row& row : rows) {
        // Each row gets its own wizard and box, so neither pieces nor the slice counter carry over
        // from the row before.
        load(boxMesh(0, 0, 0, 2, 2, 3));
        row.steps(*this);
        EXPECT_EQ(tree(), row.expected) << row.label;
        // The flag is set even by presses that left the tree alone, such as the plane at the top.
        // It therefore says that Slice was pressed, not that there are pieces.
        EXPECT_TRUE(w->sliced) << row.label << ": every press counts as slicing";
    }
}

TEST_F(Cutting, CutFacesCarryTheCapMarkAndNothingEmptyIsRecorded)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    // The plane is at 2, so the bottom of Slice1 and the top of Working are both new faces at that
    // height.
    cut(1);
    for (const char* name : {"Working", "Slice1"}) {
        int caps = 0;
        // Both halves must be closed by marked facets, and a marked facet may not lie anywhere but
        // on the plane: all three of its corners are checked against z 2.
        for (const StlFile::Facet& f : named(name)->data->shape->facets)
            if (f.attribute == CapAttribute) {
                ++caps;
                for (const P3& v : f.vertex)
                    EXPECT_NEAR(v.z, 2, 1e-12) << name;
            }
        // The cut through a box is a rectangle, which takes at least two triangles. A lower bound
        // leaves the triangulation free to use more.
        EXPECT_GE(caps, 2) << name;
    }
    const int steps = w->sliceHistory->count();
    cut(0);
    EXPECT_EQ(w->sliceHistory->count(), steps) << "no slice, no history";
}

TEST_F(Cutting, ATiltedSliceStaysTurnedAndTheBodyReturnsToThePiecesFrame)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    // The angle is written straight into the piece's data, then updateTilt and finishTimer are
    // called in that order, so the turn is in effect before the cut reads the piece.
    w->currentSlice->data->tilt = 30;
    w->updateTilt();
    w->finishTimer();
    cut(0.5);
    StlSliceItem* slice = named(QStringLiteral("Slice1"));
    StlSliceItem* body = named(QStringLiteral("Working"));
    ASSERT_TRUE(slice && body) << tree().toStdString();
    // The slice lies with its cut face down, flat in the turned frame.
    const double t = 30 * std::numbers::pi / 180;
    // For 30 degrees a22 is about 0.866 and a23 is 0.5 in size. The sign of a23 depends on the
    // sense of the turn, which is left open here by taking the absolute value.
    const TransformMatrix& m = slice->data->shape->matrix;
    EXPECT_NEAR(m.a22, std::cos(t), 1e-9);
    EXPECT_NEAR(std::abs(m.a23), std::sin(t), 1e-9);
    // Starts above any real height, so a slice without marked facets keeps 1e300 and fails the
    // comparison with minZ instead of passing unnoticed.
    double capLevel = 1e300;
    for (const StlFile::Facet& f : slice->data->shape->facets)
        if (f.attribute == CapAttribute)
            capLevel = std::min(capLevel, f.vertex[0].z);
    EXPECT_NEAR(capLevel, slice->data->shape->minZ, 1e-9);
    // The body is back in the model's frame and keeps the piece's angles.
    const TransformMatrix& b = body->data->shape->matrix;
    // A turn in the y-z plane shows in a22 and a23; ones on the diagonal and zero beside them mean
    // that it has been undone.
    EXPECT_NEAR(b.a11, 1, 1e-9);
    EXPECT_NEAR(b.a22, 1, 1e-9);
    EXPECT_NEAR(b.a23, 0, 1e-9);
    EXPECT_NEAR(body->data->shape->minZ, 0, 1e-9);
    EXPECT_NEAR(body->data->shape->minX, 0, 1e-9);
    EXPECT_NEAR(body->data->shape->maxX, 2, 1e-9);
    // The body remembers 30 although its mesh is upright again. The slice holds the turn in its
    // matrix, so its own angle is 0; keeping 30 there as well would count the turn twice.
    EXPECT_DOUBLE_EQ(body->data->tilt, 30);
    EXPECT_DOUBLE_EQ(slice->data->tilt, 0);
}

TEST_F(Cutting, OneUndoPerCommandAndAMergeAfterABisectionIsItsOwnStep)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    cut(1);
    cut(0.5);
    // Two cuts, one undo: the tree is that after the first cut, with the range of Working back
    // from 0..1.5 to 0..2.
    w->undoSlice();
    EXPECT_EQ(tree(), "box:Divided*(Working:Working[0..2],Slice1:Slice[2..3])") << "undo makes the root current";
    w->undoSlice();
    EXPECT_EQ(tree(), "box:Section[0..3]*");
    w->redoSlice();
    EXPECT_EQ(tree(), "box:Divided*(Working:Working[0..2],Slice1:Slice[2..3])");

    // A new wizard, so the history starts empty and the undo steps counted below belong to this
    // bisection alone.
    load(towers());
    // Created after the load, so that the line looked for must come from the cut.
    LogCapture log;
    // The plane at 2 passes through both towers. Above it are two equal tops, at x 0..1 and x
    // 2..3; the first stays in Section1 and the other joins Section2.
    cut(1, true);
    // The two tower tops fall apart: the second returns to the lower half.
    EXPECT_TRUE(log.contains(QStringLiteral("merge-strays: kept largest of 2 islands, returned 1")));
    ASSERT_NE(named(QStringLiteral("Section1")), nullptr) << tree().toStdString();
    EXPECT_EQ(splitIntoPieces(*named(QStringLiteral("Section1"))->data->shape).size(), 1);
    // With the top at x 2..3 gone, Section1 ends at 1. Section2, cut off at 2, reaches 3 again
    // through the piece it got back.
    EXPECT_EQ(named(QStringLiteral("Section1"))->data->shape->maxX, 1);
    EXPECT_EQ(named(QStringLiteral("Section2"))->data->shape->maxZ, 3) << "the other top came along";
    w->undoSlice();
    // One press has put two steps on the history, the bisection and then the merge. Undo takes
    // them in reverse, so Section1 holds both tops again before the sections themselves disappear.
    EXPECT_EQ(splitIntoPieces(*named(QStringLiteral("Section1"))->data->shape).size(), 2)
        << "the first undo takes back the merge";
    w->undoSlice();
    EXPECT_EQ(tree(), "box:Section[0..3]*");
}

TEST_F(Cutting, RevertClearsTheHistoryAndKeepsTheCounters)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    cut(1);
    {
        // The answerer must exist before the call, because explicitRevert waits in the dialog and
        // only the timer can press the button. The braces end it before any later dialog could be
        // answered by it.
        ConfirmAnswerer answer(QStringLiteral("Revert"));
        w->explicitRevert();
        EXPECT_EQ(answer.titles, QStringList({"Confirm Revert Model"}));
    }
    EXPECT_EQ(w->sliceHistory->count(), 0);
    EXPECT_FALSE(w->sliced);
    EXPECT_EQ(tree(), "box:Section[0..3]*");
    cut(1);
    // The new slice is called Slice2 although the tree is otherwise as after a first cut: the
    // number used before the revert is not given out again.
    EXPECT_EQ(tree(), "box:Divided(Working:Working[0..2]*,Slice2:Slice[2..3])");
}

TEST_F(Cutting, ARevertAskedByAScaleChangeKeepsTheScaleAlreadyApplied)
{
    load(boxMesh(0, 0, 0, 1, 2, 3));
    w->ui.xScaleEdit->setText(QStringLiteral("2"));
    // No answerer is needed for this first change, since nothing has been sliced and the question
    // is not asked.
    w->on_xScaleEdit_editingFinished();
    cut(0.5);
    {
        ConfirmAnswerer answer(QStringLiteral("Revert"));
        w->ui.xScaleEdit->setText(QStringLiteral("3"));
        w->on_xScaleEdit_editingFinished();
    }
    // The new scale replaces the old one rather than multiplying it: the 1 x 2 x 3 box becomes 3 x
    // 6 x 9, not 6 x 12 x 18. Entering x alone scales the other two axes as well.
    const StlShape& m = *w->currentSlice->data->shape;
    EXPECT_NEAR(m.maxX - m.minX, 3, 1e-9);
    EXPECT_NEAR(m.maxY - m.minY, 6, 1e-9);
    EXPECT_NEAR(m.maxZ - m.minZ, 9, 1e-9);
    // The stored model is checked as well as the piece on show, since the two must agree on the
    // scale after the revert.
    EXPECT_NEAR(w->workingModel.maxZ - w->workingModel.minZ, 9, 1e-9);
}

TEST(Islands, FacetsJoinOnlyThroughSharedEdges)
{
    // Sizes holds the facet count of each expected island, in the order they are returned. An
    // empty mesh gives an empty list, not one empty island.
    struct Row {
        const char* label;
        StlShape mesh;
        QList<int> sizes;
    };
    const Row rows[] = {
        {"no facets", StlShape(), {}},
        {"two facets sharing only a corner",
         meshOf({triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), triangle({0, 0, 0}, {-1, 0, 0}, {0, -1, 0})}),
         {1, 1}},
        {"two cubes sharing an edge", boxesOf({boxMesh(0, 0, 0, 1, 1, 1), boxMesh(1, 1, 0, 2, 2, 1)}), {24}},
        {"three facets on one edge",
         meshOf({triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), triangle({1, 0, 0}, {0, 0, 0}, {0, -1, 0}),
                 triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1})}),
         {3}},
        {"two boxes apart", boxesOf({boxMesh(0, 0, 0, 1, 1, 1), boxMesh(3, 0, 0, 4, 1, 2)}), {12, 12}},
        // Corners a ten-millionth of the size apart are one corner.
        {"welded corners",
         meshOf({triangle({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), triangle({10, 1e-7, 0}, {0, 0, 0}, {0, -10, 0})}),
         {2}},
    };
    for (const Row& row : rows) {
        StlShape mesh = row.mesh;
        mesh.name = QStringLiteral("piece");
        TransformMatrix turn;
        // Only the matrix is set; the facets are not turned. It serves as a mark to see that each
        // island inherits the matrix, and a12 is used because it is not zero after a quarter turn
        // about z.
        turn.factory(TransformMatrix::RotZPos90);
        mesh.matrix = turn;
        const QList<StlShape> islands = splitIntoPieces(mesh);
        QList<int> sizes;
        for (const StlShape& island : islands) {
            sizes << int(island.facets.size());
            EXPECT_EQ(island.name, "piece") << row.label;
            EXPECT_DOUBLE_EQ(island.matrix.a12, turn.a12) << row.label;
        }
        EXPECT_EQ(sizes, row.sizes) << row.label;
    }
    // Each island keeps its facets in order, with its own extents.
    const QList<StlShape> apart = splitIntoPieces(boxesOf({boxMesh(0, 0, 0, 1, 1, 1), boxMesh(3, 0, 0, 4, 1, 2)}));
    // Stops here on a wrong count, as the next lines index the second island.
    ASSERT_EQ(apart.size(), 2);
    EXPECT_EQ(apart[1].minX, 3);
    EXPECT_EQ(apart[1].maxZ, 2);
}

TEST_F(Cutting, ReturnStraysSaysWhyItCannot)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    {
        BoxAnswerer boxes;
        // With no item selected there is no piece to examine, so the method must ask for a
        // selection before it touches one.
        w->ui.stlDragListView->setCurrentItem(nullptr);
        w->returnStrays();
        EXPECT_EQ(boxes.seen, QStringList({"Return Strays|Select the slice that has the extra pieces first."}));
    }
    {
        BoxAnswerer boxes;
        w->ui.stlDragListView->setCurrentItem(root());
        w->returnStrays();
        EXPECT_EQ(boxes.seen,
                  QStringList({"Return Strays|This piece is a single connected piece -- nothing to return."}));
    }
    // Only slices: nowhere to return to.
    StlShape two = boxesOf({boxMesh(0, 0, 0, 1, 1, 1), boxMesh(3, 0, 0, 4, 1, 1)});
    StlShape one = boxMesh(0, 0, 2, 1, 1, 3);
    // The tree is put together by hand: two slices under the root, which then gives up its mesh
    // and becomes Divided. The first slice does have a stray, so the search gets as far as looking
    // for a target.
    StlSliceItem* strays = w->createSliceItem(root(), &two, StlSliceData::Slice, false);
    w->createSliceItem(root(), &one, StlSliceData::Slice, false);
    w->modifySliceItem(root(), nullptr, StlSliceData::Divided, true);
    {
        BoxAnswerer boxes;
        w->ui.stlDragListView->setCurrentItem(strays);
        w->returnStrays();
        EXPECT_EQ(boxes.seen, QStringList({"Return Strays|Couldn't find another piece to return the strays to."}));
    }
}

TEST_F(Cutting, StraysLandOnTheTargetWhereTheyWereInTheModel)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    // A piece turned a quarter about x holding two islands, and a working
    // body in the model's own frame.
    StlShape pieces = boxesOf({boxMesh(0, 0, 0, 2, 1, 1), boxMesh(5, 0, 0, 6, 1, 1)});
    TransformMatrix turn;
    turn.factory(TransformMatrix::RotXPos90);
    // The turn is about x, so the islands keep their x ranges 0..2 and 5..6 while y and z change.
    // The merge has to take the piece's turn out before adding the stray to the upright body.
    pieces.transform(turn);
    StlShape body = boxMesh(-3, 0, 0, -2, 1, 1);
    StlSliceItem* strays = w->createSliceItem(root(), &pieces, StlSliceData::Slice, false);
    StlSliceItem* target = w->createSliceItem(root(), &body, StlSliceData::Working, false);
    w->modifySliceItem(root(), nullptr, StlSliceData::Divided, true);
    const int steps = w->sliceHistory->count();
    w->ui.stlDragListView->setCurrentItem(strays);
    w->returnStrays();
    const StlShape& merged = *target->data->shape;
    // The body's 12 facets plus the stray's 12. The body lies at x -3..-2 and the stray at 5..6,
    // so the merged extents show both ends.
    EXPECT_EQ(merged.facets.size(), 24);
    EXPECT_NEAR(merged.minX, -3, 1e-9);
    EXPECT_NEAR(merged.maxX, 6, 1e-9) << "the stray is back at x 5..6";
    EXPECT_NEAR(merged.maxZ, 1, 1e-9);
    EXPECT_EQ(merged.name, "Working");
    EXPECT_EQ(strays->data->shape->facets.size(), 12) << "the first of equal islands stays";
    EXPECT_EQ(w->currentSlice, strays);
    w->undoSlice();
    // The position is back at the count taken before the merge, so moving the stray and shrinking
    // its old piece were recorded together.
    EXPECT_EQ(w->sliceHistory->position(), steps) << "one step";
}

TEST_F(Cutting, DropsMergeIntoTheTargetInOneStep)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    cut(1);
    StlSliceItem* body = named(QStringLiteral("Working"));
    StlSliceItem* slice = named(QStringLiteral("Slice1"));
    const QString before = tree();
    // The first argument receives, the second is merged into it and removed. Each refusal returns
    // false and must leave the tree text as it was.
    EXPECT_FALSE(w->acceptDrop(body, body)) << "onto itself";
    EXPECT_FALSE(w->acceptDrop(body, root())) << "the model is never merged away";
    EXPECT_FALSE(w->acceptDrop(nullptr, slice));
    EXPECT_EQ(tree(), before);

    // Added up before the drop, because the dropped piece leaves the tree. The merge joins the
    // facet lists, and the cut faces of both pieces at z 2 remain in the result.
    const qsizetype facets = body->data->shape->facets.size() + slice->data->shape->facets.size();
    ASSERT_TRUE(w->acceptDrop(body, slice));
    EXPECT_EQ(tree(), "box:Divided(Working:Working[0..3]*)");
    EXPECT_EQ(body->data->shape->facets.size(), facets);
    w->undoSlice();
    EXPECT_EQ(tree(), "box:Divided*(Working:Working[0..2],Slice1:Slice[2..3])") << "one step";
}

TEST_F(Cutting, RenamesGoThroughBothListsAsOneStep)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    cut(1);
    StlSliceItem* slice = named(QStringLiteral("Slice1"));
    // The export entry is made by hand and tied to the tree item; the list widget owns it. From
    // here each of the two can start a rename.
    auto* entry = new StlCheckListItem(w->ui.exportListView, slice);
    const int steps = w->sliceHistory->count();

    entry->setText(0, QStringLiteral("Wing"));
    EXPECT_EQ(slice->text(0), "Wing");
    EXPECT_EQ(slice->data->name, "Wing");
    EXPECT_EQ(slice->data->shape->name, "Wing");
    // Changing the entry also changes the tree item, its data and its mesh, yet the history grows
    // by one. The update sent from one list to the other must not be recorded as a second rename.
    EXPECT_EQ(w->sliceHistory->count(), steps + 1);

    slice->setText(0, QString());
    EXPECT_EQ(slice->data->name, "Wing") << "an empty name changes nothing";
    EXPECT_EQ(slice->text(0), "Wing");
    entry->setText(0, QString());
    EXPECT_EQ(slice->data->name, "Wing");
    EXPECT_EQ(w->sliceHistory->count(), steps + 1);

    slice->setText(0, QStringLiteral("Flügel"));
    EXPECT_EQ(entry->text(0), "Flügel") << "the export entry follows the tree";
    w->undoSlice();
    // The undo takes back the last rename and gives the name before it on the same tree item, not
    // on a new one.
    EXPECT_EQ(named(QStringLiteral("Wing")), slice);
}

TEST_F(Cutting, TwoSidedPiecesGiveAFrontAndATurnedBackEveryTime)
{
    load(boxMesh(0, 0, 0, 2, 2, 3));
    cut(1);
    auto* body = new StlCheckListItem(w->ui.exportListView, named(QStringLiteral("Working")));
    auto* slice = new StlCheckListItem(w->ui.exportListView, named(QStringLiteral("Slice1")));
    slice->setDoubleSided(true);
    // The second round would show damage done by the first: a stored piece renamed or turned in
    // place would come out with a doubled suffix or the wrong way up.
    for (int round = 0; round < 2; ++round) {
        const QList<StlShape> meshes = w->regenerateSliceList();
        ASSERT_EQ(meshes.size(), 3);
        EXPECT_EQ(meshes[0].name, "Working");
        EXPECT_EQ(meshes[1].name, "Slice1_Front");
        EXPECT_EQ(meshes[2].name, "Slice1_Back");
        // Slice1 lies at x 0..2 and z 2..3. The half turn negates both, giving x -2..0 and z
        // -3..-2, hence the upper limits 0 and -2.
        EXPECT_NEAR(meshes[2].maxZ, -2, 1e-9) << "turned over";
        EXPECT_NEAR(meshes[2].maxX, 0, 1e-9);
        EXPECT_EQ(w->facetCount(meshes),
                  int(meshes[0].facets.size() + meshes[1].facets.size() + meshes[2].facets.size()));
    }
    EXPECT_EQ(slice->sliceItem->data->shape->name, "Slice1") << "the stored piece keeps its name";
    // Entries start checked, as the three meshes above show. Without the body, the front and back
    // of the slice remain.
    body->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(w->regenerateSliceList().size(), 2);
    EXPECT_EQ(w->facetCount({}), 0);
}

namespace {

// Keeps the boards the rotary projects open.
class BoardRecorder : public MeshDocumentHost {
public:
    // Registers itself as the host for as long as it lives. The destructor clears the instance
    // first; the boards kept here are deleted after that, with the members.
    BoardRecorder() { setInstance(this); }
    ~BoardRecorder() override { setInstance(nullptr); }
    int warning(int id, const QString&, const QStringList&) override
    {
        // Keeps the id and answers 0 at once, so no modal question can hold up the test.
        warnings << id;
        return 0;
    }
    void warn(const QString&, const QString&) override {}
    // Takes ownership of the board, which lives until the recorder is destroyed.
    void openBoard(Board* board) override { boards.emplace_back(board); }

    QList<int> warnings;
    std::vector<std::unique_ptr<Board>> boards;
};

} // namespace

TEST_F(Cutting, InRotaryModeSliceOpensAProjectAndLeavesTheTree)
{
    load(boxMesh(0, 0, 0, 1, 2, 1));
    BoardRecorder host;
    w->ui.rotaryPushButton->click();
    ASSERT_TRUE(w->rotaryMode);
    w->takeSlice();
    // In this mode the press of Slice ends in openBoard on the host instead of a cut. The second
    // kind of output goes the same way and adds one more board.
    EXPECT_EQ(host.boards.size(), 1u);
    EXPECT_TRUE(host.warnings.isEmpty());
    w->ui.fourthAxisOutputRadioButton->setChecked(true);
    w->takeSlice();
    EXPECT_EQ(host.boards.size(), 2u);
    EXPECT_FALSE(w->sliced);
    // The box was loaded with z 0..1, and centring it on the axis moves that to -0.5..0.5.
    EXPECT_EQ(tree(), "box:Section[-0.5..0.5]*") << "the piece as rotary mode centred it";
}
