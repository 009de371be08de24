// What vertices need of the board document that holds their figure: its undo
// history, its scale, the modified and refresh flags, the size of each face and
// the fixed points of each face's centre lines. The board implements it.
#pragma once

class ConsPoint;
class Undo;

class VertexBoard {
public:
    // The read-only points of a face of width W and height H, set when the
    // board is sized: the origin and the ends of the two centre lines.
    enum FixedPoint {
        Origin = 0,       // (0, 0)
        TopCentre = 1,    // (W/2, 0)
        BottomCentre = 2, // (W/2, H)
        LeftMiddle = 3,   // (0, H/2)
        RightMiddle = 4,  // (W, H/2)
    };

    virtual ~VertexBoard() = default;

    virtual Undo* undoHistory() const = 0;
    // Board units per inch (for a metric board the units per centimetre times 2.54).
    virtual float unitsPerInch() const = 0;
    // Every vertex change sets the document's modified flag.
    virtual void setModified() = 0;
    // While set, reading a rotation handle or an outline-distance point does not
    // rebuild its dirty carving.
    virtual bool refreshSuppressed() const = 0;
    virtual double faceWidth(int face) const = 0;
    virtual double faceHeight(int face) const = 0;
    virtual ConsPoint* fixedPoint(int face, FixedPoint which) const = 0;
};
