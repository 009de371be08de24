// Applying a carving-information edit to the selection: the group steps,
// the per-carving order, mirrors, tilt, flips, the all-or-nothing rollback
// and the renders held back until the edit ends.
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardRenderService.h"
#include "board/CarvingInfo.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "support/NullRenderService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace carvingedittest {

namespace {

class CountingRenderer : public NullRenderService {
public:
    void render(Board*, bool, bool) override { ++renders; }
    int renders = 0;
};

struct Box {
    double x, y, w, h;
};

Box box(Carving* c)
{
    Box b{};
    c->dimensions(&b.x, &b.y, &b.w, &b.h);
    return b;
}

class CarvingEdit : public ::testing::Test {
protected:
    explicit CarvingEdit(bool editor = false)
        : board(new Board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Plank"), false, editor, false,
                          false))
    {
        board->setUndo(&history);
    }
    ~CarvingEdit() override { board->setUndo(nullptr); }

    Carving* rectangle(double x, double y, double w, double h, bool select = true,
                       Carving::Type type = Carving::VectorOutline)
    {
        auto* c = new Carving(board.get(), 0, type);
        for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        c->currentCut->setDerivedDepth(32);
        if (select)
            c->setSelected(true, false);
        return c;
    }
    CarvingGroup* group(const QList<Carving*>& members)
    {
        auto* g = new CarvingGroup(board.get(), 0, nullptr);
        for (Carving* c : members)
            EXPECT_TRUE(c->moveTo(g, nullptr));
        g->setSelected(true, false);
        return g;
    }
    bool apply(CarvingInfo& info)
    {
        history.checkPoint(QStringLiteral("Edit Carving"));
        return BoardCarving::setCarvingInfo(board.get(), &info);
    }

    Undo history{50};
    std::unique_ptr<Board> board;
};

class EditorBoardEdit : public CarvingEdit {
protected:
    EditorBoardEdit() : CarvingEdit(true) {}
};

TEST_F(CarvingEdit, AnEmptyRecordChangesNothingAndAnswersTrue)
{
    Carving* c = rectangle(100, 100, 128, 64);
    const int before = history.position;
    CarvingInfo info;
    EXPECT_TRUE(apply(info));
    EXPECT_NEAR(box(c).x, 100, 0.01);
    // At most the edit's own bookmark was recorded, no change.
    EXPECT_LE(history.position, before + 1);
    EXPECT_EQ(board->renderDeferral, 0);
}

TEST_F(CarvingEdit, AGroupIsScaledOnceEvenWithAMemberSelected)
{
    Carving* a = rectangle(100, 100, 100, 100);
    Carving* b = rectangle(300, 100, 100, 100);
    group({a, b});
    // a is selected as well as its group: it must not be scaled again alone.
    CarvingInfo info;
    info.width.set = true;
    info.width.value = 600;
    info.keepProportions = false;
    ASSERT_TRUE(apply(info));
    EXPECT_NEAR(box(a).w + box(b).w, 200 * 2, 2); // the members keep their share: 300 x 2 = 600 wide
    Dim x, y, w, h;
    Carving::dimensions(QList<Carving*>{a, b}, &x, &y, &w, &h);
    EXPECT_NEAR(double(w), 600, 1);
    // One undo brings back exactly the old sizes.
    ASSERT_TRUE(history.undo(nullptr, false));
    Carving::dimensions(QList<Carving*>{a, b}, &x, &y, &w, &h);
    EXPECT_NEAR(double(w), 300, 0.5);
    EXPECT_NEAR(box(a).x, 100, 0.5);
}

TEST_F(EditorBoardEdit, AnEditorBoardScalesNoGroupButStillSizesCarvings)
{
    Carving* a = rectangle(100, 100, 100, 100);
    Carving* b = rectangle(300, 100, 100, 100, false);
    group({a, b});
    CarvingInfo info;
    info.width.set = true;
    info.width.value = 50;
    info.keepProportions = false;
    ASSERT_TRUE(apply(info));
    EXPECT_NEAR(box(a).w, 50, 0.5);
    EXPECT_NEAR(box(b).w, 100, 0.5);
}

