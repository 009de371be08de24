// Laser layers: slicing the selected relief (layer count and its question,
// the slicer's failure, layout rows, kerf, guides, hiding and undo, releasing
// the slices once), a layer outline's cut carving and its pass depth, and the
// layer wizard's outcomes; and the command on the real renderer and layer
// slicer.
#include "CommandScript.h"
#include "EditorFixture.h"
#include "support/NullRenderService.h"

#include "board/BoardLayerSlicer.h"
#include "board/LayerSlice.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "carving/LaserMaterial.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "editor/LayerSliceDialogs.h"
#include "generators/LayerSlicer.h"
#include "geometry/Path.h"
#include "render/BoardRenderer.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace slicetest {

namespace {

// The outline is closed by repeating the first point as the fifth. The path is allocated here and
// handed to the caller; in a slice it stays with the slice until it is taken over or released.
Path* rectPath(double x, double y, double w, double h)
{
    auto* p = new Path();
    p->put(x, y, 0);
    p->put(x + w, y, 0);
    p->put(x + w, y + h, 0);
    p->put(x, y + h, 0);
    p->put(x, y, 0);
    return p;
}

QRectF extentOf(Carving* c)
{
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// The renderer's slicing stand-in: a relief of a fixed height cut into as
// many layers as the settings give, each layer's outlines from `layer`
// (default: the source's rectangle).
class SlicingService : public NullRenderService {
public:
    // Installed for as long as it lives. The destructor leaves no service at all in place rather
    // than putting an earlier one back.
    SlicingService() { setInstance(this); }
    ~SlicingService() override { setInstance(nullptr); }

    // The command calls this twice: first with a limit of one layer to learn the relief's height,
    // then with the dialog's values for the real slicing. Both requests are recorded, including
    // one that goes on to fail.
    bool sliceRelief(Board*, const QList<Carving*>& carvings, const LayerSliceSpec& spec, QList<LayerSlice>& slices,
                     double* height, QString& error) override
    {
        freeLayerSlices(slices);
        specs.append(spec);
        sliced = carvings;
        if (height)
            *height = reliefHeight;
        // The request for the height is let through even when failure is asked for. The command
        // therefore reaches the dialog, and the error comes from the slicing itself.
        if (fail && spec.maxLayers != 1) {
            error = QStringLiteral("Slicing produced no layers.");
            return false;
        }
        // The small allowance keeps a quotient that lands a hair above a whole number from gaining
        // a layer: a height of 1 at 1/65 inch has to give 65, not 66.
        const int wanted = int(std::ceil(reliefHeight / spec.thickness - 1e-9));
        // The limit in the request caps the count, so 65 wanted layers with a limit of 64 give 64.
        // At least one layer comes back, even for a relief of height 0.
        const int n = std::min(wanted, std::max(1, spec.maxLayers));
        for (int i = 0; i < n; ++i) {
            LayerSlice s;
            s.z = i * spec.thickness;
            // New paths are made for each layer and go out with the slices, so no two layers share
            // an outline.
            s.paths = layer ? layer(i) : QList<Path*>{rectPath(100, 100, 256, 128)};
            // The piece count is set apart from the paths, which lets a test claim several islands
            // while supplying a single outline.
            s.pieces = piecesPerLayer;
            slices.append(s);
        }
        return true;
    }

    double reliefHeight = 1.0;
    bool fail = false;
    int piecesPerLayer = 1;
    // Gives the outlines for a layer index, counted from 0 at the bottom; left empty, the default
    // rectangle is used.
    std::function<QList<Path*>(int)> layer;
    QList<LayerSliceSpec> specs;
    QList<Carving*> sliced;
};

// The slicing dialog's stand-in: fixed answers, what it was shown recorded.
class FixedSliceDialog : public LaserSliceDialogLauncher {
public:
    FixedSliceDialog() { setInstance(this); }
    ~FixedSliceDialog() override { setInstance(nullptr); }
    bool run(QWidget*, double reliefHeight, bool metric, const LaserMaterial* material,
             LaserSliceValues* out) override
    {
        // Counted before the answer is looked at, so a refused dialog counts as a run too.
        ++runs;
        shownHeight = reliefHeight;
        shownMetric = metric;
        // No material may be passed in; that is recorded as an empty name.
        shownMaterial = material ? material->name : QString();
        // The caller's values are written on acceptance alone, so cancelling leaves them as they
        // were.
        if (accept)
            *out = values;
        return accept;
    }
    LaserSliceValues values;
    bool accept = true;
    int runs = 0;
    double shownHeight = 0;
    // Starts as true so that a test expecting inches fails if the dialog was not run.
    bool shownMetric = true;
    QString shownMaterial;
};

// A slicer that only releases, recording how many slices and outlines each
// release found.
class ReleaseCounter : public BoardLayerSlicer {
public:
    ReleaseCounter() { setInstance(this); }
    ~ReleaseCounter() override { setInstance(nullptr); }
    QList<LayerSlice> slice(const Pattern&, const LayerSliceSpec&, int, int, QString*) override { return {}; }
    void free(QList<LayerSlice>& slices) override
    {
        // The counts are taken before the release, which empties the list. Slices whose outlines
        // were already taken over add 0 paths.
        int paths = 0;
        for (const LayerSlice& s : slices)
            paths += int(s.paths.size());
        released.append({int(slices.size()), paths});
        freeLayerSlices(slices);
    }
    struct Release {
        int slices;
        int paths;
    };
    QList<Release> released;
};

// Gives the wizard's two answers separately, whether it was accepted and how many boards it made.
// No board is really made; the number is simply returned.
class FixedWizard : public LayerSliceWizardLauncher {
public:
    FixedWizard() { setInstance(this); }
    ~FixedWizard() override { setInstance(nullptr); }
    bool run(QWidget*, Board* reference) override
    {
        seen = reference;
        return accept;
    }
    int createBoards() override { return boards; }
    void presetPattern(const Pattern&, const QString&) override {}
    Board* seen = nullptr;
    bool accept = true;
    int boards = 2;
};

// The view is not given the board in SetUp, so a test can begin with a view that has none.
class Slicing : public ::testing::Test {
public:
    void SetUp() override { board = makeBoard(1536, 1024); }
    void TearDown() override
    {
        // The view lets go of the board before the test deletes it.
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

// The outline keeps its place and its size, and the new carving does not join the selection.
// Without a board or without a path there is no carving, and null is returned.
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
    // Set before the carving is made, because the pass depth is worked out from the material as
    // its cut is set up.
    board->laserMaterial().cutPasses = 3;
    const Path p = square(100, 200, 300);
    Carving* c = BoardEditor::makeCutCarving(board, 0, &p, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->currentCut, nullptr);
    EXPECT_TRUE(c->currentCut->fullDepth);
    // Three passes of 32 units add up to 96, or 0.75 inch at 128 units per inch.
    EXPECT_EQ(double(c->currentCut->cutMaxPassDepth), 32.0);
}

// The source is a selected rectangle from (100, 100) to (356, 228), and its bottom edge at 228 is
// what the expected rows are measured from. The view learns of the board through the selection
// fields alone; the test owns the board and deletes it.
class SliceToLayers : public ::testing::Test {
public:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        source = makeOutline(board, {{100, 100}, {356, 100}, {356, 228}, {100, 228}}, true);
        source->setSelected(true, false);
        view.selBoard = board;
        view.selFaceIndex = 0;
        // The dialog's values are in inches. With the relief of height 1 this thickness gives 8
        // layers.
        dialog.values.thickness = 0.125;
        dialog.values.gap = 0.25; // 32 units
    }
    void TearDown() override { delete board; }

    // Whatever the command has put on face 0: each carving there apart from the source.
    QList<Carving*> added() const
    {
        QList<Carving*> out;
        CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            if (n != source)
                out.append(static_cast<Carving*>(n));
        return out;
    }
    // Layers are cut out and guides are not, so the flag tells them apart. The result is sorted by
    // row and then from left to right, which is the order in which the layers are laid out.
    QList<Carving*> cuts(bool cutOut) const
    {
        QList<Carving*> out;
        for (Carving* c : added())
            if (c->cutOut == cutOut)
                out.append(c);
        std::sort(out.begin(), out.end(), [](Carving* a, Carving* b) {
            const QRectF ra = extentOf(a), rb = extentOf(b);
            // Rows are told apart by exact height, so carvings count as one row when their tops
            // are equal.
            return ra.y() != rb.y() ? ra.y() < rb.y() : ra.x() < rb.x();
        });
        return out;
    }

    FakeEditorHost host;
    ScriptedCommandDialogs dialogs;
    SlicingService service;
    FixedSliceDialog dialog;
    TestEditor view;
    Board* board = nullptr;
    Carving* source = nullptr;
};

// Without a selection the command gives up silently. With one that has no height it warns and
// stops before the dialog is run.
TEST_F(SliceToLayers, NeedsASelectedCarvingWithARelief)
{
    view.selBoard = nullptr;
    EXPECT_FALSE(view.sliceToLayers());
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    view.selBoard = board;
    service.reliefHeight = 0;
    EXPECT_FALSE(view.sliceToLayers());
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, int(CommandDialogs::Warning));
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Slice to Layers"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("The selection has no carved relief to slice into layers."));
    EXPECT_EQ(dialog.runs, 0);
    EXPECT_TRUE(added().isEmpty());
}

TEST_F(SliceToLayers, TheDialogSeesTheReliefAndTheNamedMaterial)
{
    dialog.accept = false;
    EXPECT_FALSE(view.sliceToLayers());
    EXPECT_DOUBLE_EQ(dialog.shownHeight, 1.0);
    // The board works in inches, so the dialog is not asked to show metric values.
    EXPECT_FALSE(dialog.shownMetric);
    EXPECT_TRUE(dialog.shownMaterial.isEmpty());
    EXPECT_EQ(service.sliced, QList<Carving*>{source});
    EXPECT_TRUE(added().isEmpty());

    board->laserMaterial().name = QStringLiteral("Birch ply");
    // The dialog is still set to refuse; this second run is made to see the name it is shown.
    view.sliceToLayers();
    EXPECT_EQ(dialog.shownMaterial, QStringLiteral("Birch ply"));
}

// The limit itself is allowed: 64 layers come without a question, while 65 bring it up. Answering
// no makes nothing, and answering yes makes the first 64.
TEST_F(SliceToLayers, LayerCountFromTheStockAndTheQuestionBeyondSixtyFour)
{
    // Small layers, so that every stack fits the board.
    service.layer = [](int) { return QList<Path*>{rectPath(100, 100, 16, 16)}; };
    struct Case {
        double thickness;
        QList<bool> answers;
        bool asked;
        bool done;
        int layers;
    } const cases[] = {
        {0.125, {}, false, true, 8},
        {1.0 / 64, {}, false, true, 64},
        {1.0 / 65, {false}, true, false, 0},
        {1.0 / 65, {true}, true, true, 64},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "1/" << 1 / k.thickness << " inch, answers " << k.answers.size());
        // The layers of the case before are taken away, so that the count below belongs to this
        // case alone.
        for (Carving* c : added())
            c->remove(false);
        dialogs.boxes.clear();
        dialogs.answers = k.answers;
        service.specs.clear();
        dialog.values.thickness = k.thickness;
        EXPECT_EQ(view.sliceToLayers(), k.done);
        EXPECT_EQ(int(added().size()), k.layers);
        if (k.asked) {
            ASSERT_FALSE(dialogs.boxes.isEmpty());
            EXPECT_EQ(dialogs.boxes[0].kind, int(CommandDialogs::Question));
            EXPECT_EQ(dialogs.boxes[0].text,
                      QStringLiteral("That thickness gives 65 layers. Only the first 64 will be created.\n\nContinue?"));
        } else {
            EXPECT_TRUE(dialogs.boxes.isEmpty());
        }
        if (k.done) {
            ASSERT_EQ(service.specs.size(), 2) << "the height, then the slicing";
            // The second request is the real slicing. It leaves the layer count at 0 and sets the
            // limit to 64, so the number of layers follows from the thickness.
            const LayerSliceSpec& spec = service.specs[1];
            EXPECT_DOUBLE_EQ(spec.thickness, k.thickness);
            EXPECT_EQ(spec.count, 0);
            EXPECT_EQ(spec.maxLayers, 64);
            EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Slice to Layers"));
        }
    }
}

