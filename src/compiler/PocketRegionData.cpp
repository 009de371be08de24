// Pocket settings, their record, and the outline, walls and point path behind
// a pocket carving's clearing paths.
#include "compiler/PocketRegionData.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "core/Fio.h"
#include "core/TargetNames.h"
#include "paths/SmPath.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using TykMath::Point2d;

const char* const PocketRegionData::DefaultBitName = "1/8\" Cutting";

namespace {

Bit* libraryBit(const char* name)
{
    return BitManager::getInstance()->getBit(QString::fromUtf8(name));
}

bool differs(double a, double b)
{
    return !(a == b); // a NaN always differs
}

// Gives load the base-class return type for the loader hook; a function returning the derived
// pointer has a different function type.
CarvingPocketData* loadAny(Fio* fio, Carving* carving)
{
    return PocketRegionData::load(fio, carving);
}

// The radial allowance of the roughing pass from the environment, or a
// negative value when the variable is not set.
double allowanceFromEnvironment()
{
    const QByteArray text = qgetenv("HB_POCKET_CLEAN_RADIAL");
    // Unset or empty gives -1, which lets the bit's own value apply, whereas text that is no
    // finite number gives 0, meaning no allowance. Numbers are held to 0 to 0.25 inch, so "0.5"
    // becomes 0.25 and "-1" becomes 0, never the unset mark.
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    return std::clamp(value, 0.0, 0.25);
}

// Starts inside out, so the first point added sets all four sides. With no points the width and
// height are minus infinity.
struct Box {
    double x0 = std::numeric_limits<double>::infinity();
    double y0 = std::numeric_limits<double>::infinity();
    double x1 = -std::numeric_limits<double>::infinity();
    double y1 = -std::numeric_limits<double>::infinity();
    void add(const Point2d& p)
    {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

} // namespace

PocketRegionData::PocketRegionData(Carving* c) : carving(c)
{
    bit = libraryBit(DefaultBitName);
    // The library may lack the default bit, in which case bit stays null and the pass depth is 0.
    // A later setBit reads that 0 as not chosen and fills in the bit's maximum.
    maxPassDepth = bit ? bit->description.maxPass : 0.0;
    if (carving && carving->board())
        unitsPerInch = carving->board()->unitsPerInch();
}

PocketRegionData::~PocketRegionData() = default;

void PocketRegionData::installLoader()
{
    CarvingPocketData::setLoader(&loadAny);
}

void PocketRegionData::setBit(Bit* b)
{
    // Null is ignored, so this setter cannot clear the bit.
    if (!b || b == bit)
        return;
    bit = b;
    const double most = b->description.maxPass;
    // A smaller pass depth chosen earlier survives a change of bit. For a bit with a maximum of
    // 0.1, both 0 and 0.25 become 0.1, while 0.05 stays.
    if ((maxPassDepth == 0 || maxPassDepth > most) && maxPassDepth != most)
        maxPassDepth = most;
    rebuild = true;
}

void PocketRegionData::setDepth(double value)
{
    if (differs(value, depth)) {
        depth = value;
        // The outline, walls and point path are built from the settings, so each real change must
        // ask for a rebuild; an equal value keeps the built ones.
        rebuild = true;
    }
}

void PocketRegionData::setMaxPassDepth(double value)
{
    if (differs(value, maxPassDepth)) {
        maxPassDepth = value;
        rebuild = true;
    }
}

void PocketRegionData::setInset(double value)
{
    if (differs(value, inset)) {
        inset = value;
        rebuild = true;
    }
}

void PocketRegionData::setStepOver(double value)
{
    if (differs(value, stepOver)) {
        stepOver = value;
        rebuild = true;
    }
}

void PocketRegionData::setStrategy(Strategy value)
{
    if (value != strategy) {
        strategy = value;
        rebuild = true;
    }
}

Bit* PocketRegionData::bitToSave() const
{
    if (Pocket::liveBit(bit))
        return bit;
    if (bit)
        qWarning().noquote() << QString::asprintf("PocketRegionData::save: DEAD bit %p -- dropping it",
                                                  static_cast<void*>(bit));
    bit = nullptr;
    Bit* stand = libraryBit(DefaultBitName);
    if (stand)
        qWarning().noquote() << "PocketRegionData::save: no bit, saving with" << stand->description.name;
    return stand;
}

bool PocketRegionData::save(Fio* fio) const
{
    // Everything that can refuse is settled before the first byte, so a
    // record is either whole or absent.
    Bit* written = bitToSave();
    if (!written) {
        fio->setError(QStringLiteral("A pocket has no bit and the library has no \"%1\" to put in its place.")
                          .arg(QString::fromUtf8(DefaultBitName)));
        return false;
    }
    if (written != bit) {
        const_cast<PocketRegionData*>(this)->setBit(written);
    }
    bool known = false;
    if (!fio->writeMagic(RecordMagic, RecordVersion) ||
        !fio->writeTag(RecordMagic, const_cast<PocketRegionData*>(this), &known))
        return false;
    // This object is already in the file, so the tag alone refers to it and no fields follow. The
    // load side answers such a tag with a copy.
    if (known)
        return true;
    // The order must match the reads in load, and a new field belongs at the end with a higher
    // record version.
    return written->save(fio) && fio->writeFloat(depth) && fio->writeFloat(maxPassDepth) && fio->writeFloat(inset) &&
           fio->writeFloat(stepOver) && fio->writeInt(strategy) && fio->writeInt(trailingCut ? 1 : 0) &&
           fio->writeInt(cleaningPass ? 1 : 0);
}

PocketRegionData* PocketRegionData::load(Fio* fio, Carving* carving)
{
    const unsigned short version = fio->readVerifyMagic(RecordMagic, RecordVersion);
    if (!version)
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(RecordMagic, &known))
        return nullptr;
    if (known) {
        // Each carving owns its pocket data: one read before is copied.
        auto* copy = new PocketRegionData(*static_cast<PocketRegionData*>(known));
        copy->carving = carving;
        return copy;
    }

