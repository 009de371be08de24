// A carving's patterns along its path: up to three reliefs (bundles) repeated
// along the carving's outline, each copy turned to follow it. The whole
// arrangement is laid out as carvings on a private working board, whose
// render gives the one relief the main board draws in place of the carving.
#pragma once

#include "patterns/Pattern.h"

#include <QList>
#include <QString>

#include <functional>

class Board;
class Carving;
class Fio;
class PatternBundle;
class SmPath;
class SplineData;

class PatternTrajectory {
public:
    static const QString TRAJECTORY_NAME; // "Trajectory"

    // A length in whole board units, halves away from zero; 0 beyond any board.
    static int wholeUnits(double v);

    // A new trajectory for the outline carving, with no bundles.
    explicit PatternTrajectory(Carving* carving);
    // A fresh working board from the owner's current outline, the bundles of
    // other re-created on it; dirty, no pattern yet.
    PatternTrajectory(const PatternTrajectory& other);
    // Empty: for the reader.
    PatternTrajectory();
    PatternTrajectory& operator=(const PatternTrajectory&) = delete;
    ~PatternTrajectory();

    // The trajectory that owns a working board, or null.
    static PatternTrajectory* ofBoard(const Board* board);

    // Appends a bundle for a carving already placed on the working board.
    PatternBundle* addBundle(Carving* carving);
    void removeBundle(PatternBundle* bundle);
    PatternBundle* getBundle(Carving* carving) const;
    PatternBundle* getWritableBundle(Carving* carving);

    // The traced outline of a pattern's non-zero cells; new data the caller
    // releases (no paths for an all-zero pattern or one without data).
    static SplineData* outlineSplines(const Pattern& pattern);

    // Recomputes every bundle's placements when dirty; with dragOnly only
    // each bundle's first copy, its count and spacing left alone.
    void update(bool dragOnly);
    // Rebuilds the preview carvings and renders the working board; with
    // makePattern also reads back the trajectory pattern, its position on
    // the owner's board and its depth.
    void genPreview(bool makePattern);
    // A drag to (x, y) on the working board: the bundle's indent and normal
    // offset. Always true.
    bool moveBundle(PatternBundle* bundle, int x, int y);
    // The curve d away from the path (side chosen by the sign of the normal
    // offset), new for the caller; null when no side lands near the start.
    SmPath* getOffset(SmPath* path, double d);

    // Rebuilds the working board from the owner's current outline in place
    // (as a copy would) and makes the pattern again: the self-update of a
    // dirty trajectory, so that undo events naming this object stay valid.
    void regenerate();

    // The relief of a rendered face whose depth at (row, column) the
    // function answers (sixteenths of a unit below the top): the carved box
    // with a 1/32 inch margin, its corner in *x0, *y0. Empty when nothing is
    // carved.
    static Pattern patternFromDepths(const std::function<float(int, int)>& depthAt, int width, int height,
                                     double upi, int* x0, int* y0);

    bool save(Fio* fio) const;
    static PatternTrajectory* load(Fio* fio, Carving* carving);

    Carving* carving = nullptr;           // the owner, not owned
    Carving* trajectoryCarving = nullptr; // owned by the board
    Board* board = nullptr;               // owned
    Pattern pattern;
    int patternX = 0;
    int patternY = 0;
    int depth = 0;
    bool dirty = true;
    QList<PatternBundle*> bundles; // owned
    bool offsetSide = false;

private:
    void buildBoard(Carving* owner);
    // The cut depth and rise, inversion, feather, floor feather and draft a
    // bundle's carving passes on to a carving made from it.
    static void takeCarvingSettings(Carving* to, const Carving* from);
    void swapWith(PatternTrajectory& other);
    void registerBoard();
    // The rendered working board read back as the trajectory pattern.
    void readPattern(int maxDepth);
    void unregisterBoard();
    // The fitted offset curves of recent calls, keyed by the path's samples
    // and the distance: fitting a long path costs far more than a lookup.
    struct OffsetCache;
    OffsetCache* offsetCache = nullptr;
};
