// Laser mode of a board: the laser tools made from the material, the
// material itself, the edit mode and the laser head settings.
#include "board/Board.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "carving/Carving.h"
#include "core/TargetNames.h"
#include "core/TykSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<Board> plank(const char* target = tarvishTargetName)
{
    auto board = std::make_unique<Board>(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), false,
                                         false, false, false);
    board->machineTarget = QLatin1String(target);
    return board;
}

} // namespace

TEST(BoardLaser, LaserModeMakesTheThreeBaseTools)
{
    auto board = plank();
    board->setLaser(true);
    struct Tool {
        Bit* bit;
        qint32 id;
        int power;
        float speed;
    };
    const Tool tools[] = {
        {Board::rasteringBit(), 0x40000100, 60, 1.3f},
        {Board::etchingBit(), 0x40000101, 50, 1.0f},
        {Board::cuttingBit(), 0x40000102, 100, 0.3f},
    };
    for (const Tool& t : tools) {
        ASSERT_NE(t.bit, nullptr) << t.id;
        EXPECT_EQ(t.bit->description.id, t.id);
        EXPECT_EQ(t.bit->description.toolType, int(Bit::Laser));
        EXPECT_EQ(t.bit->description.power, t.power);
        EXPECT_FLOAT_EQ(t.bit->description.plungeVel, t.speed);
    }
    EXPECT_FLOAT_EQ(Board::rasteringBit()->description.diameter, 0.005f);
    // 0.75 in in three cut passes.
    EXPECT_FLOAT_EQ(Board::cuttingBit()->description.maxPass, 0.25f);
    EXPECT_EQ(board->patternBit(), Board::rasteringBit());

    // Another setting gets its own tool, named by its values.
    LaserSettings fast;
    fast.op = LaserSettings::Raster;
    fast.raster.speed = 0;
    fast.stepOver = 0;
    Bit* tool = board->laserBitFor(fast);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->description.id, qint32((qHash(tool->description.name, 0) & 0x7FFFFF) | 0x40800000));
    EXPECT_FLOAT_EQ(tool->description.plungeVel, 0.03125f);
    EXPECT_FLOAT_EQ(tool->description.diameter, 0.005f);
    EXPECT_EQ(board->laserBitFor(LaserSettings()), nullptr);
}

TEST(BoardLaser, MaterialAndEditMode)
{
    auto board = plank();
    board->setLaser(true);
    LaserMaterial slow;
    slow.name = QStringLiteral("Slow");
    slow.cut = {90, 0.2f};
    board->setLaserMaterial(slow);
    EXPECT_EQ(board->laserMaterial().name, QStringLiteral("Slow"));
    EXPECT_EQ(Board::cuttingBit()->description.power, 90);

    // A router board of the older line leaves the tools alone.
    auto router = plank(klmTargetName);
    LaserMaterial other = slow;
    other.cut = {40, 0.5f};
    router->setLaserMaterial(other);
    EXPECT_EQ(Board::cuttingBit()->description.power, 90);
    board->setLaserMaterial(LaserMaterial());

    auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
    c->setSelected(true, false);
    board->setLaserEditMode(true);
    EXPECT_TRUE(board->inLaserEditMode());
    EXPECT_FALSE(c->selected);
}

TEST(BoardLaser, HeadSettingsAreKeptInTheStore)
{
    Board::setLaserScanLag(-5);
    EXPECT_EQ(Board::laserScanLag(), 0.0);
    EXPECT_EQ(TykSettings().value(QStringLiteral("laser/scanLagMs")).toDouble(), 0.0);
    Board::setLaserScanLag(1.5);
    EXPECT_EQ(Board::laserScanLag(), 1.5);
    Board::setLaserHeadOffsets(0.5, 3);
    EXPECT_EQ(Board::laserHeadXOffset(), 0.5);
    EXPECT_EQ(Board::laserHeadYOffset(), 3.0);
    EXPECT_EQ(TykSettings().value(QStringLiteral("laser/headOffsetX")).toDouble(), 0.5);
    EXPECT_EQ(TykSettings().value(QStringLiteral("laser/headOffsetY")).toDouble(), 3.0);
    Board::setLaserHeadOffsets(0.14, 2.85);
    Board::setLaserScanLag(0);
}
