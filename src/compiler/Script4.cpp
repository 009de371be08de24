/*
 * Builds the machine program from one walk over a board. Each quality slot pairs a ProjectWriter
 * with the piece being filled, and a carving call makes a separate element for each slot's current
 * piece. The calls run in order: addBoard, addFace, the cuts of that face, and last data() or
 * multiData(), which end the open piece and write the stream. Vector cuts are filled in place, or
 * detached in a section that vectorCommit hands over later. A slot remembers its first failure and
 * then yields no stream. Carve times and the current quality are statics, so compiles must not
 * overlap.
 */
#include "compiler/Script4.h"

#include "compiler/Piece.h"
#include "compiler/PieceLimits.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "core/TykSettings.h"
#include "geometry/Fatal.h"
#include "geometry/Rounding.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/ProjectWriter.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QList<int> Script4::_qualityTimes;
int Script4::_qtIndex = 1;
QString Script4::compileProjectName;
int Script4::compileQuality = 1;
bool Script4::lastCompileBlank = false;

namespace {

using PieceLimits::FourthAxisCircumference;
using PieceLimits::RotaryCircumference;

// Returns the bytes by value: callers keep them in a local variable while constData() is in use.
// Characters outside Latin-1 do not survive the conversion.
QByteArray latin1Or(const QString& text, const char* fallback)
{
    return text.isEmpty() ? QByteArray(fallback) : text.toLatin1();
}

} // namespace

QString Script4::qualityName(QualityEnum quality)
{
    switch (quality) {
    case QUALITY_DRAFT: return QStringLiteral("Draft");
    case QUALITY_GOOD: return QStringLiteral("Good");
    case QUALITY_BEST: return QStringLiteral("Best");
    case QUALITY_OPTIMAL: return QStringLiteral("Optimal");
    default: return QStringLiteral("Default");
    }
}

void Script4::clearGCodeFolder(const QString& libraryDir)
{
    // With an empty library folder the path below would become "/gcode" at the root of the file
    // system, and files there would be deleted.
    if (libraryDir.isEmpty())
        return;
    const QString path = libraryDir + QStringLiteral("/gcode");
    QDir dir(path);
    if (!dir.exists())
        return;
    // Hidden and System widen the listing to dot files and to links whose target is gone, which
    // QDir otherwise leaves out.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link is removed itself, never what it points to; folders stay.
        if (entry.isSymLink() || (entry.isFile() && !entry.isDir())) {
            qDebug("removing file %s", qPrintable(entry.fileName()));
            QFile::remove(entry.absoluteFilePath());
        } else {
            qDebug("skipping entry %s", qPrintable(entry.fileName()));
        }
    }
}

unsigned Script4::takeTime()
{
    // With the list {300, 120, 180}, addBoard gets 120, the first addFace gets 180 and later calls
    // get 0. The times must therefore be listed in the order in which pieces and faces are
    // written.
    if (_qtIndex < _qualityTimes.size())
        return unsigned(_qualityTimes[_qtIndex++]);
    return 0;
}

Script4::Script4(const QString& name, unsigned, unsigned, QualityEnum quality, QList<int>* times)
    : _twoQualities(times == nullptr), _quality(quality)
{
    qDebug() << "Script4::Script4" << name;
    // Making a builder already deletes the files of the previous output, before anything is
    // compiled.
    clearGCodeFolder(TykSettings::libraryDir());
    compileProjectName = name;
    const QByteArray timestamp = QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1();
    const QByteArray writerName = latin1Or(name, "Unnamed");
    const int count = _twoQualities ? 2 : 1;
    _slots.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        Slot& s = _slots[size_t(i)];
        // With two slots the quality argument is not used: slot 0 is Draft and slot 1 is Good, an
        // order that data() and multiData() rely on.
        s.quality = _twoQualities ? (i == 0 ? QUALITY_DRAFT : QUALITY_GOOD) : quality;
        s.writer = std::make_unique<ProjectWriter>(writerName.constData(), timestamp.constData(), MACHINE_TARVISH,
                                                   s.quality);
    }
    _qtIndex = 1;
    // The list is copied, so the caller's pointer is not needed after construction. Without times
    // the list is emptied, which also drops those of an earlier compile.
    _qualityTimes = times ? *times : QList<int>();
    // The range starts out empty, with the minimum above the maximum; xMin() keeps returning
    // INT_MAX until a piece has been ended.
    _xMin = INT_MAX;
    _xMax = 0;
}