    auto data = std::make_unique<PocketRegionData>(carving);
    // Registered before the fields are read, so every failure from here on must go through fail()
    // to withdraw the tag.
    fio->setTag(RecordMagic, data.get());
    const auto fail = [&]() -> PocketRegionData* {
        // The object is destroyed when load returns, and a tag left behind would point at freed
        // memory. An error already set by a failed read is kept, as it says more than the general
        // text.
        fio->forgetTag(RecordMagic, data.get());
        if (fio->errorText.isEmpty())
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    };

    CarvingBoard* board = carving ? carving->board() : nullptr;
    data->bit = Bit::load(fio, board ? board->bitBoard() : nullptr);
    if (!data->bit)
        return fail();
    const double most = data->bit->description.maxPass;
    if (!fio->readFloat(&data->depth) || !fio->readFloat(&data->maxPassDepth))
        return fail();
    if (!std::isfinite(data->depth))
        data->depth = 0.25;
    // Written as a negated comparison so that NaN is caught together with zero and negative
    // values.
    if (!(data->maxPassDepth > 0) || data->maxPassDepth > most)
        data->maxPassDepth = most;
    data->trailingCut = false;
    data->cleaningPass = false;
    // Fields were added at the end over time: version 1 stops after the pass depth, version 2 adds
    // inset, step-over and strategy, version 3 the two flags. Step-over is not checked here;
    // regionPath replaces an unusable one.
    if (version >= 2) {
        int strategy = 0;
        if (!fio->readFloat(&data->inset) || !fio->readFloat(&data->stepOver) || !fio->readInt(&strategy))
            return fail();
        data->strategy = strategy;
        if (!std::isfinite(data->inset))
            data->inset = 0;
    }
    if (version >= 3) {
        int trailing = 0, cleaning = 0;
        if (!fio->readInt(&trailing) || !fio->readInt(&cleaning))
            return fail();
        data->trailingCut = trailing != 0;
        data->cleaningPass = cleaning != 0;
    }
    data->rebuild = true;
    return data.release();
}

// Needs a live bit, since it reads the bit's width and description. It works out the path of the
// cutter's centre along the wall twice: once touching the wall and once held off by the allowance
// as well.
void PocketRegionData::buildWalls(const SmPath& smooth)
{
    // Half the cutter's width at the pocket's depth, in board units. A 0.125 inch width at 128
    // units per inch gives 8.
    const double r = bit->width(float(depth)) * 0.5 * unitsPerInch;
    const double fromEnvironment = allowanceFromEnvironment();
    double a = fromEnvironment >= 0 ? fromEnvironment : bit->description.cleanDepth;
    const double w = bit->width(float(depth));
    if (w > 0) {
        // The cap applies to the environment's value as much as to the bit's own.
        if (a > w) {
            qDebug().noquote() << QString::asprintf("pocket: wall allowance %.4f in exceeds the %.4f in cutter and "
                                                    "would leave a ridge; capping at the diameter",
                                                    a, w);
            a = w;
        }
        if (a > 0)
            qDebug().noquote() << QString::asprintf("pocket: finish pass takes %.4f in off the wall with a %.4f in "
                                                    "cutter = %.0f%% radial engagement over the full %.3f in depth",
                                                    a, w, 100 * a / w, depth);
    }
    wallAllowance = a;

    Box outlineBox;
    for (const Point2d& p : outline)
        outlineBox.add(p);
    const auto wall = [&](double o, const char* name, Polylines& target) {
        if (!(o > 0) || outline.isEmpty())
            return;
        QList<Point2d> winner;
        double winnerShrink = 0;
        bool found = false;
        // Both sides of the path are tried and judged by size, so the choice does not depend on
        // which way the outline runs.
        for (bool side : {true, false}) {
            Path raster(32);
            smooth.offset(o, side, &raster, false, false);
            QList<Point2d> points;
            for (const Pocket::P3& p : Pocket::pathPoints(raster))
                points.append(Point2d(p.x, p.y));
            if (points.size() < 9)
                continue;
            // Thins to points at least 0.5 units apart, but keeps the full list if fewer than 9
            // would remain.
            QList<Point2d> thinned{points.first()};
            for (const Point2d& p : points)
                if (p.distanceTo(thinned.last()) >= 0.5)
                    thinned.append(p);
            if (thinned.size() >= 9)
                points = thinned;
            Box box;
            for (const Point2d& p : points)
                box.add(p);
            const double shrinkW = outlineBox.width() - box.width();
            const double shrinkH = outlineBox.height() - box.height();
            // An inward offset narrows the box by about 2 * o each way. For o = 8 a 100 by 60
            // outline becomes about 84 by 44, a shrink of 16, which passes; the outward side grows
            // to 116 by 76, a shrink of -16, and is dropped.
            if (shrinkW < o || shrinkH < o)
                continue;
            const double shrink = std::min(shrinkW, shrinkH);
            if (!found || shrink > winnerShrink) {
                found = true;
                winner = points;
                winnerShrink = shrink;
            }
        }
        qDebug().noquote() << QString::asprintf(
            "PocketRegionData: %s wall, inset %.1f units -> %d points (bbox shrank %.1f, wanted ~%.1f)", name, o,
            int(winner.size()), found ? winnerShrink : 0.0, 2 * o);
        if (winner.size() >= 9)
            target = {winner};
    };
    wall(r, "finish", finishWall);
    // The allowance is in inches and the radius in board units, hence the conversion. With r = 8,
    // 0.02 inch at 128 units per inch puts the roughing wall at 10.56.
    wall(a * unitsPerInch + r, "roughing", roughWall);
}

// Relies on regionPath having checked that there is a carving on a board, because it uses the
// carving without a test.
void PocketRegionData::rebuildOutline()
{
    // Has to come before the carving's smooth path is examined below.
    if (carving->carvingType() == Carving::PathCarving)
        carving->updateCarving(0);
    outline.clear();
    // The carving's own smooth path when it is current, else one made here.
    std::unique_ptr<SmPath> own;
    // Borrowed from the carving or from own, so own must live until buildWalls has finished.
    const SmPath* smooth = carving->smPath;
    if (!smooth || carving->smPathStale) {
        own = std::make_unique<SmPath>(*carving, false);
        smooth = own.get();
    }
    if (inset != 0) {
        Path raster(1);
        // The size of the inset sets the distance and its sign picks the side.
        smooth->offset(std::abs(inset) * unitsPerInch, inset < 0, &raster, true, false);
        // Replacing own may destroy the path smooth points to. That is fine only because the
        // offset is already in raster, and smooth is pointed at the new path straight after.
        own = std::make_unique<SmPath>(raster);
        smooth = own.get();
    }
    // The samples are the only state evaluate changes; a copy keeps the
    // carving's path as it was.
    SmPath sampled(*smooth);
    if (sampled.evaluate(0.3))
        for (long i = 0; i < sampled.sampleCount(); ++i) {
            double x = 0, y = 0;
            sampled.getPoint(i, x, y);
            outline.append(Point2d(x, y));
        }
    // A new point path knows nothing of the walls; regionPath hands it the allowance and loops
    // after each rebuild.
    m_pointPath = std::make_shared<PocketRegionPointPath>(PointPath::Polylines{outline}, bit, depth, maxPassDepth,
                                                          stepOver, strategy);
    if (Pocket::liveBit(bit))
        buildWalls(*smooth);
}

PathList PocketRegionData::regionPath(int scale, bool ccw, bool roughing)
{
    // The negated range test also catches NaN. It runs before the rebuild so that the point path
    // is made with the corrected value.
    if (!(stepOver >= 10 && stepOver <= 100))
        stepOver = 80;
    // The bit may have been deleted since it was set, so this is checked on each call, before
    // anything reads through the pointer.
    if (!Pocket::liveBit(bit)) {
        bit = nullptr;
        qWarning().noquote() << "PocketRegionData: no bit, no pocket paths";
        return {};
    }
    CarvingBoard* board = carving ? carving->board() : nullptr;
    if (!board || !(unitsPerInch > 0)) {
        qWarning().noquote() << "PocketRegionData: the carving is on no board, no pocket paths";
        return {};
    }
    if (rebuild || !m_pointPath) {
        rebuildOutline();
        rebuild = false;
    }
    PocketRegionPointPath& path = *m_pointPath;
    // The roughing pass uses the wall held off by the allowance, the other pass the finish wall
    // with none. Switching between them on one object changes both values and so marks the point
    // path dirty.
    const double allowance = roughing ? wallAllowance : 0.0;
    const Polylines& walls = roughing ? roughWall : finishWall;
    if (differs(allowance, path.wallAllowance)) {
        path.wallAllowance = allowance;
        path.markDirty();
    }
    // Marked dirty only when the walls change, so that the cache holds
    // between calls with the same pass.
    if (!walls.isEmpty() && walls != path.wallLoops) {
        path.wallLoops = walls;
        path.markDirty();
    }
    // Multiple passes are requested only when the board's machine is this target.
    const bool multiPass = board->machineTargetName() == QLatin1String(klmTargetName);
    return path.getPaths(scale, board->unitsPerInch(), multiPass, ccw, roughing);
}
