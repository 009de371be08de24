// Laser settings: comparison, tool names, description, colour and record.
#include "carving/LaserSettings.h"

#include "carving/LaserMaterial.h"

#include "core/Fio.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

// Compares, names, colours and stores the settings of one laser operation. The operation in op
// decides which values count: sameAs, the texts and the colour look only at those, while
// identicalTo and the record cover the values of all three operations. The tool name and the
// colour also depend on the material, because settings equal to the material's own get a plain
// name and a fixed colour. Other raster and etch settings get a colour computed from their values,
// so equal settings look alike everywhere.
QString real(double value)
{
    // Four significant digits hide single precision noise: 0.3f prints as 0.3 and the dpi of a
    // 0.005f step-over as 200.
    return QString::number(value, 'g', 4);
}

// Exact float comparison works here because fromMaterial copies the values unchanged.
bool etchIs(const LaserSettings& s, const LaserMaterial& m)
{
    return s.etch.power == m.etch.power && s.etch.speed == m.etch.speed;
}

bool cutIs(const LaserSettings& s, const LaserMaterial& m)
{
    return s.cut.power == m.cut.power && s.cut.speed == m.cut.speed && s.cutPasses == m.cutPasses;
}

// fullPowerRaster has no counterpart in the material, so callers test it themselves.
bool rasterIs(const LaserSettings& s, const LaserMaterial& m)
{
    return s.raster.power == m.raster.power && s.raster.speed == m.raster.speed && s.stepOver == m.stepOver &&
           s.rasterPasses == m.rasterPasses && s.focusDepth == m.focusDepth && s.overscan == m.overscan;
}

// One FNV-1a step over a whole 32-bit value.
void hashIn(quint32& h, qint64 value)
{
    // Only the low 32 bits of the value enter, and the product wraps modulo 2^32 as the hash
    // intends.
    h = (h ^ static_cast<quint32>(value)) * 16777619u;
}

} // namespace

QString LaserSettings::opName(int op)
{
    switch (op) {
    case Raster:
        return QStringLiteral("Raster");
    case Etch:
        return QStringLiteral("Etch");
    case Cut:
        return QStringLiteral("Cut");
    default:
        return QString();
    }
}

// Copies the values of all three operations, not just the chosen one, so op can be switched later
// without the material.
LaserSettings LaserSettings::fromMaterial(const LaserMaterial& m, Op operation)
{
    LaserSettings s;
    s.op = operation;
    s.etch = m.etch;
    s.cut = m.cut;
    s.cutPasses = m.cutPasses;
    s.raster = m.raster;
    s.stepOver = m.stepOver;
    s.rasterPasses = m.rasterPasses;
    s.focusDepth = m.focusDepth;
    s.overscan = m.overscan;
    s.fullPowerRaster = false;
    return s;
}

bool LaserSettings::identicalTo(const LaserSettings& o) const
{
    return op == o.op && fullPowerRaster == o.fullPowerRaster && etch.power == o.etch.power &&
           etch.speed == o.etch.speed && cut.power == o.cut.power && cut.speed == o.cut.speed &&
           cutPasses == o.cutPasses && raster.power == o.raster.power && raster.speed == o.raster.speed &&
           stepOver == o.stepOver && rasterPasses == o.rasterPasses && focusDepth == o.focusDepth &&
           overscan == o.overscan;
}

// Values of the other operations are ignored: two cuts with different etch power are the same. Two
// settings without an operation are always the same.
bool LaserSettings::sameAs(const LaserSettings& o) const
{
    if (op != o.op)
        return false;
    switch (op) {
    case Raster:
        return fullPowerRaster == o.fullPowerRaster && raster.power == o.raster.power &&
               raster.speed == o.raster.speed && stepOver == o.stepOver && rasterPasses == o.rasterPasses &&
               focusDepth == o.focusDepth && overscan == o.overscan;
    case Etch:
        return etch.power == o.etch.power && etch.speed == o.etch.speed;
    case Cut:
        return cut.power == o.cut.power && cut.speed == o.cut.speed && cutPasses == o.cutPasses;
    default:
        return true;
    }
}

double LaserSettings::dpi() const
{
    // A step-over of 0.005 inch gives 200 dpi, 0.004 gives 250.
    return stepOver > 0 ? 1.0 / stepOver : 0.0;
}

QString LaserSettings::bitName(const LaserMaterial& m) const
{
    switch (op) {
    case Raster:
        // Full power rules out the plain name even when all other values are the material's.
        if (!fullPowerRaster && rasterIs(*this, m))
            return QStringLiteral("Rastering");
        if (fullPowerRaster)
            return QStringLiteral("Rastering P %1ips %2dpi %3x").arg(real(raster.speed), real(dpi())).arg(rasterPasses);
        // Power 60, speed 1.3, step-over 0.005 and one pass give "Rastering 60% 1.3ips 200dpi 1x".
        // A full power run shows P in place of the percentage, since its power value is not used.
        return QStringLiteral("Rastering %1% %2ips %3dpi %4x")
            .arg(raster.power)
            .arg(real(raster.speed), real(dpi()))
            .arg(rasterPasses);
    case Etch:
        if (etchIs(*this, m))
            return QStringLiteral("Etching");
        return QStringLiteral("Etching %1% %2ips").arg(etch.power).arg(real(etch.speed));
    case Cut:
        if (cutIs(*this, m))
            return QStringLiteral("Cutting");
        return QStringLiteral("Cutting %1% %2ips %3x").arg(cut.power).arg(real(cut.speed)).arg(cutPasses);
    default:
        return QString();
    }
}

