// The steps of a carving-information edit that open dialogs and editors,
// driven through fake entries of the editor launcher that accept or reject
// with set values.
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardEditorLauncher.h"
#include "board/CarvingInfo.h"

#include "carving/Carving.h"
#include "carving/CarvingPocketData.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "patterns/Surface.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pocket data that counts how many of its kind are alive.
class CountedPocket : public CarvingPocketData {
public:
    // Each construction is matched by a decrement in the destructor, so the counter tells data
    // that was only detached from a carving from data that was really deleted.
    explicit CountedPocket(double depth = 0.25) : depth(depth) { ++alive; }
    ~CountedPocket() override { --alive; }
    // Saving and the region path are stubs that satisfy the interface; these tests look at
    // identity, lifetime and depth.
    bool save(Fio*) const override { return true; }
    PathList regionPath(int, bool, bool) override { return PathList(); }
    double cutDepth() const override { return depth; }
    // In inches, unlike the depth of a cut, which is in board units: 0.25 here corresponds to 32
    // units at 128 per inch.
    double depth;
    // Shared by all tests in the program, so a test compares it with the value it had at its own
    // start and not with zero.
    static inline int alive = 0;
};

// The size is fetched only because dimensions fills all four values. Callers use the difference
// between two origins, which gives the offset of a copy from its source.
QPointF origin(Carving* c)
{
    double x, y, w, h;
    c->dimensions(&x, &y, &w, &h);
    return QPointF(x, y);
}

// mirrorCopies also holds the copies made by mirroring, so the list is filtered down to the linked
// ones that an array makes.
QList<Carving*> arrayCopiesOf(Carving* c)
{
    QList<Carving*> out;
    for (Carving* m : c->mirrorCopies)
        if (m->mirrorType() == Carving::LinkedCopy)
            out.append(m);
    return out;
}

class DialogSteps : public ::testing::Test {
protected:
    DialogSteps()
        : board(new Board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Plank"), false, false, false,
                          false))
    {
        board->setUndo(&history);
    }
    ~DialogSteps() override
    {
        // The launcher's entries are static and hold lambdas that refer to locals of the finished
        // test, so they must be dropped before another test can call them.
        BoardEditorLauncher::clear();
        board.reset();
    }

    // Makes a 100 x 50 outline with its cut at 32 units, a quarter inch. It is selected by default
    // because setCarvingInfo works on the board's selection, not on a carving passed to it.
    Carving* rectangle(double x, double y, bool select = true)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(x, y), QPointF(x + 100, y), QPointF(x + 100, y + 50), QPointF(x, y + 50)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        c->currentCut->setDerivedDepth(32);
        if (select)
            c->setSelected(true, false);
        return c;
    }
    // The check point comes first, so that everything one edit records can be taken back by a
    // single undo. An edit that changes nothing still gets its own check point.
    bool apply(CarvingInfo& info)
    {
        history.checkPoint(QStringLiteral("Edit Carving"));
        return BoardCarving::setCarvingInfo(board.get(), &info);
    }

    // Declared before the board, so it is destroyed after it: the board still refers to its
    // history while it is being torn down.
    Undo history{50};
    std::unique_ptr<Board> board;
};

TEST_F(DialogSteps, ArrayCopiesOfTwoCarvingsShareCopiesAndParameters)
{
    Carving* a = rectangle(100, 100);
    Carving* b = rectangle(100, 300);
    bool ghostShown = false;
    BoardEditorLauncher::arrayDialog = [&](const BoardEditorLauncher::ArrayRequest& request,
                                           QList<QPoint>* copies, BoardEditorLauncher::ArrayParams* params) {
        EXPECT_FALSE(request.editing);
        EXPECT_EQ(request.boxes.size(), 2);
        EXPECT_EQ(request.faceWidth, 1536);
        // The preview must put the ghost on the board while the dialog is still open: two offsets
        // give two points, and two selected carvings give two rectangles. The result is stored
        // because the ghost is gone once the edit returns.
        request.preview({QPoint(200, 0), QPoint(400, 0)});
        ghostShown =
            board->ghost() && board->ghost()->points.size() == 2 && board->ghost()->rects.size() == 2;
        *copies = {QPoint(200, 0), QPoint(400, 0)};
        // The number of copies includes the original, so 3 goes with the two offsets handed back.
        params->hCopies = 3;
        params->hSpacing = 200;
        return true;
    };
    CarvingInfo info;
    // Only the flag is set. The offsets themselves come from the dialog.
    info.copyOffset.set = true;
    ASSERT_TRUE(apply(info));
    EXPECT_TRUE(ghostShown);
    EXPECT_EQ(board->ghost(), nullptr);
    for (Carving* c : {a, b}) {
        const QList<Carving*> copies = arrayCopiesOf(c);
        ASSERT_EQ(copies.size(), 2);
        // Offsets are measured from each carving's own source and then sorted, because the order
        // of the copies in the list is not part of what is tested.
        QList<double> xs{origin(copies[0]).x() - origin(c).x(), origin(copies[1]).x() - origin(c).x()};
        std::sort(xs.begin(), xs.end());
        EXPECT_NEAR(xs[0], 200, 0.5);
        EXPECT_NEAR(xs[1], 400, 0.5);
        ASSERT_NE(c->arrayParams, nullptr);
        EXPECT_EQ(c->arrayParams->hCopies, 3);
        EXPECT_DOUBLE_EQ(c->arrayParams->hSpacing, 200);
    }
    // One undo takes every copy away again.
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_TRUE(arrayCopiesOf(a).isEmpty());
    EXPECT_TRUE(arrayCopiesOf(b).isEmpty());
}

