// The carving's envelope (and, later, pattern-trajectory) operations as the
// shape operations own them; installed once at start-up.
#pragma once

#include "carving/CarvingShapeOps.h"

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
    // Pattern trajectories are not read or written by this version.
    PatternTrajectory* loadTrajectory(Fio* fio, Carving* carving) override;
    bool save(const PatternTrajectory* trajectory, Fio* fio) override;
    Pattern envelopePattern(Envelope* envelope) override;
    SplineData* deformedSplines(Envelope* envelope) override;
};