Script4::~Script4()
{
    qDebug("Script4::~Script4");
    // The pieces hold plain pointers to this builder and to the slots' writers, so they are
    // destroyed while both still exist.
    _allPieces.clear();
}

void Script4::_fail(Slot& slot, Error error, const QString& message)
{
    // ERR_NONE is ignored, so callers can pass on any result without testing it. Later errors are
    // ignored too: the first one is the cause worth reporting, and the others may only follow from
    // it.
    if (!error || slot.error)
        return;
    slot.error = error;
    slot.message = message.isEmpty() ? QString::fromLatin1(error.message()) : message;
}

QString Script4::_failureText(const Slot& slot) const
{
    return QStringLiteral("%1 quality could not be compiled: %2").arg(qualityName(slot.quality), slot.message);
}

template <typename Fn>
void Script4::_eachPiece(Fn fn)
{
    // Slots without a piece are skipped, so a carving call before addBoard does nothing. A slot
    // that has failed still receives elements. A return inside the callback leaves only the piece
    // in hand, not the loop.
    for (Slot& s : _slots)
        if (s.piece)
            fn(s, *s.piece);
}

int Script4::_bandShift(const Board* board) const
{
    int start = 0, end = 0, lo = 0, hi = 0;
    // For a band starting at board row 1000 with 50 support rows below it, the shift is 50 - 1000
    // = -950: row 1000 lands on row 50 of the piece, and the support rows take 0 to 49.
    if (board && board->carveBandBoardY(start, end, &lo, &hi))
        return lo - start;
    return 0;
}

bool Script4::_inBand(const Board* board, double y) const
{
    int start = 0, end = 0;
    // The start row belongs to the band and the end row does not, so where one band ends on the
    // row at which the next starts, a hole on that row is drilled once.
    if (board && board->carveBandBoardY(start, end, nullptr, nullptr))
        return start <= y && y < end;
    return true;
}

void Script4::_endPiece(Slot& slot)
{
    if (!slot.piece)
        return;
    // Set only around endPiece(), because the value is static and code called from there can read
    // it; it goes back to 1 afterwards. The slot keeps its piece pointer, since _blank still reads
    // the operation count after this.
    compileQuality = int(slot.quality) + 1;
    const Error e = slot.piece->endPiece();
    _fail(slot, e, slot.piece->errorText());
    slot.piece->getMinMaxUPI(&_xMin, &_xMax);
    compileQuality = 1;
}