QString LaserSettings::describe() const
{
    switch (op) {
    case Raster:
        return QCoreApplication::translate("LaserSettings", "Raster %1%, %2 ips, %3 dpi, %4 passes")
            .arg(raster.power)
            .arg(real(raster.speed), real(dpi()))
            .arg(rasterPasses);
    case Cut:
        return QCoreApplication::translate("LaserSettings", "Cut %1%, %2 ips, %3 passes")
            .arg(cut.power)
            .arg(real(cut.speed))
            .arg(cutPasses);
    case Etch:
        return QCoreApplication::translate("LaserSettings", "Etch %1%, %2 ips").arg(etch.power).arg(real(etch.speed));
    default:
        return QString();
    }
}

QColor LaserSettings::color(const LaserMaterial& m) const
{
    // Cuts are the same red whether or not they match the material.
    if (op == Cut)
        return QColor::fromHsv(0, 255, 200);
    if (op == Etch && etchIs(*this, m))
        return QColor::fromHsv(225, 255, 210);
    if (op == Raster && !fullPowerRaster && rasterIs(*this, m))
        return QColor::fromHsv(140, 255, 210);
    if (op != Etch && op != Raster)
        return QColor(Qt::black);

    // The usual 32-bit FNV starting value. The same settings must hash alike in every run, or
    // their colours would change.
    quint32 h = 2166136261u;
    int lo = 0;
    int range = 0;
    int home = 0;
    if (op == Etch) {
        hashIn(h, etch.power);
        // Scaled by 1000 and truncated, so speeds are told apart in steps of about 0.001; 1.3f
        // enters as 1299.
        hashIn(h, static_cast<qint64>(double(etch.speed) * 1000));
        // Etch hues lie in 200 to 279 and raster hues in 90 to 179, so the two operations never
        // share a hue.
        lo = 200;
        range = 80;
        home = 225;
    } else {
        hashIn(h, raster.power);
        hashIn(h, static_cast<qint64>(double(raster.speed) * 1000));
        hashIn(h, static_cast<qint64>(dpi()));
        hashIn(h, rasterPasses);
        hashIn(h, static_cast<qint64>(double(focusDepth) * 1000));
        hashIn(h, static_cast<qint64>(double(overscan) * 1000));
        lo = 90;
        range = 90;
        home = 140;
    }
    // A hue within 3 of the default's is moved on by half the range: an etch offset of 25 gives
    // 225, the default itself, and becomes (25 + 40) % 80 = 65, hue 265.
    int hue = lo + int(h % quint32(range));
    // Changed settings stay visibly apart from the defaults.
    if (std::abs(hue - home) <= 3)
        hue = lo + (int(h % quint32(range)) + range / 2) % range;
    static const int saturation[] = {255, 230, 205};
    static const int value[] = {200, 170, 140};
    // Higher bits of the hash choose among three saturations and three brightness values, giving
    // nine shades of each hue.
    return QColor::fromHsv(hue, saturation[(h >> 8) % 3], value[(h >> 16) % 3], 255);
}

bool LaserSettings::saveTo(Fio* fio) const
{
    // The low seven bits hold the operation and the top bit the full power flag, so a full power
    // raster is written as 0x81.
    const unsigned char head = static_cast<unsigned char>((op & 0x7F) | (fullPowerRaster ? 0x80 : 0));
    if (!fio->writeByte(head))
        return false;
    if (op == None)
        return true;
    // The values of all operations are written, including those op does not use, in the order
    // loadFrom expects.
    return fio->writeShort(static_cast<short>(etch.power)) && fio->writeFloat(etch.speed) &&
           fio->writeShort(static_cast<short>(cut.power)) && fio->writeFloat(cut.speed) &&
           fio->writeInt(cutPasses) && fio->writeShort(static_cast<short>(raster.power)) &&
           fio->writeFloat(raster.speed) && fio->writeFloat(stepOver) && fio->writeInt(rasterPasses) &&
           fio->writeFloat(focusDepth) && fio->writeFloat(overscan);
}

bool LaserSettings::loadFrom(Fio* fio)
{
    unsigned int head = 0;
    if (!fio->readByte(&head))
        return false;
    int operation = int(head & 0x7F);
    // An operation number above Cut is taken as none, and nothing after the first byte is read for
    // it.
    if (operation > Cut)
        operation = None;
    op = operation;
    // The flag is dropped for anything but a raster.
    fullPowerRaster = op == Raster && (head & 0x80) != 0;
    // The values keep what the object held before the call.
    if (op == None)
        return true;
    unsigned int etchPower = 0, cutPower = 0, rasterPower = 0;
    // A failure here returns with op already set and some values possibly replaced.
    if (!fio->readShort(&etchPower) || !fio->readFloat(&etch.speed) || !fio->readShort(&cutPower) ||
        !fio->readFloat(&cut.speed) || !fio->readInt(&cutPasses) || !fio->readShort(&rasterPower) ||
        !fio->readFloat(&raster.speed) || !fio->readFloat(&stepOver) || !fio->readInt(&rasterPasses) ||
        !fio->readFloat(&focusDepth) || !fio->readFloat(&overscan))
        return false;
    etch.power = int(etchPower);
    cut.power = int(cutPower);
    raster.power = int(rasterPower);
    return true;
}