TEST_F(DialogSteps, EditingAnArrayThroughACopyReplacesTheSourcesCopies)
{
    Carving* source = rectangle(100, 100);
    // Captured by reference, so changing it later changes what the same fake dialog answers at the
    // next edit.
    QList<QPoint> answer{QPoint(200, 0), QPoint(400, 0)};
    BoardEditorLauncher::ArrayParams seen;
    bool editing = false;
    BoardEditorLauncher::arrayDialog = [&](const BoardEditorLauncher::ArrayRequest& request,
                                           QList<QPoint>* copies, BoardEditorLauncher::ArrayParams* params) {
        editing = request.editing;
        seen = request.params;
        *copies = answer;
        // One more than the offsets, as the source counts too: 3 for the first edit and 2 for the
        // second.
        params->hCopies = int(answer.size()) + 1;
        return true;
    };
    CarvingInfo info;
    info.copyOffset.set = true;
    ASSERT_TRUE(apply(info));
    ASSERT_EQ(arrayCopiesOf(source).size(), 2);

    // Now only a copy is selected: the edit goes to its source.
    source->setSelected(false, false);
    // The dialog must now find the array through the copy: it has to open in editing mode with the
    // 3 stored on the source, although the source is not selected.
    arrayCopiesOf(source).first()->setSelected(true, false);
    answer = {QPoint(0, 150)};
    ASSERT_TRUE(apply(info));
    EXPECT_TRUE(editing);
    EXPECT_EQ(seen.hCopies, 3);
    const QList<Carving*> copies = arrayCopiesOf(source);
    // One copy and not three: the new answer replaces the earlier two copies instead of adding to
    // them.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NEAR(origin(copies.first()).y() - origin(source).y(), 150, 0.5);
    EXPECT_EQ(source->arrayParams->hCopies, 2);
}

TEST_F(DialogSteps, EditingAnArrayReopensTheDialogWithAllElevenValues)
{
    Carving* source = rectangle(100, 100);
    // Every value differs from its default and from its neighbours, so a
    // value kept in the wrong slot or dropped shows.
    const BoardEditorLauncher::ArrayParams given{4, 3, 210.5, 180.25, 35.5, true, false, true, 6, 640.0, 12.75};
    BoardEditorLauncher::ArrayParams seen;
    bool editing = false;
    BoardEditorLauncher::arrayDialog = [&](const BoardEditorLauncher::ArrayRequest& request,
                                           QList<QPoint>* copies, BoardEditorLauncher::ArrayParams* params) {
        // Both the mode and the parameters the dialog opens with are recorded before the answer is
        // written, so they show what was stored by the edit before.
        editing = request.editing;
        seen = request.params;
        *copies = {QPoint(210, 0)};
        *params = given;
        return true;
    };
    CarvingInfo info;
    info.copyOffset.set = true;
    ASSERT_TRUE(apply(info));
    EXPECT_FALSE(editing);
    ASSERT_NE(source->arrayParams, nullptr);
    // The carving keeps its values in a type of its own with the same eleven fields, so they are
    // converted once on the way in and once on the way out. This checks the first conversion, and
    // the reopened dialog checks the second.
    const Carving::ArrayParams kept{4, 3, 210.5, 180.25, 35.5, true, false, true, 6, 640.0, 12.75};
    EXPECT_EQ(*source->arrayParams, kept);

    ASSERT_TRUE(apply(info));
    EXPECT_TRUE(editing);
    EXPECT_EQ(seen, given);

    // The other reversal and an unalternated indent keep their places too.
    source->setArrayParams(2, 5, 1.5, 2.5, 3.5, false, true, false, 0, 0.5, -7.25);
    const Carving::ArrayParams reset{2, 5, 1.5, 2.5, 3.5, false, true, false, 0, 0.5, -7.25};
    EXPECT_EQ(*source->arrayParams, reset);
    ASSERT_TRUE(apply(info));
    EXPECT_EQ(seen, (BoardEditorLauncher::ArrayParams{2, 5, 1.5, 2.5, 3.5, false, true, false, 0, 0.5, -7.25}));
}