void Script4::addBoard(Board* board, BoardFlagsEnum flags)
{
    if (!board)
        return;
    for (Slot& s : _slots) {
        if (s.piece) {
            // A second board ends the piece of the first. That piece stays in _allPieces until the
            // builder is destroyed; only the slot's pointer moves on.
            _endPiece(s);
            s.piece = nullptr;
        }
        // The piece gets the caller's flags as they are; the bits added below go only into the
        // written record.
        _allPieces.push_back(std::make_unique<Piece>(this, s.writer.get(), board, flags));
        s.piece = _allPieces.back().get();

        const float upiF = board->unitsPerInch();
        const int upiInt = int(upiF);
        unsigned recordFlags = flags;
        if (board->useFeelpoint)
            recordFlags |= BOARD_TOUCH_PROBE;
        if (board->useManualPlacement || board->isTarvish2())
            recordFlags |= BOARD_MANUAL_PLACEMENT;
        QString jigName;
        unsigned jig[4] = {0, 0, 0, 0};
        if (board->hasJig()) {
            float v[4];
            board->getJig(jigName, v[0], v[1], v[2], v[3]);
            // Inches become whole units by the truncated units per inch, the same number the
            // record carries: 1.5 inches at 1000 units gives 1500. Zero and negative values give
            // 0, as converting a negative float to unsigned is undefined.
            for (int i = 0; i < 4; ++i)
                jig[i] = v[i] > 0 ? unsigned(v[i] * float(upiInt)) : 0;
        } else if (board->keepUnderRollers) {
            recordFlags |= BOARD_KEEP_UNDER_ROLLERS;
        }
        if (board->fourthAxis)
            recordFlags |= BOARD_USES_W_AXIS;
        s.writer->setMachine(board->isTarvish2() ? MACHINE_TARVISH2 : MACHINE_TARVISH);

        int start = 0, end = 0, lo = 0, hi = 0;
        unsigned width = unsigned(board->faceHeightUnits(0));
        // A band's piece is as wide as its own rows plus the support rows on both sides: rows 1000
        // to 3000 with 50 on each side give 2100. This matches _bandShift, which puts the lowest
        // support row at 0.
        if (board->carveBandBoardY(start, end, &lo, &hi) && start < end)
            width = unsigned(end - start + lo + hi);
        const QByteArray pieceName = latin1Or(board->name(), "Board");
        const QByteArray jigLatin = jigName.toLatin1();
        // Only the low 16 bits of the flags are passed on, so a flag above them would be lost
        // here. takeTime() uses up one list entry for each slot's piece.
        const Error e = s.writer->addPiece(pieceName.constData(), BoardFlagsEnum(recordFlags & 0xFFFF),
                                           uint16_t(upiInt), width, unsigned(board->faceWidthUnits(0)),
                                           unsigned(board->faceDepthUnits(0)), jigLatin.constData(), jig[0], jig[1],
                                           jig[2], jig[3], takeTime());
        _fail(s, e, {});
    }
}

void Script4::addFace(int face)
{
    for (Slot& s : _slots) {
        if (!s.piece)
            continue;
        compileQuality = int(s.quality) + 1;
        const Error ended = s.piece->addFace(face);
        compileQuality = 1;
        _fail(s, ended, s.piece->errorText());
        // After a failure no face record is written and no carve time is taken; the slot can no
        // longer produce a stream anyway.
        if (s.error)
            continue;
        FaceEnum code;
        // Only faces 0 and 3 have a code in the stream. Any other number fails the slot, so the
        // compile ends with a message instead of silently leaving out a face.
        if (face == 0) {
            code = FACE_FRONT;
        } else if (face == 3) {
            code = FACE_BACK;
        } else {
            qWarning("Unhandled face %d", face);
            _fail(s, ERR_INVALID_PARAMETERS, QStringLiteral("face %1 of the board cannot be carved").arg(face));
            continue;
        }
        _fail(s, s.writer->addFace(code, takeTime()), {});
    }
}

bool Script4::_blank(const Slot& slot) const
{
    return !slot.error && (!slot.piece || slot.piece->operationCount == 0);
}

QByteArray Script4::data()
{
    qDebug("Script4::data()");
    // Only the first slot is written, which is the Draft one when two qualities are compiled.
    Slot& s = _slots[0];
    _endPiece(s);
    // Taken after the piece has ended and before the write: a failed write also sets the slot's
    // error, and a blank project would then no longer count as blank.
    lastCompileBlank = _blank(s);
    if (s.error) {
        qDebug("PW Error: %s", qPrintable(s.message));
        _errorText = _failureText(s);
        return {};
    }
    HB2::FioMem mem;
    const Error e = s.writer->write(&mem);
    if (e) {
        _fail(s, e, {});
        qDebug("PW Error: %s", e.message());
        _errorText = _failureText(s);
        // A stream without its trailer is no program: hand out nothing.
        return {};
    }
    // The buffer is cut at the position where writing stopped, so that no spare bytes behind it
    // reach the caller.
    return mem.toByteArray().left(mem.tell());
}