TEST_F(SliceToLayers, TheSlicersFailureIsShownAndNothingIsRecorded)
{
    Undo* history = board->undoHistory();
    history->checkPoint(QStringLiteral("Before"));
    // Taken after the checkpoint, so an event that the failed command left behind would show up as
    // a larger number.
    const qsizetype events = history->events.size();
    service.fail = true;
    // Hiding is asked for as well, to show that the source is not hidden until the slicing has
    // worked.
    dialog.values.hideSource = true;
    EXPECT_FALSE(view.sliceToLayers());
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, int(CommandDialogs::Warning));
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Slice to Layers"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Slicing produced no layers."));
    // No step opened (a new one would follow, an empty one be renamed).
    ASSERT_EQ(history->events.size(), events);
    auto* last = dynamic_cast<UndoEv1<QString>*>(history->events.last());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->value1, QStringLiteral("Before"));
    EXPECT_FALSE(source->hidden);
    EXPECT_TRUE(added().isEmpty());
}

// The first layer goes to x = 32 and y = 228 + 32 = 260. The second shares the row, one gap after
// the first one's right edge: 32 + 256 + 32 = 320.
TEST_F(SliceToLayers, RowsStartOneGapBelowTheReliefAndOneGapFromTheLeft)
{
    dialog.values.thickness = 0.5; // two layers
    ASSERT_TRUE(view.sliceToLayers());
    const QList<Carving*> layers = cuts(true);
    ASSERT_EQ(layers.size(), 2);
    // Kerf 0: the slicer's outlines as they are.
    const QRectF first = extentOf(layers[0]), second = extentOf(layers[1]);
    EXPECT_NEAR(first.x(), 32, 1);
    EXPECT_NEAR(first.y(), 228 + 32, 1);
    EXPECT_NEAR(first.width(), 256, 1);
    EXPECT_NEAR(first.height(), 128, 1);
    EXPECT_NEAR(second.x(), 32 + 256 + 32, 1);
    EXPECT_NEAR(second.y(), first.y(), 1);
    for (Carving* c : layers) {
        EXPECT_FALSE(c->selected);
        ASSERT_NE(c->currentCut, nullptr);
        EXPECT_TRUE(c->currentCut->fullDepth);
    }
    EXPECT_TRUE(cuts(false).isEmpty()) << "no guides asked for";
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_FALSE(source->hidden);
}

