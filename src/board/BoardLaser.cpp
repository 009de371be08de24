// Laser mode of a board: the material, the laser tools that run each setting
// and the laser head's place beside the spindle.
#include "board/Board.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "core/TykSettings.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

const char* const ScanLagKey = "laser/scanLagMs";
const char* const HeadXKey = "laser/headOffsetX";
const char* const HeadYKey = "laser/headOffsetY";

// The head settings are read once per run; compiling reads them off the GUI
// thread, so the cache is atomic and filled under a one-time guard.
struct HeadSettings {
    std::atomic<double> scanLag{0};
    std::atomic<double> x{0.14};
    std::atomic<double> y{2.85};
};

HeadSettings& head()
{
    static HeadSettings settings;
    static std::once_flag once;
    std::call_once(once, [] {
        TykSettings store;
        settings.scanLag = std::max(0.0, store.value(QLatin1String(ScanLagKey), 0.0).toDouble());
        settings.x = store.value(QLatin1String(HeadXKey), 0.14).toDouble();
        settings.y = store.value(QLatin1String(HeadYKey), 2.85).toDouble();
    });
    return settings;
}

Bit* libraryBit(const char* name)
{
    return BitManager::getInstance()->getBit(QLatin1String(name));
}

qint32 laserBitId(const QString& name)
{
    if (name == QLatin1String("Rastering"))
        return 0x40000100;
    if (name == QLatin1String("Etching"))
        return 0x40000101;
    if (name == QLatin1String("Cutting"))
        return 0x40000102;
    return qint32((qHash(name, 0) & 0x7FFFFFu) | 0x40800000u);
}

} // namespace

void Board::setLaser(bool on)
{
    laser = on;
    if (!on)
        return;
    updateLaserBits();
    if (Bit* raster = rasteringBit())
        _patternBit = raster;
}

void Board::setLaserMaterial(const LaserMaterial& material)
{
    _laserMaterial = material;
    if (isLaserOrTarvish2())
        updateLaserBits();
}

void Board::updateLaserBits()
{
    const LaserMaterial material = _laserMaterial.name.isEmpty() ? LaserMaterial() : _laserMaterial;
    for (LaserSettings::Op op : {LaserSettings::Raster, LaserSettings::Etch, LaserSettings::Cut})
        laserBitFor(LaserSettings::fromMaterial(material, op));
}

Bit* Board::laserBitFor(const LaserSettings& s) const
{
    if (s.op == LaserSettings::None)
        return nullptr;
    const LaserMaterial material = _laserMaterial.name.isEmpty() ? LaserMaterial() : _laserMaterial;
    const QString name = s.bitName(material);
    if (name.isEmpty())
        return nullptr;
    BitManager* bits = BitManager::getInstance();
    Bit* tool = bits->getBit(name);
    Bit* base = libraryBit(s.op == LaserSettings::Raster ? "Rastering"
                           : s.op == LaserSettings::Cut  ? "Cutting"
                                                         : "Etching");
    if (!tool) {
        auto* made = base ? new Bit(*base) : new Bit();
        made->description.name = name;
        made->description.id = laserBitId(name);
        made->description.toolType = Bit::Laser;
        if (!base) {
            made->description.surface = 0;
            made->description.surfaceOffset = 1;
            made->description.searchRange = 1;
            made->description.velocityMode = 1;
            made->description.rpm = 0;
            made->description.maxDepth = 1.0f;
        }
        tool = bits->addBit(made);
        if (tool != made)
            delete made;
        if (!tool)
            return nullptr;
    }
    Bit::Description& d = tool->description;
    if (base && base != tool) {
        const Bit::Description& b = base->description;
        d.surface = b.surface;
        d.surfaceOffset = b.surfaceOffset;
        d.searchRange = b.searchRange;
        d.velocityMode = b.velocityMode;
        d.rpm = b.rpm;
        if (d.maxDepth <= 0)
            d.maxDepth = b.maxDepth;
    }
    int power = 0;
    int passes = 1;
    float speed = 0;
    float width = 0.005f;
    switch (s.op) {
    case LaserSettings::Raster:
        power = s.fullPowerRaster ? 100 : s.raster.power;
        passes = s.rasterPasses;
        speed = s.raster.speed;
        width = s.stepOver > 0 ? s.stepOver : 0.005f;
        break;
    case LaserSettings::Cut:
        power = s.cut.power;
        speed = s.cut.speed;
        passes = s.cutPasses;
        break;
    default:
        power = s.etch.power;
        speed = s.etch.speed;
        break;
    }
    speed = std::max(speed, 0.03125f);
    d.toolType = Bit::Laser;
    d.power = power;
    d.diameter = width;
    d.plungeVel = speed;
    const double upi = _unitsPerInch;
    const double inches = upi > 0 ? faceDepthUnits(0) / upi : 0;
    if (inches > 0)
        d.maxPass = float(inches / std::max(1, passes));
    const Bit::VelTable table{-0.0f, speed, -0.05f, speed, -0.1f, speed};
    if (s.op == LaserSettings::Raster) {
        for (Bit::CarveData& carve : d.carve)
            carve = Bit::CarveData{100, table};
    } else {
        d.vectorVel = table;
    }
    return tool;
}

Bit* Board::rasteringBit()
{
    return libraryBit("Rastering");
}

Bit* Board::etchingBit()
{
    return libraryBit("Etching");
}

Bit* Board::cuttingBit()
{
    return libraryBit("Cutting");
}

void Board::setLaserEditMode(bool on)
{
    if (laserEditMode == on)
        return;
    laserEditMode = on;
    for (int face = 0; face < FaceCount; ++face)
        clearSelected(face);
}

double Board::laserScanLag()
{
    return head().scanLag;
}

void Board::setLaserScanLag(double ms)
{
    const double lag = std::max(0.0, ms);
    head().scanLag = lag;
    TykSettings().setValue(QLatin1String(ScanLagKey), lag);
}

double Board::laserHeadXOffset()
{
    return head().x;
}

double Board::laserHeadYOffset()
{
    return head().y;
}

void Board::setLaserHeadOffsets(double x, double y)
{
    HeadSettings& h = head();
    h.x = x;
    h.y = y;
    TykSettings store;
    store.setValue(QLatin1String(HeadXKey), x);
    store.setValue(QLatin1String(HeadYKey), y);
}