QList<QByteArray> Script4::multiData()
{
    QList<QByteArray> out;
    lastCompileBlank = false;
    // In one-quality mode the list comes back empty and no error text is set; data() is the call
    // for that mode.
    if (!_twoQualities)
        return out;
    qDebug("Script4::multiData()");
    for (Slot& s : _slots) {
        const QByteArray name = qualityName(s.quality).toLatin1();
        _endPiece(s);
        if (&s == &_slots.front())
            lastCompileBlank = _blank(s);
        // Set again for the write, because _endPiece has put it back to 1. Each way out from here
        // resets it.
        compileQuality = int(s.quality) + 1;
        if (s.error) {
            qDebug("PW Error (%s, before write): %s", name.constData(), qPrintable(s.message));
            _errorText = _failureText(s);
            compileQuality = 1;
            // Streams finished before the failure are still returned: if Good fails, the list
            // holds Draft alone. Callers have to compare its length with slotCount() or look at
            // errorText().
            return out;
        }
        HB2::FioMem mem;
        const Error e = s.writer->write(&mem);
        compileQuality = 1;
        if (e) {
            _fail(s, e, {});
            qDebug("PW Error (%s): %s", name.constData(), e.message());
            _errorText = _failureText(s);
            return out;
        }
        out.append(mem.toByteArray().left(mem.tell()));
    }
    return out;
}

// ---- Elements ----

namespace {

void setScales(VectorElement* e, const Board* board)
{
    const double upi = board->unitsPerInch();
    // The scale stretches the face's width in inches to the full turn: 6000 units at 1000 per inch
    // are 6 inches, and a circumference of 12 would give 2. A face without width is skipped, which
    // avoids a division by zero.
    if (board->rotary && board->faceWidthUnits(0) > 0)
        e->scaleX = RotaryCircumference / (board->faceWidthUnits(0) / upi);
    if (board->fourthAxis && board->faceHeightUnits(0) > 0)
        e->scaleY = FourthAxisCircumference / (board->faceHeightUnits(0) / upi);
}

// Room for that many more points: it grows at least twofold, so that many
// short sections of one cut do not copy its points again each time.
void makeRoom(VectorElement& e, qsizetype points)
{
    if (points <= 0)
        return;
    auto grow = [points](auto& list) {
        const qsizetype need = list.size() + points;
        // With 90 points, a capacity of 100 and 20 more to come, 110 are needed and 200 are
        // reserved.
        if (need > list.capacity())
            list.reserve(std::max(need, 2 * list.capacity()));
    };
    grow(e.points);
    // An empty offset list stays without storage; only a cut that already has offsets needs room
    // for more.
    if (!e.depthOffsets.isEmpty())
        grow(e.depthOffsets);
}

VectorElement* currentVector(Piece& p)
{
    CutElement* e = p.currentElement;
    // The kind is tested before the cast, as the current element may be a raster, a drill hole or
    // another type. Vector calls then find nothing and do nothing.
    if (e && (e->kind == CutElement::Vector || e->kind == CutElement::Pocket || e->kind == CutElement::CutThru))
        return static_cast<VectorElement*>(e);
    return nullptr;
}

// The current vector cut, about to be written: a plan made of it since the
// walk sealed it goes first.
VectorElement* writableVector(Piece& p)
{
    VectorElement* e = currentVector(p);
    if (e)
        p.writable(e);
    return e;
}

} // namespace

