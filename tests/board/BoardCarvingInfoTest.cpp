// The board's side of the carving-information record: the summary of a
// selection, applying an edit to every selected carving or to none, and the
// value encodings the ribbon relies on.
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardHost.h"
#include "board/CarvingInfo.h"

#include "carving/Carving.h"
#include "carving/CarvingHost.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SummaryHost : public BoardHost {
public:
    void untrackTask(const OfflineTask*) override {}
    void setCarvingInfo(Board* board, CarvingInfo* info) override
    {
        shown = board;
        summary = *info;
        ++calls;
    }
    Board* shown = nullptr;
    CarvingInfo summary;
    int calls = 0;
};

struct Plank {
    Undo history{20};
    std::unique_ptr<Board> board{
        new Board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Plank"), false, false, false, false)};

    Plank() { board->setUndo(&history); }
    ~Plank() { board->setUndo(nullptr); }

    Carving* rectangle(double x, double depth)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(x, 100), QPointF(x + 128, 100), QPointF(x + 128, 164), QPointF(x, 164)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        c->currentCut->setDerivedDepth(depth);
        c->setSelected(true, false);
        return c;
    }
};

TEST(CarvingInfoRecord, AFreshRecordAsksForNothing)
{
    const CarvingInfo info;
    EXPECT_FALSE(info.depth.offered || info.depth.set || info.width.set || info.pierce.mixed || info.makePattern.set);
    EXPECT_EQ(info.bit.value, nullptr);
    EXPECT_TRUE(info.keepProportions);
    EXPECT_EQ(info.sweepVariant, -1);
    EXPECT_EQ(info.feather.value, 0.0f);
}

TEST(CarvingInfoRecord, TheSummaryKeepsOnlyWhatTheSelectionShares)
{
    Plank plank;
    SummaryHost host;
    BoardCarving::updateCarvingInfo(plank.board.get(), &host);
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(host.shown, nullptr);
    EXPECT_FALSE(host.summary.anySelected);
    EXPECT_FALSE(host.summary.depth.offered);

    Carving* a = plank.rectangle(100, 32);
    Carving* b = plank.rectangle(400, 64);
    a->feather = b->feather = 64;
    // Regions: outlines without a bit have no cut depth to show.
    a->region = b->region = true;
    BoardCarving::updateCarvingInfo(plank.board.get(), &host);
    const CarvingInfo& s = host.summary;
    EXPECT_EQ(host.shown, plank.board.get());
    EXPECT_TRUE(s.anySelected);
    EXPECT_TRUE(s.depth.offered);
    EXPECT_FALSE(s.depth.set);
    EXPECT_DOUBLE_EQ(s.depth.value, 64); // the first in list order (the newest) gives the value
    EXPECT_FALSE(s.pierce.offered); // outlines have no full depth
    EXPECT_TRUE(s.cutOut.offered);
    EXPECT_TRUE(s.width.set);
    EXPECT_DOUBLE_EQ(s.width.value, 128); // the first carving's own size

    // Depths within a hundredth of a unit count as equal.
    b->currentCut->setDerivedDepth(32.004);
    BoardCarving::updateCarvingInfo(plank.board.get(), &host);
    EXPECT_TRUE(host.summary.depth.set);
}

TEST(CarvingInfoRecord, FeatherTravelsInInches)
{
    Plank plank;
    Carving* c = plank.rectangle(100, 32);
    const std::pair<float, int> cases[] = {{0.5f, 64}, {0.3f, 38}, {0.0f, 0}};
    for (const auto& [inches, units] : cases) {
        CarvingInfo info;
        info.feather.set = true;
        info.feather.value = inches;
        EXPECT_TRUE(BoardCarving::setCarvingInfo(plank.board.get(), &info));
        EXPECT_EQ(c->feather, units);
    }
}