// A kerf of 0.125 inch is 16 units, half of it on each side, so the 256 x 128 layer becomes 272 x
// 144. Its left edge still lies at 32: the gap is measured to the grown outline, not to the one
// from the slicer.
TEST_F(SliceToLayers, AKerfGrowsEachOutlineByHalfOfIt)
{
    dialog.values.thickness = 1.0;
    dialog.values.kerf = 0.125; // 8 units on each side
    ASSERT_TRUE(view.sliceToLayers());
    const QList<Carving*> layers = cuts(true);
    ASSERT_EQ(layers.size(), 1);
    const QRectF r = extentOf(layers[0]);
    EXPECT_NEAR(r.width(), 256 + 16, 1.5);
    EXPECT_NEAR(r.height(), 128 + 16, 1.5);
    EXPECT_NEAR(r.x(), 32, 1);
}

TEST_F(SliceToLayers, OnlyLayersPastTheBottomEdgeAreReported)
{
    // Wider than the face: each starts a row of its own, and the stack of
    // two still ends above the bottom edge.
    service.layer = [](int) { return QList<Path*>{rectPath(0, 100, 1600, 100)}; };
    // Two layers of 1600 units on a face 1536 wide. The rows start at 260 and 392 and the lower
    // one ends at 492, far above the bottom at 1024, so running past the right edge alone brings
    // no warning.
    dialog.values.thickness = 0.5;
    ASSERT_TRUE(view.sliceToLayers());
    QList<Carving*> layers = cuts(true);
    ASSERT_EQ(layers.size(), 2);
    EXPECT_NEAR(extentOf(layers[0]).x(), 32, 1);
    EXPECT_NEAR(extentOf(layers[1]).x(), 32, 1);
    EXPECT_NEAR(extentOf(layers[1]).y(), 260 + 100 + 32, 1);
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    // The first stack is removed so that the count and the order below apply to the second one
    // alone.
    for (Carving* c : added())
        c->remove(false);
    // Five 256 x 400 layers to a row; the sixth starts a second row that
    // passes the bottom edge.
    service.layer = [](int) { return QList<Path*>{rectPath(100, 100, 256, 400)}; };
    // Each layer with its gap takes 288 units, so a sixth would start at 32 + 5 * 288 = 1472 and
    // end past the right edge at 1536. It opens a row at 260 + 400 + 32 = 692 instead, which ends
    // at 1092, below the face's 1024.
    dialog.values.thickness = 1.0 / 6;
    ASSERT_TRUE(view.sliceToLayers());
    layers = cuts(true);
    ASSERT_EQ(layers.size(), 6);
    EXPECT_NEAR(extentOf(layers[5]).x(), 32, 1);
    EXPECT_NEAR(extentOf(layers[5]).y(), 260 + 400 + 32, 1);
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, int(CommandDialogs::Warning));
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("6 layers were created, but they do not all fit on this board. Enlarge the board or "
                             "move the layers that hang off the edge."));
}