TEST_F(DialogSteps, ARejectedArrayDialogLeavesNoGhostAndNoCopies)
{
    Carving* c = rectangle(100, 100);
    // Shows a ghost before it rejects, so the edit has something to clear away.
    BoardEditorLauncher::arrayDialog = [&](const BoardEditorLauncher::ArrayRequest& request, QList<QPoint>*,
                                           BoardEditorLauncher::ArrayParams*) {
        request.preview({QPoint(200, 0)});
        return false;
    };
    CarvingInfo info;
    info.copyOffset.set = true;
    // Cancelling is not a failure: the edit reports success although nothing was changed.
    EXPECT_TRUE(apply(info));
    EXPECT_EQ(board->ghost(), nullptr);
    EXPECT_TRUE(c->mirrorCopies.isEmpty());
    EXPECT_EQ(c->arrayParams, nullptr);
}

TEST_F(DialogSteps, TheSurfaceDialogStartsFromTheSharedSurfaceOrADefault)
{
    Carving* a = rectangle(100, 100);
    Carving* b = rectangle(100, 300);
    const TykPtr<Surface> contour(new Surface(Surface::TypeContour));
    a->setSurface(contour);
    // Both carvings now point to one and the same surface object, which is what makes it a shared
    // starting point for the dialog.
    b->surface = a->surface;
    int seedType = -1, shownType = -1;
    BoardEditorLauncher::surfaceDialog = [&](Board*, const TykPtr<Surface>& seed, int type,
                                             TykPtr<Surface>*) {
        // The -1 stands for a null seed, so a missing surface is not mistaken for one with a type.
        seedType = seed ? int(seed->type) : -1;
        shownType = type;
        // Rejecting leaves the carvings' surfaces alone, so the second edit starts from exactly
        // what the test sets up.
        return false;
    };
    CarvingInfo info;
    info.surface.set = true;
    info.surface.value = Surface::TypeTexture;
    EXPECT_TRUE(apply(info));
    EXPECT_EQ(seedType, Surface::TypeContour);
    // The type of the shared surface wins over the texture asked for. Once the two surfaces
    // differ, the dialog starts from an empty one and shows the requested type.
    EXPECT_EQ(shownType, Surface::TypeContour);

    b->setSurface(TykPtr<Surface>(new Surface(Surface::TypeMaterial)));
    EXPECT_TRUE(apply(info));
    EXPECT_EQ(seedType, Surface::TypeNone);
    EXPECT_EQ(shownType, Surface::TypeTexture);
}

// A drill cannot be puffed. The rectangle could be, but as both are in one edit, its region,
// surface and depth must all return to what they were.
TEST_F(DialogSteps, APuffThatOneCarvingRefusesIsTakenBackWhole)
{
    Carving* a = rectangle(100, 100);
    auto* drill = new Carving(board.get(), 0, Carving::Drill);
    drill->addVertex(500, 500, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    drill->setSelected(true, false);
    BoardEditorLauncher::puffDialog = [&](Board*, const TykPtr<Surface>&,
                                          BoardEditorLauncher::PuffAnswer* answer) {
        answer->choice = 0;
        // The answer carries functions instead of values, so a surface and a height can be made
        // for each carving in turn.
        answer->surfaceFor = [](Carving*) { return TykPtr<Surface>(new Surface(Surface::TypePuff)); };
        answer->heightFor = [](Carving*) { return 0.5; };
        return true;
    };
    // Read before the edit's check point is added, which is why the position may be one higher
    // afterwards but no more.
    const int position = history.position;
    CarvingInfo info;
    info.surface.set = true;
    info.surface.value = Surface::TypePuff;
    EXPECT_FALSE(apply(info));
    EXPECT_FALSE(a->region);
    EXPECT_FALSE(a->surface && a->surface->type == Surface::TypePuff);
    EXPECT_DOUBLE_EQ(double(a->currentCut->depth), 32);
    EXPECT_LE(history.position, position + 1); // the bookmark alone is left

    // Alone, the rectangle is puffed and takes the puff's depth.
    drill->setSelected(false, false);
    ASSERT_TRUE(apply(info));
    EXPECT_TRUE(a->region);
    ASSERT_TRUE(a->surface);
    EXPECT_EQ(a->surface->type, Surface::TypePuff);
    // The height of 0.5 inch becomes 64 units at 128 per inch, replacing the 32 the rectangle was
    // made with.
    EXPECT_DOUBLE_EQ(double(a->currentCut->depth), 64);
}

TEST_F(DialogSteps, AnEditorNeverTurnsAFailedEditIntoSuccess)
{
    Carving* c = rectangle(100, 100);
    int opened = 0;
    // Counts the call and then reports success, so a false result of the edit can only come from
    // the refused tilt.
    BoardEditorLauncher::envelopeEditor = [&](Carving*) { return ++opened, true; };
    CarvingInfo info;
    info.envelope.set = true;
    info.tilt.set = true; // an outline refuses a tilt
    info.hTilt = 5;
    info.depth.set = true;
    info.depth.value = 10;
    EXPECT_FALSE(apply(info));
    EXPECT_EQ(opened, 1);
    // The depth of 10 in the same edit is not kept either: a refusal of one part takes back the
    // others.
    EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 32);

    CarvingInfo alone;
    alone.envelope.set = true;
    EXPECT_TRUE(apply(alone));
    EXPECT_EQ(opened, 2);
}

