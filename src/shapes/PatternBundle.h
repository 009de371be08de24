// One relief laid along a trajectory's path: the pattern with its traced
// outline, how many copies go where (count or spacing, indent, offset from
// the path, tilt) and the hidden carving on the working board that holds its
// size, turn, flips and cut settings.
#pragma once

#include "patterns/Pattern.h"

#include <QList>

class Board;
class Carving;
class Fio;
class SplineData;

class PatternBundle : public Pattern {
public:
    PatternBundle() = default;
    // Copies the pattern and every setting with its own outline; no carving
    // and no placements.
    PatternBundle(const PatternBundle& other);
    PatternBundle& operator=(const PatternBundle&) = delete;
    ~PatternBundle() override;

    void clearPlacements();

    // The bundle's own record: the pattern's, then its outline, carving and
    // settings. Named apart from the pattern's save(header, detail), which a
    // bundle keeps.
    bool saveBundle(Fio* fio) const;
    // The bundle read for the working board, or null (the Fio keeps why).
    static PatternBundle* load(Fio* fio, Board* board);

    SplineData* outline = nullptr; // owned
    int angle = 0;                 // degrees
    int width = 0;                 // board units, negative when flipped across
    int height = 0;                // board units, negative when flipped up and down
    int count = 1;
    double spacing = 0; // measure units
    int spacingSet = 0; // 1: the spacing was typed and the count follows
    int hTilt = 0;      // tenths of a degree
    int vTilt = 0;
    double tangentOffset = 0; // the indent along the path, measure units
    double normalOffset = 0;  // measure units, along the path normal
    bool center = false;
    bool offsetCurve = true;
    bool equalSpacing = true; // not saved: a bundle read back has it on
    Carving* carving = nullptr;     // owned by the working board
    QList<SplineData*> placements;  // owned: one moved outline per copy
};
