// What template boards get: the lock convention, unlocking of cut-outs, the
// repair of shrunk reliefs, pattern reduction, the audit, scaling to a
// requested size (undone whole when it fails) and the pictures.
#include "TemplateFixtures.h"

#include "carving/CarvingGroup.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "render/BoardRenderer.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace TemplateFixtures;

namespace {

// Text carries a font family, which the audit test varies; the other tests only need the carving
// to count as text.
Carving* textCarving(Board* board, const QString& text, const QString& family = QStringLiteral("DejaVu Sans"))
{
    auto* c = new Carving(board, 0, Carving::PatternCarving);
    c->pattern = Pattern(QStringLiteral("Text"), text, nullptr, {}, QFont(family), 0, 0, Pattern::Raster, false);
    return c;
}

// A relief of w x h pixels at the resolution, placed width x (width * h / w) units.
Carving* relief(Board* board, int w, int h, double width, int resolution = 128)
{
    std::vector<float> heights(size_t(w) * h, 1000.0f);
    Pattern p(QStringLiteral("Relief"), w, h, heights.data(), 1 << 20, 0, 0, 0, 0);
    // Set after construction so that tests start from known numbers, whatever the constructor
    // worked out.
    p.body->resolution = resolution;
    p.body->rise = 0.25f;
    // The height follows the pixel proportions: 135 x 90 pixels placed 900 wide are 600 high.
    return new Carving(board, 0, p, 100, 100, width, width * h / w, 0);
}

// A rectangle 20 units inside each edge of the face; on a face 1536 wide it is 1496 wide.
Carving* border(Board* board)
{
    return TestOutlines::rectangle(board, 0, 20, 20, board->faceWidthUnits(0) - 40, board->faceHeightUnits(0) - 40);
}

// The board in its saved form. Comparing two of these shows whether a refused or failed operation
// left a trace in anything that is saved.
QByteArray record(Board* board)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(board->save(&fio));
    fio.close();
    return bytes;
}

TEST(LockConvention, StructureLockedPersonalPartsFree)
{
    auto board = plank();
    Carving* text = textCarving(board.get(), QStringLiteral("Oak"));
    Carving* plain = relief(board.get(), 64, 64, 256);
    Carving* edge = border(board.get());
    text->lock(true, false);
    plain->lock(true, false);
    auto* borders = new CarvingGroup(board.get(), 0, nullptr);
    Carving* inner = TestOutlines::rectangle(board.get(), 0, 50, 50, 100, 100);
    inner->moveTo(borders, nullptr);
    auto* mixed = new CarvingGroup(board.get(), 0, nullptr);
    // Locked at first, to show that a group holding a personal part is opened even though the
    // border inside it gets locked.
    mixed->lock(true, false);
    Carving* mixedBorder = TestOutlines::rectangle(board.get(), 0, 60, 60, 100, 100);
    Carving* mixedText = textCarving(board.get(), QStringLiteral("Elm"));
    mixedBorder->moveTo(mixed, nullptr);
    mixedText->moveTo(mixed, nullptr);

    // The six changes: text, plain and mixed are unlocked; edge, borders and mixedBorder are
    // locked. The inner rectangle and mixedText already stand as the convention wants and are not
    // counted.
    EXPECT_EQ(TemplateCatalog::applyLockConvention(board.get(), true), 6);
    EXPECT_FALSE(text->locked);
    EXPECT_FALSE(plain->locked);
    EXPECT_TRUE(edge->locked);
    EXPECT_TRUE(borders->locked);
    EXPECT_FALSE(inner->locked); // a structural group is locked whole
    EXPECT_FALSE(mixed->locked);
    EXPECT_TRUE(mixedBorder->locked);
    EXPECT_FALSE(mixedText->locked);
    // A second pass finds nothing to change, so the count tells changes made and not carvings
    // visited.
    EXPECT_EQ(TemplateCatalog::applyLockConvention(board.get(), true), 0);
    EXPECT_EQ(TemplateCatalog::applyLockConvention(nullptr, true), 0);
}