void Script4::carveRaster(Board* board, int, int x, int y, int cellsX, int cellsY, Bit* bit, int heightOffset,
                          bool cutThrough, unsigned short flags, float* prior, const float* surface)
{
    if (!board)
        return;
    auto nameOf = [](const Bit* b) { return b ? b->description.name.toLatin1() : QByteArray("(null)"); };
    qDebug("carveRaster: bit=\"%s\" (board pattern=\"%s\" rough=\"%s\") %dx%d flags=0x%x", nameOf(bit).constData(),
           nameOf(board->patternBit()).constData(), nameOf(board->roughBit()).constData(), cellsX, cellsY, flags);
    cellsX = std::max(cellsX, 0);
    cellsY = std::max(cellsY, 0);
    // Multiplied in 64 bits, since two large int sizes would overflow before the limit is tested.
    // A window of 16384 by 16384 cells is exactly 2^28 and still passes.
    const qint64 cells = qint64(cellsX) * cellsY;
    if (cells > (qint64(1) << 28)) {
        qWarning("carveRaster: a window of %dx%d cells is too large", cellsX, cellsY);
        for (Slot& s : _slots)
            _fail(s, ERR_NO_MEMORY, QStringLiteral("a raster pass is too large"));
        return;
    }
    const int t = _bandShift(board);
    const int boardW = board->faceWidthUnits(0);
    const int boardH = board->faceHeightUnits(0);
    _eachPiece([&](Slot& s, Piece& p) {
        auto* e = new RasterElement(&p, p.addBit(bit));
        e->xMin = x;
        e->xMax = x + cellsX;
        // The element lies in the piece's shifted rows, while the heights below are read at the
        // unshifted board position. The upper limits are one past the last cell.
        e->yMin = y + t;
        e->yMax = y + cellsY + t;
        e->originX = x;
        e->originY = y + t;
        e->cellsX = cellsX;
        e->cellsY = cellsY;
        e->heightOffset = heightOffset;
        e->cutThrough = cutThrough;
        e->flags = flags;
        e->quality = s.quality;
        // The window is read from the face's grid; cells off the face count 0.
        const int f = p.face >= 0 && p.face < Board::FaceCount ? p.face : 0;
        const FaceGrid& grid = board->grids[size_t(f)];
        const int shift = board->resolutionShift;
        e->heights.resize(cells);
        for (int r = 0; r < cellsY; ++r)
            for (int c = 0; c < cellsX; ++c) {
                const int bx = x + c, by = y + r;
                float v = 0;
                if (grid.z && bx >= 0 && by >= 0 && bx < boardW && by < boardH) {
                    // The grid is coarser than the board by a power of two: with a shift of 2,
                    // board column 13 reads grid column 3. Neighbouring cells of the window can
                    // thus share one grid value.
                    const int gc = bx >> shift, gr = by >> shift;
                    if (gc < grid.columns() && gr < grid.rows())
                        v = grid.z[qsizetype(gr) * grid.columns() + gc];
                }
                // Fractions are dropped towards zero, not rounded: -12.7 is stored as -12.
                e->heights[qsizetype(r) * cellsX + c] = int16_t(int(v));
            }
        // The earlier heights cover the whole board at full resolution, so they are indexed by
        // board position with the board's width as the row length.
        if (prior) {
            e->priorHeights.resize(cells);
            for (int r = 0; r < cellsY; ++r)
                for (int c = 0; c < cellsX; ++c) {
                    const int bx = x + c, by = y + r;
                    const bool on = bx >= 0 && by >= 0 && bx < boardW && by < boardH;
                    e->priorHeights[qsizetype(r) * cellsX + c] =
                        int16_t(on ? int(prior[qsizetype(by) * boardW + bx]) : 0);
                }
        }
        // Unlike the earlier heights, this array covers just the window, row by row, and is copied
        // index for index.
        if (surface) {
            e->surfaceHeights.resize(cells);
            for (qint64 i = 0; i < cells; ++i)
                e->surfaceHeights[i] = int16_t(int(surface[i]));
        }
        p.addElement(e);
        // Written whole: its plan can start now.
        p.sealCurrent();
    });
}

