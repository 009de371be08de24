// Laser layers: a layer outline's cut carving and its pass depth, and the
// layer wizard's outcomes.
#include "CommandScript.h"
#include "EditorFixture.h"

#include "carving/Cut.h"
#include "carving/LaserMaterial.h"
#include "editor/LayerSliceDialogs.h"
#include "geometry/Path.h"

#include <gtest/gtest.h>

namespace {

class FixedWizard : public LayerSliceWizard {
public:
    FixedWizard() { setInstance(this); }
    ~FixedWizard() override { setInstance(nullptr); }
    bool run(QWidget*, Board* reference) override
    {
        seen = reference;
        return accept;
    }
    int createBoards() override { return boards; }
    Board* seen = nullptr;
    bool accept = true;
    int boards = 2;
};

class Slicing : public ::testing::Test {
public:
    void SetUp() override { board = makeBoard(1536, 1024); }
    void TearDown() override
    {
        view.setBoard(nullptr);
        delete board;
    }
    static Path square(double x, double y, double side)
    {
        Path p;
        p.put(x, y, 0);
        p.put(x + side, y, 0);
        p.put(x + side, y + side, 0);
        p.put(x, y + side, 0);
        p.put(x, y, 0);
        return p;
    }

    FakeEditorHost host;
    ScriptedCommandDialogs dialogs;
    TestEditor view;
    Board* board = nullptr;
};

TEST_F(Slicing, ALayerBecomesAnUnselectedCutOutPathAtItsBounds)
{
    const Path p = square(100, 200, 300);
    Carving* c = BoardEditor::makeCutCarving(board, 0, &p, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->carvingType(), int(Carving::PathCarving));
    EXPECT_TRUE(c->cutOut);
    EXPECT_FALSE(c->selected);
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x, 100, 1);
    EXPECT_NEAR(y, 200, 1);
    EXPECT_NEAR(w, 300, 1);
    EXPECT_NEAR(h, 300, 1);
    EXPECT_EQ(BoardEditor::makeCutCarving(nullptr, 0, &p, nullptr), nullptr);
    EXPECT_EQ(BoardEditor::makeCutCarving(board, 0, nullptr, nullptr), nullptr);
}

TEST_F(Slicing, ThreeCutPassesShareTheBoardsThickness)
{
    board->laserMaterial().name = QStringLiteral("Birch ply");
    board->laserMaterial().cutPasses = 3;
    const Path p = square(100, 200, 300);
    Carving* c = BoardEditor::makeCutCarving(board, 0, &p, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->currentCut, nullptr);
    EXPECT_TRUE(c->currentCut->fullDepth);
    EXPECT_EQ(double(c->currentCut->cutMaxPassDepth), 32.0);
}

TEST_F(Slicing, TheWizardsOutcomes)
{
    EXPECT_FALSE(view.runLayerSlicer()) << "no board at all";
    view.notOwner = true;
    view.setBoard(board);
    EXPECT_FALSE(view.runLayerSlicer()) << "no wizard installed";

    FixedWizard wizard;
    EXPECT_TRUE(view.runLayerSlicer());
    EXPECT_EQ(wizard.seen, board);
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    wizard.accept = false;
    EXPECT_FALSE(view.runLayerSlicer());
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    wizard.accept = true;
    wizard.boards = 0;
    EXPECT_FALSE(view.runLayerSlicer());
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Layer Slicer"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("No parts were placed, so no boards were created."));
}

} // namespace