TEST(LockConvention, UnlockCutoutsUnlocksThemAndTheGroupsAboveThem)
{
    auto board = plank();
    auto* group = new CarvingGroup(board.get(), 0, nullptr);
    Carving* cut = TestOutlines::rectangle(board.get(), 0, 100, 100, 400, 300);
    cut->forceCutOut(true, false);
    cut->moveTo(group, nullptr);
    cut->lock(true, false);
    group->lock(true, false);
    Carving* locked = border(board.get());
    locked->lock(true, false);
    // Counts the cut-out and its group. The locked border is no cut-out and lies outside the
    // group, so it stays locked.
    EXPECT_EQ(TemplateCatalog::unlockCutouts(board.get(), false), 2);
    EXPECT_FALSE(cut->locked);
    EXPECT_FALSE(group->locked);
    EXPECT_TRUE(locked->locked);
    EXPECT_EQ(TemplateCatalog::unlockCutouts(board.get(), false), 0);
}

TEST(RepairShrunkRise, OnlyReliefsAtTwentyThirdsUnitsAPixel)
{
    struct Row {
        int pixels;
        int resolution;
        bool repaired;
    };
    // 900 units over 135 pixels are 6.667 units a pixel, the ratio looked for. 140 pixels give
    // 6.43 and are left alone, as is the right ratio at resolution 256.
    for (const Row& r : {Row{135, 128, true}, Row{140, 128, false}, Row{135, 256, false}}) {
        auto board = plank();
        Carving* c = relief(board.get(), r.pixels, 90, 900, r.resolution);
        board->undoHistory()->setState(true, false, true);
        EXPECT_EQ(TemplateCatalog::repairShrunkRise(board.get()), r.repaired ? 1 : 0) << r.pixels;
        if (r.repaired) {
            // 128 / 6.667 is 19.2, kept as 19; the rise is divided by the same ratio, 0.25 / 6.667
            // = 0.0375.
            EXPECT_EQ(c->pattern.body->resolution, 19);
            EXPECT_NEAR(c->pattern.body->rise, 0.25 / (900.0 / 135), 1e-6);
            // The repair must not look like an edit: no modified mark and no undo step.
            EXPECT_FALSE(board->undoHistory()->modified);
            EXPECT_TRUE(board->undoHistory()->events.isEmpty());
        } else {
            EXPECT_EQ(c->pattern.body->resolution, r.resolution);
            EXPECT_FLOAT_EQ(c->pattern.body->rise, 0.25f);
        }
    }
}

TEST(ShrinkPatterns, FactorZeroDoesNothing)
{
    auto board = plank();
    Carving* c = relief(board.get(), 512, 512, 256);
    // Tried first, while the relief still has its full 512 pixels; the next call changes it.
    EXPECT_EQ(TemplateCatalog::shrinkPatterns(board.get(), 0), 0);
    EXPECT_EQ(c->pattern.width(), 512);
    EXPECT_EQ(TemplateCatalog::shrinkPatterns(board.get(), 0.15), 1);
    // Only that it shrank is checked; the exact width is left open.
    EXPECT_LT(c->pattern.width(), 512);
    EXPECT_EQ(TemplateCatalog::shrinkPatterns(nullptr, 0.15), 0);
}

TEST(Audit, FontsAndBits)
{
    auto board = plank();
    textCarving(board.get(), QStringLiteral("Oak"), QStringLiteral("zeta Sans"));
    textCarving(board.get(), QStringLiteral("Elm"), QStringLiteral(".Missing Font"));
    textCarving(board.get(), QStringLiteral("Ash"), QStringLiteral("Alpha"));
    const TemplateCatalog::Audit audit = TemplateCatalog::auditBoard(board.get());
    // The list is in sorted order, not in the order the texts were added.
    EXPECT_EQ(audit.fonts, QStringList({".Missing Font", "Alpha", "zeta Sans"}));
    EXPECT_EQ(audit.unidentifiedFonts, QStringList{".Missing Font"});
    // A font that could not be identified is listed as such and not a second time as not cleared.
    EXPECT_FALSE(audit.notClearedFonts.contains(QStringLiteral(".Missing Font")));
    // Whether the fonts could be checked depends on the setup the test runs in. Without a check
    // the list has to be empty, so that unknown is not reported as not cleared.
    if (!audit.fontsChecked)
        EXPECT_TRUE(audit.notClearedFonts.isEmpty());
    else
        EXPECT_EQ(audit.notClearedFonts, QStringList({"Alpha", "zeta Sans"}));
    const TemplateCatalog::Audit none = TemplateCatalog::auditBoard(nullptr);
    EXPECT_TRUE(none.fonts.isEmpty());
    EXPECT_FALSE(none.fontsChecked);
}