TEST_F(DialogSteps, SweepWithRailsOpensOnTheMateThenTheRail)
{
    Carving* rail = rectangle(100, 100);
    // Left unselected, so the editor can get it only through the link from the rail.
    Carving* mate = rectangle(100, 300, false);
    rail->sweepMate = mate;
    mate->sweepMate = rail;
    mate->surface = TykPtr<Surface>(new Surface(Surface::TypeSweepRail));
    QList<Carving*> opened;
    int type = 0;
    BoardEditorLauncher::profileEditor = [&](int t, const QList<Carving*>& list) {
        type = t;
        opened = list;
        return true;
    };
    CarvingInfo info;
    info.sweep.set = true;
    // Only the value is given, without its flag: it names the kind of sweep to open and does not
    // ask for a change of surface.
    info.surface.value = Surface::TypeSweepRail;
    EXPECT_TRUE(apply(info));
    EXPECT_EQ(type, Surface::TypeSweepRail);
    EXPECT_EQ(opened, (QList<Carving*>{mate, rail}));
    // The links were made by hand, so they are cut by hand before the board and its carvings go.
    rail->sweepMate = mate->sweepMate = nullptr;
}

TEST_F(DialogSteps, RemovingAPocketRegionIsUndoneWithTheSameLiveData)
{
    const int aliveBefore = CountedPocket::alive;
    Carving* a = rectangle(100, 100);
    Carving* b = rectangle(100, 300);
    auto* pa = new CountedPocket();
    auto* pb = new CountedPocket();
    a->pocketData = pa;
    b->pocketData = pb;
    BoardEditorLauncher::pocketDialog = [](Board*, Carving* first, CarvingPocketData** data) {
        *data = new CountedPocket(static_cast<CountedPocket*>(first->pocketData)->depth);
        return BoardEditorLauncher::PocketRemoved;
    };
    CarvingInfo info;
    info.pocketRegion.set = true;
    // The edit has to delete the dialog's object itself, since it ends up on no carving. The count
    // of two further down would be three if it were left over.
    ASSERT_TRUE(apply(info));
    EXPECT_EQ(a->pocketData, nullptr);
    EXPECT_EQ(b->pocketData, nullptr);
    // The history keeps the old data alive: nothing was freed.
    EXPECT_EQ(CountedPocket::alive, aliveBefore + 2);

    ASSERT_TRUE(history.undo(nullptr, false));
    // Compared by address: undo has to put back the same objects, not equal copies of them.
    EXPECT_EQ(a->pocketData, pa);
    EXPECT_EQ(b->pocketData, pb);
    EXPECT_DOUBLE_EQ(a->pocketData->cutDepth(), 0.25);

    // Redo and let the change become final: only then the old data goes.
    ASSERT_TRUE(history.redo(nullptr));
    // After the redo the carvings no longer hold the data and the history is its last holder, so
    // clearing the history brings the count back to where it began.
    history.clear();
    EXPECT_EQ(CountedPocket::alive, aliveBefore);
}