TEST_F(CarvingEdit, AGroupIsCentredAsOneBlockAndItsLeavesKeepNoLockOfTheirOwn)
{
    Carving* a = rectangle(100, 100, 100, 100, false);
    Carving* b = rectangle(300, 100, 100, 100, false);
    group({a, b});
    CarvingInfo info;
    info.hCenter.set = true;
    info.hCenter.value = true;
    ASSERT_TRUE(apply(info));
    // The block 100..400 moves to the middle of 1536 and keeps its spacing.
    EXPECT_NEAR(box(a).x, (1536 - 300) / 2.0, 1.5);
    EXPECT_NEAR(box(b).x - box(a).x, 200, 0.5);
}

TEST_F(CarvingEdit, QuarterTurnsGoTheOtherWayOnACarvingFlippedOnce)
{
    struct Row {
        bool h, v;
        int expected;
    };
    const Row rows[] = {{false, false, 90}, {true, false, -90}, {false, true, -90}, {true, true, 90}};
    for (const Row& row : rows) {
        Carving* c = rectangle(500, 400, 128, 64, true, Carving::PatternCarving);
        c->hFlipped = row.h;
        c->vFlipped = row.v;
        const int start = c->currentAngle();
        CarvingInfo info;
        info.rotate.set = true;
        info.rotate.value = 90;
        ASSERT_TRUE(apply(info));
        EXPECT_EQ(((c->currentAngle() - start) % 360 + 360) % 360, (row.expected + 360) % 360)
            << row.h << row.v;
        c->setSelected(false, false);
    }
}

TEST_F(CarvingEdit, PierceGoesOneUnitThroughAndALaterDepthTakesItBack)
{
    Carving* c = rectangle(100, 100, 128, 64);
    CarvingInfo pierce;
    pierce.pierce.set = true;
    pierce.pierce.value = true;
    apply(pierce);
    // Outlines have no full depth of their own; the depth still goes through.
    EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 97);

    c->currentCut->fullDepth = true;
    CarvingInfo depth;
    depth.depth.set = true;
    depth.depth.value = 40;
    ASSERT_TRUE(apply(depth));
    EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 40);
    EXPECT_FALSE(c->currentCut->fullDepth);
}

TEST_F(CarvingEdit, MirrorCopiesComeAndGoAndAMissingOneIsNoFailure)
{
    Carving* c = rectangle(100, 100, 128, 64);
    CarvingInfo off;
    off.mirrorH.set = true;
    off.mirrorH.value = false;
    EXPECT_TRUE(apply(off));
    EXPECT_EQ(c->getMirror(Carving::MirrorX), nullptr);

    CarvingInfo on;
    on.mirrorH.set = true;
    on.mirrorH.value = true;
    ASSERT_TRUE(apply(on));
    Carving* copy = c->getMirror(Carving::MirrorX);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mirrorSource(), c);
    // Asking again adds no second copy.
    ASSERT_TRUE(apply(on));
    EXPECT_EQ(c->mirrorCopies.size(), 1);

    ASSERT_TRUE(apply(off));
    EXPECT_EQ(c->getMirror(Carving::MirrorX), nullptr);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_NE(c->getMirror(Carving::MirrorX), nullptr);
}

TEST_F(CarvingEdit, HidingTheCutOutPieceOfAMixedSelectionChangesNeither)
{
    Carving* plain = rectangle(100, 100, 128, 64);
    Carving* piece = rectangle(400, 100, 128, 64);
    ASSERT_TRUE(piece->setCutOut(true));
    const int position = history.position;
    CarvingInfo info;
    info.cutHidden.set = true;
    info.cutHidden.value = true;
    info.depth.set = true;
    info.depth.value = 12;
    EXPECT_FALSE(apply(info));
    EXPECT_FALSE(piece->cutHidden);
    EXPECT_FALSE(plain->cutHidden);
    EXPECT_DOUBLE_EQ(double(piece->currentCut->depth), 32);
    EXPECT_DOUBLE_EQ(double(plain->currentCut->depth), 32);
    EXPECT_LE(history.position, position + 1); // the bookmark alone is left
}