// Two layers with two pieces each make the 4 in the message. Each layer here has a single outline,
// so the total comes from the slices' piece counts and not from their paths.
TEST_F(SliceToLayers, LayersSplitIntoIslandsAreReported)
{
    service.piecesPerLayer = 2;
    dialog.values.thickness = 0.5;
    ASSERT_TRUE(view.sliceToLayers());
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, int(CommandDialogs::Information));
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("2 layers created, 4 pieces in all - some layers are split into separate islands that "
                             "have to be placed individually. Raise the smallest-piece setting to merge or drop the "
                             "small ones."));
}

TEST_F(SliceToLayers, GuidesShowWhereTheNextLayerSits)
{
    // Each layer 16 units smaller on every side than the one below it.
    service.layer = [](int i) {
        return QList<Path*>{rectPath(100 + 16 * i, 100 + 16 * i, 256 - 32 * i, 160 - 32 * i)};
    };
    // Three layers of 256 x 160, 224 x 128 and 192 x 96 units.
    dialog.values.thickness = 1.0 / 3;
    dialog.values.guides = true;
    ASSERT_TRUE(view.sliceToLayers());
    const QList<Carving*> layers = cuts(true);
    const QList<Carving*> guides = cuts(false);
    ASSERT_EQ(layers.size(), 3);
    ASSERT_EQ(guides.size(), 2) << "on layers 1 and 2, none on the top layer";
    // Layer j carries the outline of layer j + 1. The guide keeps the offset of 16 that the two
    // outlines had in the relief, wherever on the board the layer itself was laid out.
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const QRectF under = extentOf(layers[j]), guide = extentOf(guides[j]);
        EXPECT_NEAR(guide.x() - under.x(), 16, 1);
        EXPECT_NEAR(guide.y() - under.y(), 16, 1);
        EXPECT_NEAR(guide.width(), 256 - 32 * (j + 1), 1);
        EXPECT_NEAR(guide.height(), 160 - 32 * (j + 1), 1);
        EXPECT_FALSE(guides[j]->selected);
    }
}