struct Box {
    double x, y, w, h;
};

// The corner and size the carving reports, in board units; the centre is x + w / 2, y + h / 2.
Box boxOf(Carving* c)
{
    Box b{};
    c->dimensions(&b.x, &b.y, &b.w, &b.h);
    return b;
}

TEST(ScaleBoard, TwelveByEightToTwentyFourBySixteenIsOneUndoStep)
{
    auto board = sign();
    // Emptied so that the undo at the end can only take back the scaling.
    board->undoHistory()->clear();
    // Relies on the order in which sign() leaves its carvings: the middle one first in the root
    // list, the outer one last.
    Carving* outer = static_cast<Carving*>(board->rootList(0).last());
    Carving* middle = static_cast<Carving*>(board->rootList(0).first());
    const Box outerBefore = boxOf(outer), middleBefore = boxOf(middle);
    ASSERT_TRUE(TemplateCatalog::scaleBoard(board.get(), 24, 16));
    EXPECT_EQ(board->upm, 128);
    // 24 x 128 = 3072 and 16 x 128 = 2048, twice the old face both ways, so each carving should
    // double as well.
    EXPECT_EQ(board->faceWidthUnits(0), 3072);
    EXPECT_EQ(board->faceHeightUnits(0), 2048);
    EXPECT_EQ(board->faceDepthUnits(0), 96);
    for (auto [c, before] : {std::pair{outer, outerBefore}, std::pair{middle, middleBefore}}) {
        const Box after = boxOf(c);
        // Sizes may be off by 1 % of the doubled value, and centres by 1.5 units from the middle
        // of the new face, (1536, 1024).
        EXPECT_NEAR(after.w, 2 * before.w, 0.01 * 2 * before.w);
        EXPECT_NEAR(after.h, 2 * before.h, 0.01 * 2 * before.h);
        EXPECT_NEAR(after.x + after.w / 2, 1536, 1.5);
        EXPECT_NEAR(after.y + after.h / 2, 1024, 1.5);
    }
    // A single undo has to bring back both the face and the carvings.
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(board->faceWidthUnits(0), 1536);
    EXPECT_EQ(board->faceHeightUnits(0), 1024);
    EXPECT_NEAR(boxOf(outer).w, outerBefore.w, 1);
}

TEST(ScaleBoard, ThirtyByThirtyAtFiveTwelveWorksAtTwoFiftySix)
{
    auto board = sign(512);
    const Box before = boxOf(static_cast<Carving*>(board->rootList(0).last()));
    ASSERT_TRUE(TemplateCatalog::scaleBoard(board.get(), 30, 30));
    // At 512 the side would be 30 x 512 = 15360 units; the board drops to 256 and gets 7680.
    EXPECT_EQ(board->upm, 256);
    EXPECT_EQ(board->faceWidthUnits(0), 7680);
    EXPECT_EQ(board->faceHeightUnits(0), 7680);
    const Box after = boxOf(static_cast<Carving*>(board->rootList(0).last()));
    // From 12 to 30 is 2.5 times, but with half as many units to the measure the width in units
    // grows only 1.25 times.
    EXPECT_NEAR(after.w / before.w, 1.25, 0.0125);
}

TEST(ScaleBoard, Refusals)
{
    auto board = sign();
    const QByteArray saved = record(board.get());
    EXPECT_FALSE(TemplateCatalog::scaleBoard(nullptr, 24, 16));
    // Zero, negative, not a number and far too large. All are tried on the same board, so the one
    // comparison at the end covers every refusal.
    for (auto [l, w] : {std::pair{0.0, 16.0}, {24.0, -1.0}, {NAN, 16.0}, {1e9, 16.0}})
        EXPECT_FALSE(TemplateCatalog::scaleBoard(board.get(), l, w)) << l << " x " << w;
    // A board without carvings is refused even for a valid size.
    auto empty = plank();
    EXPECT_FALSE(TemplateCatalog::scaleBoard(empty.get(), 24, 16));
    EXPECT_EQ(record(board.get()), saved);
}

