// How one stretch of a carving's outline is worked: the bit that carves it,
// the bit that cuts the carving out of the board, depth and rise, insets, pass
// depths, the depth profile with its mate, and the holding tabs of a cut-out.
// Every carving owns a default cut; points along an outline carry their own.
#pragma once

#include "bits/CutProfile.h"
#include "core/Dim.h"
#include "core/UndoTarget.h"
#include "geometry/Point2d.h"

#include <QList>

class Bit;
class Carving;
class Fio;
class SmPath;

class Cut : public UndoTarget {
public:
    // Depth profile along the stretch: 0 none, 1 V middle straight, 2 V
    // middle curved, 3 V end straight, 4 V end curved, 5 leaf.
    using Profile = CutProfile::Profile;
    // Tab width classes 0..7 (1/16 to 1/2 inch) and height classes 0..3
    // (1/16 to 1/4 inch).
    using TabWidth = int;
    using TabHeight = int;

    // Defaults: the cut-out bit is the stock "1/8\" Cutting", a zero depth
    // becomes 1/8 inch (1 without a board), a zero rise 100 (percent).
    Cut(Carving* carving, Bit* bit, Dim depth, Dim rise, Dim inset, Dim cutInset);
    ~Cut() override;

    // Undo codes of the cut's events (222 is never recorded).
    enum Event {
        BitEvent = 200,
        DepthEvent = 201,
        FullDepthEvent = 202,
        RiseEvent = 203,
        RiseDimensionEvent = 204,
        DiameterEvent = 205,
        ReverseBitEvent = 206,
        ProfileEvent = 207,
        ReverseProfileEvent = 208,
        MateEvent = 209,
        MinimumTabsEvent = 210,
        TabSpacingEvent = 211,
        TabWidthEvent = 212,
        TabHeightEvent = 213,
        CutMaxPassEvent = 214,
        RoutMaxPassEvent = 215,
        CleanPassEvent = 216,
        CutBitEvent = 217,
        InsetEvent = 218,
        CutInsetEvent = 219,
        ConformEvent = 220,
        AddTabEvent = 221,
        DeleteTabEvent = 223,
        MoveTabEvent = 224,
        CutReversedEvent = 225,
        TabListEvent = 226,
    };
    // The cut record's magic number (also its tag class) and version.
    static constexpr unsigned short RecordMagic = 32358;
    static constexpr unsigned short RecordVersion = 6;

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
    // The same for the rise (kept at or below the depth while it is a length).
    void setDerivedRise(Dim rise);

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

    // ---- Settings, limits, profile and record (CutRecord.cpp, CutProfile.cpp) ----
    // Setters with undo; an unchanged value records nothing. Those marked
    // "mate" repeat the change on the mate cut with an event of its own.
    bool setFullDepth(bool on);               // mate
    bool setRiseDimension(bool on);
    bool setDiameter(Dim diameter);           // mate
    bool reverseBit(bool reversed);           // mate when it differs
    bool setProfile(Profile profile);
    bool reverseProfile(bool reversed);
    bool setMate(Cut* mate);
    bool setMinimumTabs(unsigned short count);
    bool setTabSpacing(unsigned short perFoot);
    bool setTabWidth(TabWidth width);
    bool setTabHeight(TabHeight height);
    bool setCutMaxPassDepth(Dim depth);
    bool setRoutMaxPassDepth(Dim depth);
    bool setCleanPassEnabled(bool on);
    // Clamped to the bit's half range first: +-0.2 / -0.25 inch on an edge
    // rout, else +-the bit width (at most 0.25 inch, 0.125 without a bit).
    bool setInset(Dim inset);
    bool setCutInset(Dim inset);
    bool setConform(bool on);                 // mate
    bool setCutReversed(bool reversed, bool record);

    // The deepest the cut may carve; 0 when no limit is known.
    Dim getMaxCarvDepth() const;
    bool validateMaxDepth();
    // Whether a through cut of a board `thickness` inches thick can be made.
    bool validateThru(float thickness, const Bit* bit) const;
    // Turns a depth stored as a percentage of fullScale into a length.
    void fixDepth(Dim fullScale);
    // Older records kept one inset for both paths.
    bool adoptLegacyInset();

    // The cut record; a mate is written inside it, referred to by its tag
    // the second time. load answers null on any failure.
    bool save(Fio* fio) const;
    static Cut* load(Fio* fio, Carving* carving);
    // The record's flag word, and the writer's guard that each flagged
    // object is there (false, with the stream's error set, when not).
    quint32 flagWord() const;
    bool checkFlagPayload(Fio* fio, quint32 flags) const;

    // ---- Tab anchors (CutTabs.cpp) ----
    int tabCount() const;
    // (0, 0) when out of range.
    TykMath::Point2d tabAnchor(int index) const;
    void addTab(const TykMath::Point2d& point, bool record);
    void insertTab(int index, const TykMath::Point2d& point, bool record);
    // The count left.
    int delTab(int index, bool record);
    void moveTab(int index, const TykMath::Point2d& point, bool record);
    void setTabAnchors(const QList<TykMath::Point2d>& anchors, bool record);
    void clearTabs();
    // Spreads max(length / spacing, minimum, 1) tabs evenly along the path.
    void initTabs();
    void translateTabs(double dx, double dy);
    void scaleTabs(double factor);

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
    Profile profile = CutProfile::None;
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

private:
    bool readBody(Fio* fio, unsigned short version);
};