void Script4::vectorBegin(Bit* bit, unsigned short flags, double depth)
{
    _eachPiece([&](Slot&, Piece& p) {
        auto* e = new VectorElement(flags & VectorElement::PocketClearing ? CutElement::Pocket : CutElement::Vector,
                                    &p, p.addBit(bit));
        e->flags = flags;
        e->passDepth = depth;
        // Kept on the element so that each run of points is moved by the same amount without
        // asking the board again.
        e->bandShiftY = _bandShift(p.board);
        setScales(e, p.board);
        p.addElement(e);
    });
}

void Script4::vectorPoint(int x, int y, int z)
{
    vectorOptimal(x, y, z, 0);
}

void Script4::vectorOptimal(double x, double y, double z, double offset)
{
    vectorOptimalRun(&x, &y, 1, z, offset);
}

void Script4::vectorOptimalRun(const double* xs, const double* ys, int n, double z, double offset)
{
    _eachPiece([&](Slot&, Piece& p) {
        if (VectorElement* e = writableVector(p))
            e->addPoints(xs, ys, n, e->bandShiftY, z, offset);
    });
}

void Script4::vectorExpect(qsizetype points)
{
    if (points <= 0)
        return;
    _eachPiece([&](Slot&, Piece& p) {
        if (VectorElement* e = writableVector(p))
            makeRoom(*e, points);
    });
}

void Script4::vectorMarkPocket()
{
    _eachPiece([&](Slot&, Piece& p) {
        if (VectorElement* e = writableVector(p))
            e->pocket = true;
    });
}

void Script4::vectorFlush()
{
    _eachPiece([&](Slot&, Piece& p) {
        // Records how many points there are so far, which is the index of the first point after
        // the flush: after 12 points, 12 is noted.
        if (VectorElement* e = writableVector(p))
            e->flushes.append(int(e->points.size()));
    });
}

void Script4::vectorWalkDone()
{
    _eachPiece([](Slot&, Piece& p) { p.vectorWalkDone(); });
}

void Script4::vectorEnd()
{
    // The path is trimmed to the carve band's emitted rows and to the board
    // before its ends are taken.
    _eachPiece([&](Slot&, Piece& p) {
        if (VectorElement* e = writableVector(p))
            _endVector(e, _vectorClip(p.board));
    });
}

namespace {

// A vector cut for each piece, made as vectorBegin makes it but held out of
// the piece until the commit; the bit table entry is taken then too, so the
// pieces see their entries and elements in the order of the commits.
class DetachedVector : public CarvingScript::Section {
public:
    // The cut owns its element until vectorCommit releases it. The clip is worked out beforehand,
    // so close() does not have to consult the board.
    struct Cut {
        Piece* piece;
        std::unique_ptr<VectorElement> element;
        Script4::VectorClip clip;
    };

    void expect(qsizetype points) override
    {
        for (Cut& c : cuts)
            makeRoom(*c.element, points);
    }

    void run(const double* xs, const double* ys, int n, double z, double offset) override
    {
        for (Cut& c : cuts)
            c.element->addPoints(xs, ys, n, c.element->bandShiftY, z, offset);
    }

    void flush() override
    {
        for (Cut& c : cuts)
            c.element->flushes.append(int(c.element->points.size()));
    }

    void close() override
    {
        // Written whole: each piece's plan of its cut can start now, while
        // the walk goes on.
        for (Cut& c : cuts) {
            // Trimmed before it is sealed, as the plan has to be made from the final path.
            Script4::_endVector(c.element.get(), c.clip);
            c.piece->sealDetached(c.element.get(), bit);
        }
    }

    ~DetachedVector() override
    {
        // A cut never committed goes with the section: its plan first.
        for (Cut& c : cuts)
            if (c.element)
                c.piece->dropDetached(c.element.get());
    }

