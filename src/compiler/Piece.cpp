/*
 * Gathers one board's cut elements face by face, orders them and has the installed generator write
 * them as machine operations. addFace and endPiece both close the face in hand through _endFace,
 * so elements must be added after the addFace of their face, and endPiece comes last. Sealing
 * marks the moment an element is no longer written: from then on helper threads may plan its
 * points, and writable() takes that back. The turns themselves run one by one on the calling
 * thread, in carving order.
 */
#include "compiler/Piece.h"

#include "compiler/OrderCutList.h"
#include "compiler/SealedVectorPlans.h"
#include "compiler/VectorStretch.h"

#include "bits/Bit.h"
#include "bits/BitDefType.h"
#include "board/Board.h"
#include "geometry/Rounding.h"
#include "machine/stream/ProjectWriter.h"
#include "core/RowThreads.h"

#include <QDebug>
#include <QSaveFile>

#include <algorithm>

namespace {

// The rotary axis's keep-out zones and ramp, in inches.
constexpr float RotaryKeepOutS = 0.5f;
constexpr float RotaryKeepOutN = 0.3f;
constexpr float RotaryRampLength = 0.1f;

CutGenerator*& installedGenerator()
{
    static CutGenerator* g = nullptr;
    return g;
}

} // namespace

Piece::Piece(Script4* script, ProjectWriter* writer, Board* board, BoardFlagsEnum flags)
    : script(script), writer(writer), board(board), flags(flags)
{
    if (!board)
        return;
    const float u = board->unitsPerInch();
    upi = TykMath::roundHalfAway(u);
    if (board->isRotary()) {
        // The ramp is added to the keep-out before the fraction is dropped: at 1000 units per inch
        // this gives 600 south and 400 north.
        rotaryKeepOutSouth = int(u * (RotaryKeepOutS + RotaryRampLength));
        rotaryKeepOutNorth = int(u * (RotaryKeepOutN + RotaryRampLength));
    } else {
        flatMargin = TykMath::roundHalfAway(u * 0.3);
    }
    metric = board->isMetric();
}

Piece::~Piece()
{
    // The helpers' plans are finished before the bits and elements they were handed are deleted.
    _finishRasterPlans();
    _finishSealedPlans();
    _finishStretches();
    qDeleteAll(bits);
    qDeleteAll(allElements);
}

void Piece::setGenerator(CutGenerator* generator)
{
    installedGenerator() = generator;
}

CutGenerator* Piece::generator()
{
    return installedGenerator();
}

Error Piece::addFace(int f)
{
    // Must run before face changes: the cuts still waiting belong to the old face, and so do the
    // open G-code files. The error answered is therefore the previous face's; on the first call
    // there are no cuts to run.
    const Error e = _endFace();
    face = f;
    toolCount = 0;
    toolName.clear();
    // With no previous bit, the first cut with a bit on the new face gets its own bit record and
    // counts as a load.
    currentBitEntry = nullptr;
    previousBitEntry = nullptr;
    _openGCodeFiles();
    return e;
}

Error Piece::endPiece()
{
    if (!writer) {
        _closeGCodeFiles(true);
        return ERR_NONE;
    }
    // The last face is generated before the depth is read, since its operations can still raise
    // maxZ.
    const Error e = _endFace();
    writer->setMinMaxUPI(xMin, xMax);
    writer->setMaxZUPI(maxZ);
    qDebug("piece depth: max Z %d upi = %.3f in (per-BIT depths are what the bit-too-short check reads)", maxZ,
           upi ? double(maxZ) / upi : 0.0);
    return e;
}

BitEntry* Piece::addBit(Bit* bit)
{
    // Entries are matched by Bit pointer, not by tool: two Bit objects of one tool get two
    // entries, which OrderCutList later groups with sameTool.
    for (BitEntry* e : bits)
        if (e->bit == bit)
            return e;
    auto* e = new BitEntry(bit);
    bits.append(e);
    return e;
}

void Piece::addElement(CutElement* element)
{
    // An element sealCurrent has already sealed is skipped, so its plan is not queued twice.
    if (_lastAdded && _lastAdded != _sealedCurrent)
        _seal(_lastAdded);
    _sealedCurrent = nullptr;
    _lastAdded = element;
    currentElement = element;
    cuts.append(element);
    // cuts is emptied after each face, but operations keep pointing at blocks inside their
    // elements, so this list keeps them until the piece is destroyed.
    allElements.append(element);
}

void Piece::sealCurrent()
{
    if (_lastAdded && _lastAdded != _sealedCurrent) {
        _seal(_lastAdded);
        _sealedCurrent = _lastAdded;
    }
}

void Piece::vectorWalkDone()
{
    sealCurrent();
    if (_sealed)
        _sealed->widen(int(RowThreads::hardwareThreads()) - 1);
}

void Piece::writable(const CutElement* element)
{
    // Forgetting the seal as well as the plan lets the next addElement or sealCurrent seal the
    // element again with its new contents.
    if (element && element == _sealedCurrent) {
        _dropSealedPlan(element);
        _sealedCurrent = nullptr;
    }
}

int Piece::width() const
{
    // A face index outside the board's range is measured as face 0; without a board the answer is
    // 0.
    return board ? board->faceWidthUnits(face >= 0 && face < Board::FaceCount ? face : 0) : 0;
}

int Piece::height() const
{
    return board ? board->faceHeightUnits(face >= 0 && face < Board::FaceCount ? face : 0) : 0;
}

int Piece::depth() const
{
    return board ? board->faceDepthUnits(face >= 0 && face < Board::FaceCount ? face : 0) : 0;
}

void Piece::updateMinMaxUPI(int lo, int hi)
{
    xMin = std::min(xMin, lo);
    xMax = std::max(xMax, hi);
}