TEST(CarvingInfoRecord, AnEditAppliesToEveryCarvingOrToNone)
{
    Plank plank;
    Carving* a = plank.rectangle(100, 32);
    Carving* b = plank.rectangle(400, 64);
    plank.history.checkPoint(QStringLiteral("Edit Carving"));

    CarvingInfo depth;
    depth.depth.set = true;
    depth.depth.value = 51.2;
    EXPECT_TRUE(BoardCarving::setCarvingInfo(plank.board.get(), &depth));
    EXPECT_DOUBLE_EQ(a->currentCut->depth, 51.2);
    EXPECT_DOUBLE_EQ(b->currentCut->depth, 51.2);

    // A region takes an optimisation level, a plain outline refuses it: the
    // region's change and the depth of the same record are taken back.
    plank.history.checkPoint(QStringLiteral("Edit Carving"));
    const int position = plank.history.position;
    a->region = true;
    CarvingInfo both;
    both.depth.set = true;
    both.depth.value = 20;
    both.optLevel.set = true;
    both.optLevel.value = 100;
    EXPECT_FALSE(BoardCarving::setCarvingInfo(plank.board.get(), &both));
    EXPECT_EQ(a->optLevel, 0);
    EXPECT_DOUBLE_EQ(a->currentCut->depth, 51.2);
    EXPECT_DOUBLE_EQ(b->currentCut->depth, 51.2);
    EXPECT_EQ(plank.history.position, position);
    EXPECT_EQ(plank.board->renderDeferral, 0);
}

// The main window's side of the carving list: counts the refreshes and
// notes the hidden flags the list would show when rebuilt.
class ListHost : public CarvingHost {
public:
    explicit ListHost(QList<Carving*> shown) : shown(std::move(shown)) { CarvingHost::setInstance(this); }
    ~ListHost() override { CarvingHost::setInstance(nullptr); }
    int currentTool() const override { return NoTool; }
    QImage actionIcon(const QString&, int, int) const override { return {}; }
    void information(int) override {}
    void editText() override {}
    bool scaleCarvings(const QList<Carving*>&, double, Undo*) override { return true; }
    void refreshCarvingList() override
    {
        ++refreshes;
        hidden.clear();
        for (Carving* c : shown)
            hidden << c->hidden;
    }
    QList<Carving*> shown;
    QList<bool> hidden;
    int refreshes = 0;
};

TEST(CarvingInfoRecord, TheCarvingListIsRebuiltAfterEveryEditAndEveryRollBack)
{
    Plank plank;
    Carving* a = plank.rectangle(100, 32);
    Carving* b = plank.rectangle(400, 64);
    ListHost list({a, b});

    plank.history.checkPoint(QStringLiteral("Edit Carving"));
    CarvingInfo hide;
    hide.hide.set = true;
    hide.hide.value = true;
    EXPECT_TRUE(BoardCarving::setCarvingInfo(plank.board.get(), &hide));
    EXPECT_EQ(list.refreshes, 1);
    EXPECT_EQ(list.hidden, (QList<bool>{true, true}));

    // The region takes the level, the plain outline refuses it: the showing
    // of both is taken back, and the list is rebuilt from what is left.
    plank.history.checkPoint(QStringLiteral("Edit Carving"));
    a->region = true;
    CarvingInfo both;
    both.hide.set = true;
    both.hide.value = false;
    both.optLevel.set = true;
    both.optLevel.value = 100;
    EXPECT_FALSE(BoardCarving::setCarvingInfo(plank.board.get(), &both));
    EXPECT_EQ(list.refreshes, 2);
    EXPECT_EQ(list.hidden, (QList<bool>{true, true}));
}

TEST(CarvingInfoRecord, TurningACutOutOnPlacesTabsThatUndoTakesBack)
{
    Plank plank;
    Carving* c = plank.rectangle(100, 32);
    plank.history.checkPoint(QStringLiteral("Edit Carving"));
    CarvingInfo info;
    info.cutOut.set = true;
    info.cutOut.value = true;
    ASSERT_TRUE(BoardCarving::setCarvingInfo(plank.board.get(), &info));
    EXPECT_TRUE(c->cutOut);
    EXPECT_GT(c->currentCut->tabCount(), 0);

    ASSERT_TRUE(plank.history.undo(nullptr, false));
    EXPECT_FALSE(c->cutOut);
    EXPECT_EQ(c->currentCut->tabCount(), 0);
}

} // namespace

namespace {

double left(Carving* c)
{
    double x, y, w, h;
    c->dimensions(&x, &y, &w, &h);
    return x;
}

} // namespace