    const Script4* owner = nullptr;
    // Used when the section is closed and again at the commit, so the bit has to outlive both.
    Bit* bit = nullptr;
    std::vector<Cut> cuts;
};

} // namespace

std::unique_ptr<CarvingScript::Section> Script4::vectorSection(Bit* bit, unsigned short flags, double depth)
{
    auto section = std::make_unique<DetachedVector>();
    section->owner = this;
    section->bit = bit;
    _eachPiece([&](Slot&, Piece& p) {
        // The bit entry stays null until the commit. Taking it here would order the bit table by
        // when sections were opened instead of when they are committed.
        auto e = std::make_unique<VectorElement>(
            flags & VectorElement::PocketClearing ? CutElement::Pocket : CutElement::Vector, &p, nullptr);
        e->flags = flags;
        e->passDepth = depth;
        e->bandShiftY = _bandShift(p.board);
        setScales(e.get(), p.board);
        section->cuts.push_back({&p, std::move(e), _vectorClip(p.board)});
        // Before the walk's helpers start: they hand the piece the plans.
        p.readySealedPlans();
    });
    return section;
}

void Script4::vectorCommit(std::unique_ptr<CarvingScript::Section> section)
{
    // The cast checks nothing, so only sections made by vectorSection may come in. The owner test
    // catches those of another builder, and a null section ends fatally as well.
    auto* detached = static_cast<DetachedVector*>(section.get());
    if (!detached || detached->owner != this)
        tykFatal("Script4::vectorCommit: a section of another builder");
    // A section lives within one face's walk, which starts no piece.
    size_t k = 0;
    // Walks pieces and cuts side by side: a missing cut or a different piece is caught inside the
    // loop, a surplus cut by the count after it. All this comes before the first release, so a
    // mismatch never leaves some pieces with the cut and others without.
    _eachPiece([&](Slot&, Piece& p) {
        if (k >= detached->cuts.size() || detached->cuts[k++].piece != &p)
            tykFatal("Script4::vectorCommit: the pieces changed under a section");
    });
    if (k != detached->cuts.size())
        tykFatal("Script4::vectorCommit: the pieces changed under a section");
    for (DetachedVector::Cut& c : detached->cuts) {
        VectorElement* e = c.element.release();
        e->bitEntry = c.piece->addBit(detached->bit);
        c.piece->addDetached(e);
    }
}

void Script4::cutEnd()
{
    // Works for cut-outs as well, because currentVector accepts their kind too.
    vectorEnd();
}

void Script4::cutBegin(unsigned short flags, int, int, int, int xMin, int xMax, int yMin, int yMax,
                       unsigned short tabHeight, unsigned short, unsigned short, unsigned short passDepth, Bit* bit,
                       Path* path, unsigned short tabWidth)
{
    _eachPiece([&](Slot&, Piece& p) {
        auto* e = new VectorElement(CutElement::CutThru, &p, p.addBit(bit));
        e->flags = flags;
        e->xMin = xMin;
        e->xMax = xMax;
        e->yMin = yMin;
        e->yMax = yMax;
        // Sizes are stored as sixteenths less one: 31 gives (31 + 1) / 16 = 2.0, and 0 gives
        // 0.0625, so a tab size is never zero. The sum is formed as int and does not wrap at
        // 65535.
        e->tabHeight = (tabHeight + 1) / 16.0;
        e->tabWidth = (tabWidth + 1) / 16.0;
        e->passDepth = passDepth;
        e->clearancePath = path;
        e->bandShiftY = _bandShift(p.board);
        setScales(e, p.board);
        p.addElement(e);
    });
}

void Script4::cutSetTabList(QList<TykMath::Point2d>* tabs)
{
    // Copied: the caller's list need not outlive the face. The anchors are
    // design positions; the path's points are shifted into the carve band.
    _eachPiece([&](Slot&, Piece& p) {
        if (VectorElement* e = writableVector(p)) {
            // A null list clears the tabs. Each piece shifts its own copy, so the second slot does
            // not move anchors that the first has already moved.
            e->tabs = tabs ? *tabs : QList<TykMath::Point2d>();
            for (TykMath::Point2d& t : e->tabs)
                t.y += _bandShift(p.board);
        }
    });
}