TEST_F(DialogSteps, AnAcceptedPocketGoesToEveryCarvingThatCanTakeOne)
{
    Carving* a = rectangle(100, 100);
    Carving* b = rectangle(100, 300);
    BoardEditorLauncher::pocketDialog = [](Board*, Carving*, CarvingPocketData** data) {
        *data = new CountedPocket(0.5);
        return BoardEditorLauncher::PocketAccepted;
    };
    // Makes the data for a further carving from the accepted one. It must return a new object, as
    // each carving holds its own data and two must not share one.
    BoardEditorLauncher::pocketLike = [](const CarvingPocketData* model, Carving*) -> CarvingPocketData* {
        return new CountedPocket(model->cutDepth());
    };
    CarvingInfo info;
    info.pocketRegion.set = true;
    ASSERT_TRUE(apply(info));
    ASSERT_NE(a->pocketData, nullptr);
    ASSERT_NE(b->pocketData, nullptr);
    EXPECT_NE(a->pocketData, b->pocketData);
    EXPECT_DOUBLE_EQ(b->pocketData->cutDepth(), 0.5);
    // Neither carving had a pocket before, so undo has to leave both without data.
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(a->pocketData, nullptr);
    EXPECT_EQ(b->pocketData, nullptr);
}

} // namespace

namespace {

TEST_F(DialogSteps, JoiningAUnionTakesTheFirstCarvingWithAMirrorCopy)
{
    Carving* plain = rectangle(100, 600);
    // Used twice: first with nothing that could be joined, then after the mirror edit has given
    // the second carving a copy.
    CarvingInfo join;
    join.joinUnion.set = true;
    EXPECT_TRUE(apply(join)); // nothing to join: no change, no failure
    EXPECT_FALSE(plain->hasDerivedUnion());

    Carving* c = rectangle(100, 100);
    // Takes the first carving out of the selection, so the mirror edit and the join act on the new
    // one alone.
    plain->setSelected(false, false);
    CarvingInfo mirror;
    mirror.mirrorH.set = true;
    mirror.mirrorH.value = true;
    ASSERT_TRUE(apply(mirror));
    ASSERT_FALSE(c->mirrorCopies.isEmpty());
    EXPECT_TRUE(apply(join));
    EXPECT_TRUE(c->hasDerivedUnion());
    // The join has its own check point, so this undo takes away the union and not the mirror copy.
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_FALSE(c->hasDerivedUnion());
}

} // namespace

namespace {

TEST_F(DialogSteps, AUnionFlipsThroughItsFirstMemberThatIsNoMirrorCopy)
{
    Carving* c = rectangle(100, 100);
    CarvingInfo mirror;
    mirror.mirrorH.set = true;
    mirror.mirrorH.value = true;
    ASSERT_TRUE(apply(mirror));
    CarvingInfo join;
    join.joinUnion.set = true;
    ASSERT_TRUE(apply(join));
    Carving* u = c->getDerivedUnion();
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->unionSource(), c);
    // Only the union stays selected, so a flip that reaches its source must have gone through the
    // union.
    c->setSelected(false, false);
    u->setSelected(true, false);

    CarvingInfo flip;
    flip.flipH.set = true;
    ASSERT_TRUE(apply(flip));
    // The flag is read on the source carving, since the flip of a union is carried out on the
    // member it was built from.
    EXPECT_TRUE(c->hFlipped);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_FALSE(c->hFlipped);
}

} // namespace

namespace {

TEST_F(DialogSteps, ADepthEditOfAPocketReplacesItsDataAndUndoBringsTheOldBack)
{
    Carving* c = rectangle(100, 100);
    auto* old = new CountedPocket(0.25);
    c->pocketData = old;
    // Receives the depth already converted to inches, so the 64 units of the edit arrive as 64 /
    // 128 = 0.5.
    BoardEditorLauncher::pocketDepth = [](const CarvingPocketData*, double inches) -> CarvingPocketData* {
        return new CountedPocket(inches);
    };
    CarvingInfo info;
    info.depth.set = true;
    info.depth.value = 64; // half an inch
    // The old data is not changed in place but exchanged for a new object, which lets the history
    // keep the old one for the undo.
    ASSERT_TRUE(apply(info));
    ASSERT_NE(c->pocketData, old);
    EXPECT_DOUBLE_EQ(c->pocketData->cutDepth(), 0.5);
    EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 32); // the cut keeps its own

    // The same depth again changes nothing.
    CarvingPocketData* now = c->pocketData;
    // The pocket is already 0.5 inch deep, so its data must stay the same object.
    ASSERT_TRUE(apply(info));
    EXPECT_EQ(c->pocketData, now);

    // Two undos are needed because apply adds a check point each time: the first takes back the
    // edit that changed nothing, the second the exchange of the data.
    ASSERT_TRUE(history.undo(nullptr, false));
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(c->pocketData, old);
}

} // namespace
