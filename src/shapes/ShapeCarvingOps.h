// The carving's envelope and pattern-trajectory operations as the shape
// operations own them; installed once at start-up.
#pragma once

#include "carving/CarvingShapeOps.h"

// Hands calls on to the envelope or trajectory given; those that dirty or read an envelope's
// caches share one recursive lock, so a rebuild cannot release an outline another thread is
// reading.
class ShapeCarvingOps : public CarvingShapeOps {
public:
    // Idempotent.
    static void install();

    void destroy(Envelope* envelope) override;
    void destroy(PatternTrajectory* trajectory) override;
    void setEnvelopeDirty(Envelope* envelope) override;
    void sourcePatternChanged(Envelope* envelope) override;
    Envelope* loadEnvelope(Fio* fio, Carving* carving, bool* broken) override;
    bool save(const Envelope* envelope, Fio* fio) override;
    void setTrajectoryDirty(PatternTrajectory* trajectory) override;
    Pattern trajectoryPattern(PatternTrajectory* trajectory, int* x, int* y) override;
    void refreshTrajectory(PatternTrajectory* trajectory) override;
    // Sets dirty when a carving's angle, whole-unit size or flips differ from its bundle, where
    // width -40 means 40 wide and flipped horizontally.
    void checkTrajectoryBoard(CarvingBoard* board) override;
    PatternTrajectory* loadTrajectory(Fio* fio, Carving* carving) override;
    bool save(const PatternTrajectory* trajectory, Fio* fio) override;
    Pattern envelopePattern(Envelope* envelope) override;
    // May be null; otherwise the caller must release the reference added under the lock.
    SplineData* deformedSplines(Envelope* envelope) override;
};
