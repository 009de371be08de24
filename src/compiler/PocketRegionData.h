// The pocket settings of a carving made into a pocket region (bit, depth,
// pass depth, inset, stepover, strategy, climbing cut, cleaning pass), their
// record inside the carving's, and the carving's clearing paths: the sampled
// outline, the exact walls of the finishing and roughing passes, and the
// pocket point path that turns them into loops.
#pragma once

#include "carving/CarvingPocketData.h"
#include "compiler/PocketRegionPointPath.h"

#include <memory>

class Bit;
class Carving;
class Fio;
class SmPath;

class PocketRegionData : public CarvingPocketData {
public:
    using Strategy = PocketRegionPointPath::Strategy;
    using Polylines = PointPath::Polylines;

    static constexpr unsigned short RecordMagic = 0x7064;
    static constexpr unsigned short RecordVersion = 3;
    // The library bit a new pocket, or one whose bit is gone, is cut with.
    static const char* const DefaultBitName;

    explicit PocketRegionData(Carving* carving);
    PocketRegionData(const PocketRegionData&) = default;
    PocketRegionData& operator=(const PocketRegionData&) = default;
    ~PocketRegionData() override;

    // Each setter marks the paths for rebuilding when the value changes.
    void setBit(Bit* bit);
    void setDepth(double value);
    void setMaxPassDepth(double value);
    void setInset(double value);
    void setStepOver(double value);
    void setStrategy(Strategy value);

    // Writes the whole record or, failing before its first byte, nothing:
    // a missing or deleted bit is replaced by the library's default bit
    // (logged); without that bit the save fails with the stream's error set.
    bool save(Fio* fio) const override;
    // Reads a record for the carving; null, with the stream's error set, on
    // a bad magic, a newer version, a missing bit or a short record.
    static PocketRegionData* load(Fio* fio, Carving* carving);
    // Makes the carving record read pocket records through load.
    static void installLoader();

    // The clearing paths at the scale, oriented by ccw, for the roughing or
    // the finishing pass. Empty, with a log line, without a bit.
    PathList regionPath(int scale, bool ccw, bool roughing) override;
    Bit* cutBit() const override { return bit; }
    double cutDepth() const override { return depth; }

    // The pocket paths' builder (null before the first regionPath).
    PocketRegionPointPath* pointPath() const { return m_pointPath.get(); }

    // A deleted bit is dropped even by the const save.
    mutable Bit* bit = nullptr;
    double depth = 0.25;
    double maxPassDepth = 0;
    double inset = 0;
    double stepOver = 80;
    Strategy strategy = 0;
    Carving* carving = nullptr;
    double unitsPerInch = 0;
    QList<TykMath::Point2d> outline;
    PointPath::Polylines finishWall;
    PointPath::Polylines roughWall;
    double wallAllowance = 0;

private:
    // The live bit to write, replacing a missing or deleted one; null when
    // there is none to write.
    Bit* bitToSave() const;
    void rebuildOutline();
    void buildWalls(const SmPath& smooth);

    std::shared_ptr<PocketRegionPointPath> m_pointPath;
};