void Piece::getMinMaxUPI(int* lo, int* hi) const
{
    if (lo)
        *lo = xMin;
    if (hi)
        *hi = xMax;
}

void Piece::getMaxZUPI(int* z) const
{
    if (z)
        *z = maxZ;
}

void Piece::fail(const QString& text)
{
    if (_errorText.isEmpty())
        _errorText = text;
}

// Elements of a kind beyond Keyhole are left out by OrderCutList::insert, so they get no turn,
// though allElements still owns them.
QList<CutElement*> Piece::_orderCuts()
{
    OrderCutList order(board && board->isRotary(), board ? board->faceWidthUnits(0) : 0);
    for (CutElement* e : cuts)
        order.insert(e);
    order.sort();
    QList<CutElement*> result;
    while (CutElement* e = order.takeNext())
        result.append(e);
    // Runs only after the sort, because it is the final order that tells which pockets are cleared
    // before a cut.
    if (board && !board->isRotary() && !board->fourthAxisWork() && !qEnvironmentVariableIsSet("HB_NO_POCKET_LIFT"))
        _useEarlierPockets(result);
    return result;
}

Error Piece::_endFace()
{
    cuts = _orderCuts();
    // The walk is over: nothing writes the last cut added either (the lifts
    // over earlier pockets are done), and the plans still waiting are made
    // in the order of the turns, on every core the walk no longer takes.
    if (_lastAdded && _lastAdded != _sealedCurrent && cuts.contains(_lastAdded))
        _seal(_lastAdded);
    // Cleared so that the next face's first addElement does not seal an element of this one.
    _lastAdded = nullptr;
    _sealedCurrent = nullptr;
    if (_sealed)
        _sealed->arrange(cuts, int(RowThreads::hardwareThreads()) - 1);
    Error error;
    CutGenerator* g = generator();
    // The vector elements' points are worked out ahead of their turns on
    // helper threads, a stretch at a time: the next stretch starts when the
    // turns reach the one before it. The turns write them in order.
    const bool ahead = g && g->vectorsThroughPiece();
    // The bounds of the newest stretch started, end excluded. If the first is 0 to 40, turn 0
    // already starts the second, say 40 to 90; turn 40 then drops the first and starts the third
    // from 90. So the helpers stay one stretch ahead of the turns.
    qsizetype lastFrom = 0, lastTo = 0;
    if (ahead)
        lastTo = _planVectorsAhead(cuts, 0);
    for (int i = 0; i < cuts.size(); ++i) {
        if (ahead && i == lastFrom && lastTo < cuts.size()) {
            _finishStretches(i);
            lastFrom = lastTo;
            lastTo = _planVectorsAhead(cuts, lastFrom);
        }
        CutElement* e = cuts[i];
        CutElement* next = i + 1 < cuts.size() ? cuts[i + 1] : nullptr;
        // The lines held from a run of vector turns go out before a turn of
        // another kind logs.
        if (!(ahead && (e->kind == CutElement::Vector || e->kind == CutElement::Pocket)))
            _flushTurnLines();
        if (e->kind > CutElement::Keyhole) {
            qDebug("Warning: Unhandled case: type = %d", int(e->kind));
            continue;
        }
        if (!g) {
            qDebug("Piece: no operation generator for element kind %d", int(e->kind));
            fail(QStringLiteral("No tool paths can be made for this kind of cut."));
            error |= ERR_FATAL;
            continue;
        }
        // A fresh error for each element keeps an earlier failure from being reported as this
        // one's. A failed element does not end the loop: the cuts after it still get their turns.
        Error one;
        g->generate(*this, e, next, one);
        if (one)
            fail(QString::fromLatin1(one.message()));
        error |= one;
    }
    _flushTurnLines();
    cuts.clear();
    _finishStretches();
    // One failed element is enough to drop the whole face's G-code files.
    _closeGCodeFiles(!error);
    return error;
}

// Two tests decide: a bit record is written when the bit's id, type code, width or spare differs,
// while sameTool decides whether the machine loads a bit. A record can thus be written with its
// load skipped, leaving toolChange false and toolCount as it was. Since current is answered even
// when null, a bit used before and after a cut without one is loaded again.
BitEntry* Piece::_checkAddBitEntry(BitEntry* previous, BitEntry* current, CutElement* next, bool& toolChange,
                                   bool& lastOfTool)
{
    toolChange = false;
    // A cut without a bit (a drill of a CO2 car) writes no bit record and is
    // a tool of its own.
    if (current && current->bit &&
        !(previous && previous->bit && previous->bit->description.id == current->bit->description.id &&
          previous->typeCode == current->typeCode && previous->width == current->width &&
          previous->spare == current->spare)) {
        // The bit record's writer may log too.
        _flushTurnLines();
        const bool skipLoad = previous && previous->sameTool(current);
        qDebug("Skipbitload %s", skipLoad ? "true" : "false");
        BitDefType* def = current->bit->getBitDef();
        if (!skipLoad) {
            ++toolCount;
            toolName = current->bit->description.name;
            qDebug("adding bit %s as tool # %d", qPrintable(gcodeSafeName(toolName)), toolCount);
            _writeSimulatorTool(current->bit);
        }
        def->setSkipBitLoad(skipLoad);
        if (writer)
            writer->addBit(def);
        // The definition belongs to this call, with or without a writer to take the record.
        delete def;
        toolChange = !skipLoad;
    }
    // The chain also ends at the face's last cut and wherever this cut or the next has no bit
    // entry, so two such cuts in a row are each the last of their tool.
    lastOfTool = !next || !next->bitEntry || !current || !next->bitEntry->sameTool(current);
    return current;
}
