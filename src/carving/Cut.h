// How one stretch of a carving's outline is worked: the bit that carves it,
// the bit that cuts the carving out of the board, depth and rise, insets, pass
// depths, the depth profile with its mate, and the holding tabs of a cut-out.
// Every carving owns a default cut; points along an outline carry their own.
#pragma once

#include "core/Dim.h"
#include "core/UndoTarget.h"
#include "geometry/Point2d.h"

#include <QList>

class Bit;
class Carving;

class Cut : public UndoTarget {
public:
    // Depth profile along the stretch: 0 none, 1 V middle straight, 2 V
    // middle curved, 3 V end straight, 4 V end curved, 5 leaf.
    using Profile = int;
    // Tab width classes 0..7 (1/16 to 1/2 inch) and height classes 0..3
    // (1/16 to 1/4 inch).
    using TabWidth = int;
    using TabHeight = int;

    // Defaults: the cut-out bit is the stock "1/8\" Cutting", a zero depth
    // becomes 1/8 inch (1 without a board), a zero rise 100 (percent).
    Cut(Carving* carving, Bit* bit, Dim depth, Dim rise, Dim inset, Dim cutInset);
    ~Cut() override;

    // The cut's own events (200 to 226) are handled by the cut editing code.
    bool undo(UndoEvent* event, bool redo) override;

    // Copies every setting of another cut (not its carving or mate); the tab
    // lists are copied, not shared.
    void copySettingsFrom(const Cut* other);

    Carving* carving;
    Bit* bit;
    Bit* cutBit = nullptr;
    bool bitReversed = false;
    bool cleanPassEnabled = true;
    Dim depth;
    Dim cutMaxPassDepth;
    Dim routMaxPassDepth;
    Dim inset;
    Dim cutInset;
    Dim rise;
    Dim diameter;
    Profile profile = 0;
    bool profileReversed = false;
    bool riseDimension = false;
    // The second cut of a profile pair; belongs to its vertex.
    Cut* mate = nullptr;
    bool leadsPair = false;
    TabHeight tabHeight = 1;
    unsigned short tabSpacing = 3;
    TabWidth tabWidth = 2;
    unsigned short minimumTabs = 3;
    bool fullDepth = false;
    bool conform = false;
    // Owned, made on first use.
    QList<TykMath::Point2d>* tabAnchors = nullptr;
    bool anchorFrameValid = false;
    double anchorFrame[4] = {0, 0, 0, 0};
    // Owned: tab positions of old records as fractions of the path length.
    QList<double>* legacyTabFractions = nullptr;
    bool cutReversed = false;
};
