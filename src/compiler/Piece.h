// One board as one quality's program sees it: the faces being carved, the
// cut elements each face collects, the bit table, and the per-face driver
// that orders the elements and has the operation generators write them.
#pragma once

#include "compiler/CutElement.h"
#include "machine/stream/Error.h"
#include "machine/stream/StreamFormat.h"

#include <QList>
#include <QString>

#include <climits>

class Board;
class Piece;
class ProjectWriter;
class Script4;

// Turns one element into machine operations through the piece's writer.
// Before it writes an element's operations a generator calls
// Piece::_checkAddBitEntry with the piece's currentBitEntry and stores the
// answer there afterwards. A failure goes into `error` (the first one counts)
// and, for a clearer message, Piece::fail.
class CutGenerator {
public:
    virtual ~CutGenerator() = default;
    virtual void generate(Piece& piece, CutElement* element, CutElement* next, Error& error) = 0;
};

class Piece {
public:
    Piece(Script4* script, ProjectWriter* writer, Board* board, BoardFlagsEnum flags);
    ~Piece();
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // The process-wide generator of operations (not owned); with none every
    // element fails, so a face is never reported done without its work.
    static void setGenerator(CutGenerator* generator);
    static CutGenerator* generator();

    // Finishes the previous face (answering its first generator error) and
    // starts `face`.
    Error addFace(int face);
    // Finishes the last face and hands the X range and depth to the writer.
    Error endPiece();

    BitEntry* addBit(Bit* bit);
    // Makes the element current and adds it to the face's work; the piece
    // owns it.
    void addElement(CutElement* element);

    int width() const;
    int height() const;
    int depth() const;
    void updateMinMaxUPI(int lo, int hi);
    void getMinMaxUPI(int* lo, int* hi) const;
    void getMaxZUPI(int* z) const;

    // Decides whether a bit record must be written before `next` is carved
    // with `current` after `previous`, and whether the machine must load a
    // bit; see the source for the rules.
    BitEntry* _checkAddBitEntry(BitEntry* previous, BitEntry* current, CutElement* next, bool& toolChange,
                                bool& lastOfTool);
    // The first failure text of the face in hand (for generators).
    void fail(const QString& text);
    QString errorText() const { return _errorText; }

    QList<CutElement*> _orderCuts();

    CutElement* currentElement = nullptr;
    Script4* script;
    ProjectWriter* writer;
    Board* board;
    int face = 7;
    BoardFlagsEnum flags;
    int upi = 0;
    int flatMargin = 0;
    int rotaryKeepOutSouth = 0;
    int rotaryKeepOutNorth = 0;
    int backDepth = 0;
    int xMin = INT_MAX;
    int xMax = 0;
    int maxZ = 0;
    qint64 deadbandSamples = 0;
    qint64 deadbandChanged = 0;
    double deadbandTotal = 0;
    double deadbandWorst = 0;
    QList<CutElement*> cuts;
    QList<CutElement*> allElements;
    QList<BitEntry*> bits;
    int toolCount = 0;
    QString toolName;
    bool metric = false;
    BitEntry* currentBitEntry = nullptr;
    BitEntry* previousBitEntry = nullptr;

private:
    Error _endFace();

    QString _errorText;
};
