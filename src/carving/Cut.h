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
class SmPath;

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

    // Undo codes of the setters below; the cut's other events (up to 226)
    // come with the cut editing code.
    enum Event { BitEvent = 200, DepthEvent = 201, RiseEvent = 203, CutBitEvent = 217 };

    bool undo(UndoEvent* event, bool redo) override;

    // Setters with undo, repeated on the mate cut with events of its own.
    // An unchanged value (lengths within 0.01) records nothing. While the
    // rise is a length it stays at or below the depth.
    bool setDepth(Dim depth);
    bool setRise(Dim rise);
    bool setBit(Bit* bit);
    bool setCutBit(Bit* bit);
    // Sets the depth without an event: for values the update derives.
    void setDerivedDepth(Dim depth);

    // Tab anchors of old records, kept as fractions of the path length,
    // become points once the carving has a sampled smooth path.
    void convertLegacyTabs();
    // Follows a new extent of the cut's path (left, top, width, height) with
    // the tab anchors; the first extent seen puts them on the path.
    void reanchorTabs(double left, double top, double width, double height);
    // Puts anchors more than 1/100 inch off the sampled path back on it;
    // how many moved.
    int snapTabsToPath();
    // The point at a fraction (clamped to 0..1) of the sampled path's
    // polyline length; false without two samples or without length.
    static bool pointAtPolylineFraction(SmPath* path, double fraction, TykMath::Point2d& out);
    // Keeps a puff or edge-profile surface at the cut depth.
    void syncPuffHeight();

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