class PinnedScale : public ::testing::Test {
protected:
    // Holds every vertex of the carving where it is: no scale can reach it.
    // The ties go with the carving's vertices when the board does.
    void pin(Carving* c)
    {
        for (Vertex* v : c->vertices()) {
            pins.push_back(std::make_unique<ConsPoint>(v->ConsPoint::x, v->ConsPoint::y, true));
            auto* d = new DistanceCons(v, pins.back().get(), ConsValue::zero(), 0, nullptr);
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE(d->activate(SolveThorough, nullptr));
        }
    }
    // Owned by the fixture, which is destroyed after the test body and its local board, so the
    // points outlast the constraints tied to them.
    std::vector<std::unique_ptr<ConsPoint>> pins;
};

TEST_F(PinnedScale, AFailedScaleWithoutHistoryLeavesTheBoardAsSaved)
{
    auto board = plank();
    Carving* c = border(board.get());
    pin(c);
    // With no history on the board, a failed scale must still find its own way back.
    board->setUndo(nullptr);
    ASSERT_EQ(board->undoHistory(), nullptr);
    const QByteArray saved = record(board.get());
    EXPECT_FALSE(TemplateCatalog::scaleBoard(board.get(), 24, 16));
    EXPECT_EQ(board->faceWidthUnits(0), 1536);
    // Nor may a history set up for the attempt stay behind on the board.
    EXPECT_EQ(board->undoHistory(), nullptr);
    EXPECT_EQ(record(board.get()), saved);
}

TEST_F(PinnedScale, AFailedScaleWithHistoryIsTakenBack)
{
    auto board = plank();
    Carving* c = border(board.get());
    pin(c);
    const QByteArray saved = record(board.get());
    // The face would change along with the carving, so both its width and the saved form are
    // compared.
    EXPECT_FALSE(TemplateCatalog::scaleBoard(board.get(), 24, 16));
    EXPECT_EQ(board->faceWidthUnits(0), 1536);
    EXPECT_EQ(record(board.get()), saved);
}

TEST(Pictures, CropToContent)
{
    QImage plain(40, 30, QImage::Format_ARGB32);
    plain.fill(QColor(250, 250, 250));
    // One even colour has no content to crop to, so the picture comes back unchanged.
    EXPECT_EQ(TemplateCatalog::cropToContent(plain, 8), plain);
    const QImage narrow(3, 30, QImage::Format_ARGB32);
    EXPECT_EQ(TemplateCatalog::cropToContent(narrow, 8).size(), narrow.size());

    QImage content = plain;
    {
        // The inner block ends the painter before the image is copied or read.
        QPainter p(&content);
        p.fillRect(QRect(10, 12, 10, 6), Qt::black);
    }
    // The 10 x 6 block plus the margin on both sides: 14 x 10 with 2, and 26 x 22 with 8, which
    // still fits inside 40 x 30.
    EXPECT_EQ(TemplateCatalog::cropToContent(content, 2).size(), QSize(14, 10));
    EXPECT_EQ(TemplateCatalog::cropToContent(content, 8).size(), QSize(26, 22));
    QImage dot = plain;
    dot.setPixel(20, 15, qRgb(0, 0, 0));
    EXPECT_EQ(TemplateCatalog::cropToContent(dot, 2).size(), plain.size()); // 5 x 5 is below 8 x 8
}

TEST(Pictures, RenderThumbnail)
{
    BoardRenderer::install();
    auto board = plank();
    board->setFullResPreview(false, false);
    QImage out;
    // A width of 7 and a missing board are both refused, before anything has been rendered.
    EXPECT_FALSE(TemplateCatalog::renderThumbnail(board.get(), out, 7, false));
    EXPECT_FALSE(TemplateCatalog::renderThumbnail(nullptr, out, 240, false));
    board->render(false, false);
    // Waits for the board's tasks to finish; the exact pixels below need the completed render.
    board->waitTasks();
    ASSERT_TRUE(TemplateCatalog::renderThumbnail(board.get(), out, 240, false));
    // The height follows the face: 240 x 1024 / 1536 = 160.
    EXPECT_EQ(out.size(), QSize(240, 160));
    EXPECT_EQ(out.pixel(120, 80), qRgba(162, 112, 73, 255));
    ASSERT_TRUE(TemplateCatalog::renderThumbnail(board.get(), out, 240, true));
    EXPECT_EQ(out.pixel(10, 10), qRgba(102, 102, 102, 255));
}

} // namespace
