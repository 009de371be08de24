// The envelope and pattern-trajectory modifiers a carving holds: the shape
// operations above the carving tree own their classes and install this at
// start-up to free, flag and read and write them. With none installed a
// carving has no envelope or trajectory (their records cannot be read).
#pragma once

#include "patterns/Pattern.h"

class Carving;
class CarvingBoard;
class Envelope;
class Fio;
class PatternTrajectory;
class SplineData;

class CarvingShapeOps {
public:
    virtual ~CarvingShapeOps();

    static CarvingShapeOps* instance();
    static void setInstance(CarvingShapeOps* ops);

    virtual void destroy(Envelope* envelope) = 0;
    virtual void destroy(PatternTrajectory* trajectory) = 0;
    // Sets the envelope's three rebuild flags (its outline carving changed).
    virtual void setEnvelopeDirty(Envelope* envelope) = 0;
    // Sets the trajectory's rebuild flag (its carving changed); nothing by
    // default.
    virtual void setTrajectoryDirty(PatternTrajectory* trajectory);
    // Brings the trajectory up to date and answers the relief it lays out
    // with the board point where that relief's corner lies; an empty
    // pattern (the default) when it has none.
    virtual Pattern trajectoryPattern(PatternTrajectory* trajectory, int* x, int* y);
    // The carving's self-update: a trajectory marked for rebuilding makes
    // its working board again from the carving's current outline and its
    // pattern with it, in place (undo events may name the object); nothing
    // by default.
    virtual void refreshTrajectory(PatternTrajectory* trajectory);
    // A render of a trajectory's working board is about to read its
    // carvings: the trajectory is marked for placing again when a bundle's
    // carving was turned, sized or flipped, or has no placements yet;
    // nothing by default.
    virtual void checkTrajectoryBoard(CarvingBoard* board);
    // The carving's pattern changed under the envelope.
    virtual void sourcePatternChanged(Envelope* envelope) = 0;
    // The envelope read for the carving, or null: then *broken tells a
    // damaged record (the carving fails) from a whole one that gives no
    // envelope (the carving loads without one).
    virtual Envelope* loadEnvelope(Fio* fio, Carving* carving, bool* broken) = 0;
    virtual bool save(const Envelope* envelope, Fio* fio) = 0;
    virtual PatternTrajectory* loadTrajectory(Fio* fio, Carving* carving) = 0;
    virtual bool save(const PatternTrajectory* trajectory, Fio* fio) = 0;
    // The envelope's deformed relief; an empty pattern (the default) lets
    // the carving draw its own.
    virtual Pattern envelopePattern(Envelope* envelope);
    // The envelope's deformed outline splines, new data the caller releases;
    // null (the default) lets the carving place its own.
    virtual SplineData* deformedSplines(Envelope* envelope);
};