TEST_F(CarvingEdit, TiltTouchesOnlyTheFirstSelectedCarving)
{
    CarvingInfo info;
    info.tilt.set = true;
    info.hTilt = 10;
    info.vTilt = -5;
    EXPECT_TRUE(apply(info)); // nothing selected: nothing to do

    // An outline cannot be tilted: the edit fails and leaves it as it was.
    Carving* c = rectangle(100, 100, 128, 64);
    EXPECT_FALSE(apply(info));
    EXPECT_EQ(c->hTiltAngle, 0.0f);

    c->region = true;
    ASSERT_TRUE(apply(info));
    EXPECT_FLOAT_EQ(c->hTiltAngle, 2.0f);
    EXPECT_FLOAT_EQ(c->vTiltAngle, -1.0f);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_FLOAT_EQ(c->hTiltAngle, 0.0f);
    EXPECT_FLOAT_EQ(c->vTiltAngle, 0.0f);
}

TEST_F(CarvingEdit, RendersAskedDuringTheEditCollapseIntoOne)
{
    CountingRenderer renderer;
    BoardRenderService::setInstance(&renderer);
    Carving* c = rectangle(100, 100, 128, 64);
    CarvingInfo info;
    info.cutOut.set = true; // asks for a render of its own
    info.cutOut.value = true;
    info.mergeType.set = true; // and the node step asks for another
    info.mergeType.value = CarvingNode::MergeAdditive;
    EXPECT_TRUE(apply(info));
    EXPECT_TRUE(c->cutOut);
    EXPECT_EQ(renderer.renders, 1);
    EXPECT_FALSE(board->renderRequested);

    // A refused edit renders nothing.
    renderer.renders = 0;
    CarvingInfo refused;
    refused.cutSize.set = true;
    refused.cutSize.value = 1;
    refused.optLevel.set = true; // outlines take no optimisation level
    refused.optLevel.value = 100;
    EXPECT_FALSE(apply(refused));
    EXPECT_EQ(renderer.renders, 0);
    EXPECT_EQ(c->cutSize, 0);
    BoardRenderService::setInstance(nullptr);
}

// Stands for a renderer whose renders run on beside the window: an edit
// must cancel the one running before it changes a carving it reads.
class BackgroundRenderer : public NullRenderService {
public:
    void render(Board*, bool, bool) override { running = true; }
    void renderInBackground(Board*, bool) override { running = true; }
    void cancelForEdit() override
    {
        if (running)
            tiltsAtCancel.push_back(watched ? watched->hTiltAngle : -1);
        running = false;
    }
    bool running = false;
    Carving* watched = nullptr;
    std::vector<float> tiltsAtCancel;
};

// A handler that edits twice (the tilt window's "No Tilt" resets both
// values, the offset window's Flip takes its try back and makes it again)
// has the window start a render after its first edit; the second cancels it
// before it changes the carving, with no input event of its own to do so.
TEST_F(CarvingEdit, AnEditCancelsTheRenderTheEditBeforeItStarted)
{
    BackgroundRenderer renderer;
    BoardRenderService::setInstance(&renderer);
    Carving* c = rectangle(100, 100, 128, 64);
    c->region = true;
    renderer.watched = c;
    CarvingInfo tilt;
    tilt.tilt.set = true;
    tilt.hTilt = 10;
    ASSERT_TRUE(apply(tilt));
    EXPECT_TRUE(renderer.tiltsAtCancel.empty());
    // The window asks for the edit's render.
    board->renderInBackground(false);
    ASSERT_TRUE(renderer.running);

    tilt.hTilt = 0;
    ASSERT_TRUE(apply(tilt));
    EXPECT_FLOAT_EQ(c->hTiltAngle, 0.0f);
    // Cancelled while the carving still had the first edit's tilt.
    EXPECT_EQ(renderer.tiltsAtCancel, std::vector<float>{2.0f});
    BoardRenderService::setInstance(nullptr);
}

} // namespace

} // namespace carvingedittest