// The undo gives back the board as it was: the layers gone and the source
// shown again (a relief left hidden would silently drop out of the carve),
// the saved bytes those from before; the redo hides it again.
TEST_F(SliceToLayers, UndoRemovesTheLayersAndShowsTheSourceAgain)
{
    // Saves the whole board to memory, so the comparison also covers state that the count of
    // layers and the source's flag do not show.
    auto bytes = [this] {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        return board->save(&fio) ? out : QByteArray("unsaved");
    };
    // Taken before the command runs; the state after the undo has to match it byte for byte.
    const QByteArray before = bytes();
    dialog.values.thickness = 0.5;
    dialog.values.hideSource = true;
    ASSERT_TRUE(view.sliceToLayers());
    EXPECT_TRUE(source->hidden);
    EXPECT_EQ(added().size(), 2);
    // A single undo takes back both the layers and the hiding, so they belong to one step.
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_TRUE(added().isEmpty());
    EXPECT_FALSE(source->hidden);
    EXPECT_EQ(bytes(), before);
    ASSERT_TRUE(board->undoHistory()->redo(nullptr));
    EXPECT_TRUE(source->hidden);
    EXPECT_EQ(added().size(), 2);
}

TEST_F(SliceToLayers, TheSlicesAreReleasedOnce)
{
    ReleaseCounter slicer;
    dialog.values.thickness = 1.0 / 3;
    ASSERT_TRUE(view.sliceToLayers());
    // The height's single slice, then the stack's layers with their outlines
    // already taken over; any later release finds the list empty.
    ASSERT_GE(slicer.released.size(), 2);
    // The request for the height is limited to one layer, whatever the thickness.
    EXPECT_EQ(slicer.released[0].slices, 1);
    EXPECT_EQ(slicer.released[1].slices, 3);
    // The outlines belong to the new carvings by now. Had they still been in the slices, this
    // release would have freed paths that the carvings use.
    EXPECT_EQ(slicer.released[1].paths, 0);
    for (int i = 2; i < slicer.released.size(); ++i)
        EXPECT_EQ(slicer.released[i].slices, 0) << "release " << i;

    // Releasing an already released list does nothing.
    QList<LayerSlice> slices{LayerSlice{0, {rectPath(0, 0, 8, 8)}, 1}};
    slicer.free(slices);
    // The first release emptied the list, so this one is recorded with no slices.
    slicer.free(slices);
    EXPECT_EQ(slicer.released.last().slices, 0);
}