// Alignment, centring on the face, the centre lock and flips, each one
// step that undo takes back whole.
TEST(CarvingInfoRecord, PlacementRequestsMoveTheSelectionAndUndoWhole)
{
    struct Row {
        const char* name;
        Offer<void> CarvingInfo::*command;
        double aLeft;
        double bLeft;
    };
    // a spans x 100..228, b 400..528 on a face 1536 wide. b leads the
    // selection (the newest carving is listed first), so the others line up
    // with it; the block 100..528 centred starts at 554; the selection's
    // middle, the flip line, is x 314.
    const Row rows[] = {
        {"align right edges", &CarvingInfo::alignRight, 400, 400},
        {"align left edges", &CarvingInfo::alignLeft, 400, 400},
        {"centre the block", &CarvingInfo::centerGroupH, 554, 854},
        {"flip horizontally", &CarvingInfo::flipH, 400, 100},
    };
    for (const Row& row : rows) {
        Plank plank;
        Carving* a = plank.rectangle(100, 32);
        Carving* b = plank.rectangle(400, 32);
        plank.history.checkPoint(QStringLiteral("Edit Carving"));
        const int position = plank.history.position;
        CarvingInfo info;
        (info.*row.command).set = true;
        EXPECT_TRUE(BoardCarving::setCarvingInfo(plank.board.get(), &info)) << row.name;
        EXPECT_NEAR(left(a), row.aLeft, 1) << row.name;
        EXPECT_NEAR(left(b), row.bLeft, 1) << row.name;
        ASSERT_TRUE(plank.history.undo(nullptr, false)) << row.name;
        EXPECT_NEAR(left(a), 100, 1) << row.name;
        EXPECT_NEAR(left(b), 400, 1) << row.name;
        EXPECT_LE(plank.history.position, position) << row.name;
    }
}

TEST(CarvingInfoRecord, TheCentreLockCentresAndStaysOn)
{
    Plank plank;
    Carving* c = plank.rectangle(100, 32);
    CarvingInfo info;
    info.hCenter.set = true;
    info.hCenter.value = true;
    EXPECT_TRUE(BoardCarving::setCarvingInfo(plank.board.get(), &info));
    EXPECT_TRUE(c->hCentered);
    EXPECT_NEAR(left(c), (1536 - 128) / 2.0, 2);
    EXPECT_FALSE(c->vCentered);
}

TEST(CarvingInfoRecord, RadiiThatShowAlikeInInchesCountAsShared)
{
    // The ribbon shows radii in inches to three places. An oval's radius is
    // half its extent, which is whole board units: at 128 units per inch
    // 128.01, 128.05 and 128.2 all give 128 and read 1.000, 128.7 gives
    // 128.5 and reads 1.004.
    struct Case {
        double first, second;
        bool shared;
    } const cases[] = {{128.01, 128.05, true}, {128, 128.2, true}, {128, 128.7, false}, {128, 128, true}};
    for (const Case& k : cases) {
        Plank plank;
        SummaryHost host;
        Carving* newest = nullptr;
        for (double r : {k.second, k.first}) {
            auto* c = new Carving(plank.board.get(), 0, Carving::OvalOutline);
            const double x = 300 + r * (r == k.first ? 0 : 3);
            const QPointF at[3] = {QPointF(x, 400), QPointF(x + r, 400), QPointF(x, 400 + r)};
            for (int i = 0; i < 3; ++i) {
                auto* v = new Vertex(c, i == 0 ? Vertex::ConstructionPoint : Vertex::OutlinePoint, at[i].x(),
                                     at[i].y());
                c->vertices().append(v);
                v->inList = true;
            }
            c->updateVertices(false);
            c->closed = true;
            c->setSelected(true, false);
            newest = c;
        }
        BoardCarving::updateCarvingInfo(plank.board.get(), &host);
        EXPECT_TRUE(host.summary.radius.offered) << k.first << " " << k.second;
        EXPECT_EQ(host.summary.radius.set, k.shared) << k.first << " " << k.second;
        EXPECT_DOUBLE_EQ(host.summary.radius.value, newest->radius()) << "the newest carving gives the value";
    }
}