void Script4::updateBackDepth(int depth)
{
    _eachPiece([&](Slot&, Piece& p) { p.backDepth = depth; });
}

void Script4::drill(int face, Bit* bit, double diameter, double x, double y, unsigned short passDepth)
{
    _drill(face, bit, diameter, x, y, 0.0, passDepth, false);
}

void Script4::drill(int face, Bit* bit, double diameter, double x, double y, double depth, unsigned short passDepth)
{
    _drill(face, bit, diameter, x, y, depth, passDepth, true);
}

void Script4::_drill(int, Bit* bit, double diameter, double x, double y, double depth, unsigned short passDepth,
                     bool toDepth)
{
    // The first form drills through (depth 0); the second skips a depth that
    // rounds below one unit.
    _eachPiece([&](Slot& s, Piece& p) {
        // The band is tested with the board's own row, the piece's limits further down with the
        // shifted one; mixing them up would drop or misplace holes.
        if (!_inBand(p.board, y))
            return;
        const double ys = y + _bandShift(p.board);
        // A depth of 0.4 rounds to 0 and is skipped, 0.5 rounds to 1 and is drilled. The flag is
        // needed because a through hole also arrives with depth 0 and must not be skipped.
        if (toDepth && TykMath::roundHalfAway(depth) < 1)
            return;
        if (x < 0 || x > p.width() || ys < 0 || ys > p.height())
            return;
        const bool co2 = p.board->co2Car;
        // These boards get no bit entry for the hole, so drilling alone adds nothing to their bit
        // table.
        auto* e = new DrillElement(&p, co2 ? nullptr : p.addBit(bit));
        e->diameter = diameter;
        e->passDepth = passDepth;
        e->depth = depth;
        e->quality = s.quality;
        if (co2) {
            const int w = p.board->faceWidthUnits(0);
            const int h = p.board->faceHeightUnits(0);
            // The position is turned by a quarter, in opposite directions for the two cases. On a
            // face 3000 wide and 2000 high, the point (100, 300) becomes (300, 2899) on face 3 and
            // (1699, 100) otherwise.
            if (p.face == 3) {
                e->x = y;
                e->y = (w - 1) - x;
            } else {
                e->x = (h - 1) - y;
                e->y = x;
            }
        } else {
            e->x = x;
            e->y = ys;
        }
        p.addElement(e);
    });
}

void Script4::keyhole(int x1, int y1, Bit* bit, int x2, int y2, int depth)
{
    _eachPiece([&](Slot&, Piece& p) {
        // The start point alone decides whether the slot is cut in this band and lies on the
        // board. The end point is shifted by the same amount but not tested.
        if (!_inBand(p.board, y1))
            return;
        const int t = _bandShift(p.board);
        const int ys1 = y1 + t;
        if (x1 < 0 || x1 > p.width() || ys1 < 0 || ys1 > p.height())
            return;
        auto* e = new KeyholeElement(&p, p.addBit(bit));
        e->start = {x1, ys1, 0};
        e->end = {x2, y2 + t, 0};
        e->depth = depth;
        p.addElement(e);
    });
}

void Script4::edgeRout(Bit* bit, int depth, int inset, unsigned short passDepth, bool clean)
{
    _eachPiece([&](Slot&, Piece& p) {
        // Depths from 0 up to the full depth of the piece are accepted, both ends included;
        // anything else is left out without an error.
        if (depth < 0 || depth > p.depth())
            return;
        auto* e = new EdgeroutElement(&p, p.addBit(bit));
        e->upi = p.upi;
        e->inset = inset;
        e->depth = depth;
        e->passDepth = passDepth;
        e->clean = clean;
        p.addElement(e);
    });
}