TEST_F(Slicing, TheWizardsOutcomes)
{
    EXPECT_FALSE(view.runLayerSlicer()) << "no board at all";
    // Set before the board is handed over, because the fixture deletes the board itself in
    // TearDown.
    view.notOwner = true;
    view.setBoard(board);
    EXPECT_FALSE(view.runLayerSlicer()) << "no wizard installed";

    // The wizard installs itself on construction, so the calls above ran without one and those
    // below find it.
    FixedWizard wizard;
    EXPECT_TRUE(view.runLayerSlicer());
    EXPECT_EQ(wizard.seen, board);
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    // Cancelling is no failure: the command returns false and shows nothing.
    wizard.accept = false;
    EXPECT_FALSE(view.runLayerSlicer());
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    wizard.accept = true;
    // Accepted, but with no boards made; this is the one outcome here that is explained in a
    // message.
    wizard.boards = 0;
    EXPECT_FALSE(view.runLayerSlicer());
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Layer Slicer"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("No parts were placed, so no boards were created."));
}

// The slicer the program installs: the generators' layer slicer.
class GeneratorSlicer : public BoardLayerSlicer {
public:
    GeneratorSlicer() { setInstance(this); }
    ~GeneratorSlicer() override { setInstance(nullptr); }
    QList<LayerSlice> slice(const Pattern& relief, const LayerSliceSpec& spec, int x, int y,
                            QString* error) override
    {
        // Slicing and releasing both go to the generators' slicer, so slices are freed by the same
        // code that made them.
        return LayerSlicer::slice(relief, spec, x, y, error);
    }
    void free(QList<LayerSlice>& slices) override { LayerSlicer::free(slices); }
};

// A stepped pyramid of 40 x 30 cells in four levels, cut 32 units deep with
// a rise of 16 units, selected.
class SliceToLayersOnTheSlicer : public ::testing::Test {
public:
    void SetUp() override
    {
        BoardRenderer::install();
        board = makeBoard(1536, 1024);
        board->renderDeferral = 1;
        relief = new Carving(board, 0, Carving::PatternCarving);
        relief->pattern = Pattern(QStringLiteral("pyramid"));
        relief->pattern.body = new Pattern::Data(40, 30, nullptr, true);
        relief->pattern.body->depth = 4;
        // The level rises by one for each 4 cells from the nearest border: distances 0 to 3 give
        // 1, 4 to 7 give 2, 8 to 11 give 3 and 12 to 14 give 4. The cell (5, 10) is 5 from the
        // left, and 1 + 5 / 4 is 2. The grid is stored row by row, 40 cells to a row.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                relief->pattern.body->grid[y * 40 + x] = float(1 + std::min({x, y, 39 - x, 29 - y}) / 4 % 4);
        // In units, so 32 is a quarter of an inch.
        relief->currentCut->depth = 32;
        relief->currentCut->riseDimension = true;
        relief->currentCut->rise = 16;
        relief->setSelected(true, false);
        view.selBoard = board;
        view.selFaceIndex = 0;
        dialog.values.gap = 0.25;
    }
    void TearDown() override
    {
        BoardRenderService::setInstance(nullptr);
        delete board;
    }
    QList<Carving*> layerCuts() const
    {
        QList<Carving*> out;
        // The cast relies on the root list holding plain carvings, which is so here because these
        // tests make no groups.
        for (CarvingNode* n : board->rootList(0))
            if (n != relief && static_cast<Carving*>(n)->cutOut)
                out.append(static_cast<Carving*>(n));
        // In the order they are laid out: left to right.
        std::sort(out.begin(), out.end(),
                  [](Carving* a, Carving* b) { return extentOf(a).x() < extentOf(b).x(); });
        return out;
    }

    FakeEditorHost host;
    ScriptedCommandDialogs dialogs;
    GeneratorSlicer slicer;
    FixedSliceDialog dialog;
    TestEditor view;
    Board* board = nullptr;
    Carving* relief = nullptr;
};

TEST_F(SliceToLayersOnTheSlicer, EverySheetOfTheReliefBecomesACutOut)
{
    // The dialog is shown the relief's height; a quarter of it per sheet
    // gives four sheets.
    dialog.accept = false;
    EXPECT_FALSE(view.sliceToLayers());
    // The height comes from the renderer, so it is learnt from a refused run of the dialog before
    // a thickness is chosen to fit it.
    const double height = dialog.shownHeight;
    ASSERT_GT(height, 0);
    EXPECT_LT(height, 32.0 / 128);

    dialog.accept = true;
    // A shade more than a quarter, so the height divided by it is about 3.996 and rounds up to 4.
    // An exact quarter could come out just above 4 and ask for a fifth sheet.
    dialog.values.thickness = height / 4 * 1.001;
    ASSERT_TRUE(view.sliceToLayers());
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    const QList<Carving*> cuts = layerCuts();
    ASSERT_EQ(cuts.size(), 4);
    // Each sheet smaller than the one below it (the pyramid's rings are 4
    // cells wide), the lowest round the whole carving; all laid out one gap
    // below the relief.
    double x = 0, y = 0, w = 0, h = 0;
    relief->dimensions(&x, &y, &w, &h);
    double lastWidth = 1e9;
    for (Carving* c : cuts) {
        const QRectF r = extentOf(c);
        if (c != cuts[0]) {
            // Each level is 4 cells narrower on both sides, which takes 8 units off the width.
            EXPECT_NEAR(r.width(), lastWidth - 8, 1);
        }
        lastWidth = r.width();
        // One gap is 32 units; the 31 leaves a unit for rounding in the traced outline.
        EXPECT_GE(r.y(), y + h + 31);
        ASSERT_NE(c->currentCut, nullptr);
        EXPECT_TRUE(c->currentCut->fullDepth);
    }
    // The lowest sheet goes round all 40 x 30 cells, and its outline may lie slightly outside
    // them.
    EXPECT_NEAR(extentOf(cuts[0]).width(), 41, 1.5);
    EXPECT_NEAR(extentOf(cuts[0]).height(), 31, 1.5);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Slice to Layers"));
}

TEST_F(SliceToLayersOnTheSlicer, TheSlicersReasonIsShown)
{
    // The relief is less than a quarter inch high, so this gives at most 16 layers. That stays
    // below 64, and the question about too many layers cannot come up before the warning.
    dialog.values.thickness = 1.0 / 64;
    // The whole relief covers about 0.3 x 0.25 inch, far below this minimum, so no layer keeps a
    // piece. The text shown is the slicer's own reason, not one worded by the command.
    dialog.values.smallestPiece = 100; // square inches: every piece is a scrap
    EXPECT_FALSE(view.sliceToLayers());
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, int(CommandDialogs::Warning));
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral(
                  "Slicing produced no layers -- try a thinner material or a smaller minimum piece size."));
    EXPECT_TRUE(layerCuts().isEmpty());
}

} // namespace

} // namespace slicetest
