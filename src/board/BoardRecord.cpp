// The project board record, its writer and its reader of every version.
#include "board/Board.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingRecordScope.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "constraints/Constraint.h"
#include "core/Fio.h"
#include "core/MachineTargets.h"
#include "core/RecordChecksumTrailer.h"

#include <QDebug>
#include <QSet>

#include <cmath>
#include <memory>

namespace {

// Serves twice: writeMagic and readVerifyMagic use it for the head of the record, and writeTag,
// readTag, setTag and forgetTag take it with the board's tag. Reader and writer must agree on both
// uses.
constexpr unsigned short Magic = 7768;
constexpr unsigned short Version = 32;
// Differs from 32 only by the notes string that follows viewSpin.
constexpr unsigned short NotesVersion = 33;
// Sizes a record may give, in board units.
constexpr int MaxSize = Board::MaxRecordUnits;

// The bit positions are part of the file format, so none can be renumbered. Bit 4 is neither set
// nor tested here. A Has... bit announces an optional block, and a wrong one would shift
// everything read after it. NoMultiPass is stored inverted: a clear bit loads as multiPass on.
enum HeaderFlag : unsigned int {
    HasPatternBit = 1u << 0,
    Rotary = 1u << 1,
    Sled = 1u << 2,
    CleaningPass = 1u << 3,
    NoMultiPass = 1u << 5,
    SkipRaster = 1u << 6,
    HasRoughingBit = 1u << 7,
    FourthAxis = 1u << 8,
    Laser = 1u << 9,
    HasLaserMaterial = 1u << 10,
    Tiled = 1u << 11,
    Lithophane = 1u << 12,
};

// These ints sit between the last face's nodes and the texture flag. save writes zeros and load
// refuses the record if one is not zero, so giving a slot a meaning needs a new version.
constexpr int ReservedCount = 6;
constexpr int SledValueCount = 5;
// Nodes logged one by one before the log thins out to every hundredth.
constexpr int NodesLoggedEach = 200;

bool isLive(const Bit* bit)
{
    return bit && bit->magic == Bit::LiveMagic;
}

// Every carving of the board's faces, depth first.
QList<Carving*> allCarvings(const Board* board)
{
    // The cast in the loop relies on the iterator being limited to CarvingsOnly.
    QList<Carving*> out;
    for (int f = 0; f < Board::FaceCount; ++f) {
        CarvingNodeIterator it(board->rootList(f), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            out.append(static_cast<Carving*>(n));
    }
    return out;
}

// A node with a parent counts as placed without a look at which tree the parent is in. Only a
// parentless node is searched for, and a negative answer from findNode means it is not there.
bool isPlacedOn(const Board* board, const CarvingNode* node)
{
    return node->parent || board->findNode(node) >= 0;
}

// Logs the bytes since the previous call and moves last up to the current position, so successive
// calls cut the record into stretches. With last at 1000 and the stream at 1500 it logs 500 and
// leaves last at 1500. When off, it leaves last alone.
void budget(bool on, Fio* fio, const QString& label, long* last)
{
    if (!on)
        return;
    const long at = fio->tell();
    qDebug("save budget: %-28s %10ld bytes (at %ld)", qPrintable(label), at - *last, at);
    *last = at;
}

} // namespace

// ---- Writer ----

bool Board::save(Fio* fio)
{
    // The order of the writes is the file format, and load repeats it. A field that is added,
    // moved or removed here needs a new version number and a matching version test in load.
    Board* board = this;
    logConstraintCensus("before save");
    const bool budgetLog = qEnvironmentVariableIsSet("HB_SAVE_BUDGET");
    // Started ahead of the magic and tag, as load does before reading them, so that both digests
    // cover the same bytes.
    fio->startMd5();
    // A failed write leaves the digest open; it must not outlive the record.
    bool digestOpen = true;
    auto fail = [&]() {
        if (digestOpen)
            fio->getMd5();
        return false;
    };
    // The higher number is used only when there are notes to store; a board without them has the
    // same layout as before and stays at 32.
    const unsigned short version = board->notes().isEmpty() ? Version : NotesVersion;
    bool written = false;
    if (!fio->writeMagic(Magic, version) || !fio->writeTag(Magic, board, &written))
        return fail();
    // The board already went into this stream, so its tag alone stands for it and no body follows.
    // load does the counterpart by returning the board it knows under that tag.
    if (written) {
        fio->getMd5();
        return true;
    }

    // Dead bits are dropped before the flags are collected. Otherwise the header could announce a
    // bit record for a bit that is no longer there to be written.
    if (board->patternBit() && !isLive(board->patternBit())) {
        qWarning("Board::save: DEAD pattern bit -- dropping it");
        board->setPatternBit(nullptr, false);
    }
    if (board->roughingBit && !isLive(board->roughingBit)) {
        qWarning("Board::save: DEAD roughing bit -- dropping it");
        board->roughingBit = nullptr;
    }
    unsigned int flags = 0;
    if (board->patternBit())
        flags |= HasPatternBit;
    if (board->rotary)
        flags |= Rotary;
    if (board->sled)
        flags |= Sled;
    if (board->cleaningPass)
        flags |= CleaningPass;
    if (!board->multiPass)
        flags |= NoMultiPass;
    if (board->skipRaster)
        flags |= SkipRaster;
    if (board->roughingBit)
        flags |= HasRoughingBit;
    if (board->fourthAxis)
        flags |= FourthAxis;
    if (board->laser)
        flags |= Laser;
    if (!board->laserMaterial().name.isEmpty())
        flags |= HasLaserMaterial;
    if (board->tiled)
        flags |= Tiled;
    if (board->lithophane)
        flags |= Lithophane;

    // The first budget line measures from 0, so its figure includes whatever the stream held
    // before this record. It also sets the baseline for the lines that follow.
    long last = 0;
    budget(budgetLog, fio, QStringLiteral("board header (start)"), &last);
    budget(budgetLog, fio, QStringLiteral("board header (start)"), &last);
    qDebug("save: header, board %dx%d upm %d, file version %d", board->faceWidthUnits(0), board->faceHeightUnits(0),
           board->upm, int(version));
    const int band[4] = {board->bandTile, board->bandTileCount, board->bandStart, board->bandEnd};
    // The chain stops at the first failed write, and its order is the file order. The zero short
    // after upm is the slot load reads into reserved and, unlike the six ints after the nodes,
    // does not check. boardId is stored as text.
    bool ok = fio->writeInt(static_cast<int>(flags)) && fio->writeString(board->name()) &&
              fio->writeByte(static_cast<unsigned char>(board->measureSystem)) &&
              fio->writeShort(static_cast<short>(board->upm)) && fio->writeShort(0) &&
              fio->writeInt(board->faceWidthUnits(0)) && fio->writeInt(board->faceHeightUnits(0)) &&
              fio->writeInt(board->faceDepthUnits(0)) &&
              fio->writeString(QString::fromLatin1(board->boardId.toString().toLatin1())) &&
              fio->writeShort(board->recordWord) && fio->writeShort(static_cast<short>(board->finish)) &&
              fio->writeString(board->surfaceTexture) && fio->writeString(board->coreTexture) &&
              fio->writeFloat(board->skinDepth) && fio->writeFloat(board->recordReal) &&
              fio->writeShort(board->recordShorts[0]) && fio->writeShort(board->recordShorts[1]) &&
              fio->writeShort(board->recordShorts[2]) && fio->writeInt(board->coreRadius) &&
              fio->writeString(board->machineTarget) && fio->writeInt(static_cast<int>(board->tileLengths.size()));
    for (int i = 0; ok && i < board->tileLengths.size(); ++i)
        ok = fio->writeInt(board->tileLengths[i]);
    ok = ok && fio->writeInt(board->tileSupport) && fio->writeByte(board->cutSupportOff ? 1 : 0);
    for (int v : band)
        ok = ok && fio->writeInt(v);
    ok = ok && fio->writeInt(board->calculatedTile) && fio->writeByte(board->isFence ? 1 : 0) &&
         fio->writeFloat(board->viewSpin);
    // Depends on the version already written in the head, since load decides by that number alone
    // whether a notes string is there.
    if (ok && version == NotesVersion)
        ok = fio->writeString(board->notes());
    if (!ok)
        return fail();
    if (flags & HasPatternBit) {
        qDebug("save: pattern bit");
        if (!board->patternBit()->save(fio))
            return fail();
    }
    if (flags & HasRoughingBit) {
        qDebug("save: roughing bit");
        if (!board->roughingBit->save(fio))
            return fail();
    }

    for (int f = 0; f < Board::FaceCount; ++f) {
        // Root unions are left out of the record. The list is filtered before anything is written
        // because the count goes ahead of the nodes: four roots with one union among them give a
        // count of 3 and three records. A union nested in a group is not filtered here; it is left
        // to the group's own save.
        QList<CarvingNode*> nodes;
        for (CarvingNode* n : board->rootList(f))
            if (!(n->type == CarvingNode::CarvingNodeType &&
                  static_cast<Carving*>(n)->carvingType() == Carving::Union))
                nodes.append(n);
        const int count = static_cast<int>(nodes.size());
        if (!fio->writeInt(count))
            return fail();
        qDebug("save: face %d, %d node(s)", f, count);
        int done = 0;
        for (CarvingNode* n : std::as_const(nodes)) {
            // With 450 nodes this logs 0 to 199 and then 200, 300 and 400.
            if (done < NodesLoggedEach || done % 100 == 0)
                qDebug("save: face %d node %d of %d", f, done, count);
            if (!n->save(fio))
                return fail();
            ++done;
            if (budgetLog) {
                const QString label = n->type == CarvingNode::CarvingNodeType
                                          ? QStringLiteral("node \"%1\"").arg(n->name)
                                          : QStringLiteral("group");
                budget(true, fio, label, &last);
            }
        }
        if (done != count)
            return fail();
    }
    for (int i = 0; i < ReservedCount; ++i)
        if (!fio->writeInt(0))
            return fail();
    if (!fio->writeInt(board->hasTexture ? 1 : 0))
        return fail();
    if (board->hasTexture) {
        qDebug("save: texture image");
        if (!fio->writeImage(board->textureImage))
            return fail();
    }
    if (board->sled) {
        qDebug("save: carve-on-scan patterns");
        // load refuses a sled record whose patterns have no body, so such a board must not be
        // written. The error text is set by hand because no stream call has failed at this point.
        if (!board->scanPatternA.body || !board->scanPatternB.body) {
            fio->setError(QStringLiteral("The carve-on-scan patterns are missing"));
            return fail();
        }
        if (!board->scanPatternA.save(fio, nullptr) || !board->scanPatternB.save(fio, nullptr))
            return fail();
        // The order is fixed: the three sledValues, sledAdd as 0 or 1, then sledWord. load picks
        // them out of the same five slots by index.
        const qint32 values[SledValueCount] = {board->sledValues[0], board->sledValues[1], board->sledValues[2],
                                               board->sledAdd ? 1 : 0, board->sledWord};
        for (qint32 v : values)
            if (!fio->writeInt(v))
                return fail();
    }
    qDebug("save: constraint registers");
    // Faces run outside and kinds inside, although the array is indexed by kind first. load uses
    // the same nesting, and swapping the loops in one of them would put registers on the wrong
    // anchors.
    for (int f = 0; f < Board::FaceCount; ++f)
        for (int k = 0; k < Board::AnchorKinds; ++k)
            if (!board->anchorPoints[k][f].saveRegister(fio))
                return fail();
    if (!board->boardOrigin.saveRegister(fio))
        return fail();
    budget(budgetLog, fio, QStringLiteral("board + carvings + patterns"), &last);
    qDebug("save: constraints");
    if (!Constraint::saveAll(fio, true))
        return fail();
    // Tests the flag rather than the material's name, so the block is present exactly when the
    // header says so.
    if (flags & HasLaserMaterial) {
        qDebug("save: laser material");
        if (!board->laserMaterial().saveTo(fio))
            return fail();
    }
    qDebug("save: checksum");
    // From here the trailer is in charge of ending the digest, whether it succeeds or not. The
    // flag is therefore cleared before the call, and a failure returns directly instead of going
    // through fail.
    digestOpen = false;
    if (!RecordChecksumTrailer::write(fio))
        return false;
    qDebug("save: done");
    // Nested writers that report only through the stream count too.
    return fio->errorText.isEmpty();
}

// ---- Reader ----

Board* Board::load(Fio* fio)
{
    // Reads the fields in the order save writes them, with a version test around each one that
    // came later. A field the record lacks keeps the value of a new board unless one is derived
    // for it here. The half-built board belongs to the unique_ptr until the last line, and every
    // failure after its creation must leave through fail.
    fio->startMd5();
    bool digestOpen = true;
    auto closeDigest = [&]() {
        if (digestOpen)
            fio->getMd5();
        digestOpen = false;
    };
    const unsigned short version = fio->readVerifyMagic(Magic, NotesVersion);
    void* known = nullptr;
    // No board exists yet, so there is only the digest to close.
    if (!version || !fio->readTag(Magic, &known)) {
        closeDigest();
        return nullptr;
    }
    // The tag names a board read or begun earlier in this stream. The caller gets that same
    // object, not a copy, and so shares it with whoever received it first.
    if (known) {
        closeDigest();
        return static_cast<Board*>(known);
    }
    auto board = std::make_unique<Board>();
    // Set before the contents are read, so that a reference to the board from inside its own
    // record finds this object.
    fio->setTag(Magic, board.get());
    // Root unions read, to be dropped once every record is read (see below).
    QList<CarvingNode*> droppedUnions;
    // A text passed in is set as the error. Without one, an error the stream already holds is
    // kept, and the general text for a corrupted file is used only when there is none, so the more
    // precise cause is not lost.
    auto fail = [&](const QString& text = QString()) -> Board* {
        if (!text.isEmpty())
            fio->setError(text);
        else if (fio->errorText.isEmpty())
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
        closeDigest();
        // The order matters from here on: the tag is forgotten while the pointer is still valid,
        // then the nodes are destroyed, and the board goes last.
        fio->forgetTag(Magic, board.get());
        // Masters read inside records but placed nowhere go with the trees.
        QList<CarvingNode*> roots;
        for (int f = 0; f < Board::FaceCount; ++f)
            roots += board->rootList(f);
        // Dropped unions were not added to the root lists, so they have to be named separately or
        // they would outlive the failed read.
        roots += droppedUnions;
        CarvingNode::destroyNodes(roots);
        board.reset();
        return nullptr;
    };

    unsigned int flags = 0;
    QString name;
    // Records before version 4 do not store the measuring system and keep inches.
    unsigned int measure = Board::Inches;
    short upm = 0, reserved = 0;
    int width = 0, height = 0, thickness = 0;
    if (!fio->readInt(&flags) || !fio->readString(&name))
        return fail();
    if (version >= 4 && !fio->readByte(&measure))
        return fail();
    if (!fio->readShort(&upm) || !fio->readShort(&reserved) || !fio->readInt(&width) || !fio->readInt(&height) ||
        !fio->readInt(&thickness))
        return fail();
    // upm and measure are checked before resize receives them, and measure also before it is cast
    // to the enum. The three sizes below must lie between 1 and MaxSize, both included.
    if (upm < 1 || measure > Board::Metric)
        return fail();
    for (int v : {width, height, thickness})
        if (v < 1 || v > MaxSize)
            return fail();
    board->setName(name);
    board->rotary = flags & Rotary;
    board->lithophane = flags & Lithophane;
    board->sled = flags & Sled;
    board->cleaningPass = flags & CleaningPass;
    board->multiPass = !(flags & NoMultiPass);
    board->skipRaster = flags & SkipRaster;
    board->fourthAxis = flags & FourthAxis;
    board->tiled = flags & Tiled;
    board->setLaser(flags & Laser);

    if (version >= 5) {
        QString id;
        if (!fio->readString(&id) || !fio->readShort(&board->recordWord))
            return fail();
        board->boardId = Base32();
        board->boardId.fromString(id);
        short finish = 0;
        if (!fio->readShort(&finish) || !fio->readString(&board->surfaceTexture))
            return fail();
        board->finish = finish;
        if (version >= 14 && (!fio->readString(&board->coreTexture) || !fio->readFloat(&board->skinDepth)))
            return fail();
        if (version >= 16 && !fio->readFloat(&board->recordReal))
            return fail();
    } else {
        // Versions 1 to 4 store neither id nor word: the id is a default Base32 and the word is 1.
        board->boardId = Base32();
        board->recordWord = 1;
    }
    if (version >= 6 && (!fio->readShort(&board->recordShorts[0]) || !fio->readShort(&board->recordShorts[1]) ||
                         !fio->readShort(&board->recordShorts[2])))
        return fail();
    if (version >= 15 && !fio->readInt(&board->coreRadius))
        return fail();
    // A record older than 19 and a newer one with an empty name both end up with the default
    // target.
    if (version >= 19) {
        if (!fio->readString(&board->machineTarget))
            return fail();
        qDebug("ver >= 19 (%d)", int(version));
        qDebug("machineTarget \"%s\"", qPrintable(board->machineTarget));
        if (board->machineTarget.isEmpty()) {
            board->machineTarget = MachineTargets::defaultTarget();
            qDebug("Machine target empty: coerced to default.");
        }
    } else {
        qDebug("using default target");
        board->machineTarget = MachineTargets::defaultTarget();
    }
    if (version >= 24) {
        int tiles = 0;
        if (!fio->readInt(&tiles) || tiles < 0)
            return fail();
        board->tileLengths.clear();
        for (int i = 0; i < tiles; ++i) {
            // Each length is read before the list grows, so a count larger
            // than the bytes left fails at the end of the bytes.
            // A tile is at most the board's length and its support rows: a
            // negative length, or one past twice the longest board a record
            // holds, comes only from a damaged file.
            int length = 0;
            if (!fio->readInt(&length) || length < 0 || length > 2 * MaxSize)
                return fail();
            board->tileLengths.append(length);
        }
    }
    if (version >= 29) {
        unsigned int supportOff = 0;
        if (!fio->readInt(&board->tileSupport) || !fio->readByte(&supportOff) || !fio->readInt(&board->bandTile) ||
            !fio->readInt(&board->bandTileCount) || !fio->readInt(&board->bandStart) ||
            !fio->readInt(&board->bandEnd))
            return fail();
        board->cutSupportOff = supportOff != 0;
    }
    if (version >= 30 && !fio->readInt(&board->calculatedTile))
        return fail();
    if (version >= 31) {
        unsigned int fence = 0;
        if (!fio->readByte(&fence))
            return fail();
        board->isFence = fence != 0;
    }
    // Used only by the log line further down, to tell an angle derived from isFence from one that
    // was stored.
    bool spinFromFence = false;
    if (version >= 32) {
        float spin = 0;
        // Whole degrees held as an int: a turn past what an int holds, or not
        // a number at all, comes only from a damaged file.
        if (!fio->readFloat(&spin) || !std::isfinite(spin) || std::fabs(spin) >= 2147483648.0f)
            return fail();
        // The cast cuts towards zero: a stored 90.7 becomes 90 and -90.7 becomes -90.
        board->viewSpin = static_cast<int>(spin);
    } else if (board->isFence) {
        // Version 31 stores isFence but no angle, so a fence from such a record is given a quarter
        // turn.
        board->viewSpin = -90;
        spinFromFence = true;
    }
    if (version >= 33) {
        QString notes;
        if (!fio->readString(&notes))
            return fail();
        board->setNotes(notes);
    }
    if (board->viewSpin != 0)
        qDebug("board is worked turned: viewSpin %.1f degrees (file version %d%s)", double(board->viewSpin),
               int(version), spinFromFence ? ", implied by isFence" : "");

    // Both bits stay in local pointers until the nodes are read, because a record older than 14
    // has its pattern bit only after them. From version 14 on it stands here, ahead of the nodes.
    Bit* patternBit = nullptr;
    if (version >= 14 && (flags & HasPatternBit)) {
        patternBit = Bit::load(fio, board.get());
        if (!patternBit)
            return fail();
    }
    Bit* roughingBit = nullptr;
    if (version >= 20 && (flags & HasRoughingBit)) {
        roughingBit = Bit::load(fio, board.get());
        if (!roughingBit)
            return fail();
    }
    // The header's sizes take effect only here, ahead of the first node. They have already passed
    // their range checks, so a failure is reported as lack of memory rather than as a damaged
    // file.
    if (!board->resize(static_cast<Board::MeasureSystem>(measure), upm, width, height, thickness, false))
        return fail(QStringLiteral("Out of memory"));
    // The support is half an inch rounded to whole units: at 125 units per inch, 62.5 + 0.5 gives
    // 63. Versions 24 to 28 store tile lengths without it, so it is added below; from version 29
    // on the support is stored and the lengths are taken as they are.
    if (version < 29) {
        // Older records kept the tiles without their support rows.
        board->tileSupport = static_cast<int>(std::trunc(board->unitsPerInch() * 0.5 + 0.5));
        const qsizetype n = board->tileLengths.size();
        // An end tile has one neighbour and gains one support, an inner tile gains two. Three
        // tiles of 1000 with a support of 100 become 1100, 1200 and 1100. A single tile has no
        // neighbour and keeps its length.
        if (n >= 2)
            for (qsizetype i = 0; i < n; ++i)
                board->tileLengths[i] += (i == 0 || i == n - 1) ? board->tileSupport : 2 * board->tileSupport;
    }

    // The carvings' depths are checked once the board's bits are read too.
    const bool checkDepths = !(fio->noticeShown & Carving::DepthCheckedLater);
    // Only the load that found the flag clear clears it again and runs noticeTooDeep. A board read
    // while it is already set leaves both to the load that set it.
    fio->noticeShown |= Carving::DepthCheckedLater;
    for (int f = 0; f < Board::FaceCount; ++f) {
        int count = 0;
        if (!fio->readInt(&count) || count < 0)
            return fail();
        for (int i = 0; i < count; ++i) {
            CarvingNode* node = CarvingNode::load(fio, board.get(), f, version > 2);
            if (!node)
                return fail();
            // A root found by its tag that already sits in a list would be
            // in two.
            if (CarvingNode::isPlaced(node) || node->face() != f)
                return fail();
            CarvingRecordScope::place(node, board.get());
            if (node->type == CarvingNode::CarvingNodeType &&
                static_cast<Carving*>(node)->carvingType() == Carving::Union) {
                // Unions are rebuilt from their sources. It goes after the
                // last record: a later one may still refer by its tag to it
                // or to the master read inside it, which a group places.
                if (!droppedUnions.contains(node))
                    droppedUnions.append(node);
                continue;
            }
            board->addNode(node, -1, false);
            // Comes after addNode, so the group itself is on the board before its refused members
            // are placed.
            if (auto* vg = dynamic_cast<CarvingVectorGroup*>(node))
                vg->placeRefusedMembers();
        }
    }
    for (int i = 0; i < ReservedCount; ++i) {
        int value = 0;
        if (!fio->readInt(&value) || value != 0)
            return fail();
    }
    // Version 1 keeps its constraints here, each converted on its own; from version 2 on they
    // follow the anchor registers and are read by Constraint::loadAll.
    if (version == 1) {
        int count = 0;
        if (!fio->readInt(&count) || count < 0)
            return fail();
        for (int i = 0; i < count; ++i)
            if (!board->convertConstraint(fio))
                return fail();
    }
    // The older place of the pattern bit: after the nodes, the reserved ints and, in version 1,
    // the constraints.
    if (version < 14 && (flags & HasPatternBit)) {
        patternBit = Bit::load(fio, board.get());
        if (!patternBit)
            return fail();
    }
    // Before version 20 there is no separate roughing bit, so both pointers name the pattern bit,
    // or both are null when the record has none.
    if (version < 20)
        roughingBit = patternBit;
    board->setPatternBit(patternBit, false);
    board->roughingBit = roughingBit;
    if (checkDepths) {
        fio->noticeShown &= ~Carving::DepthCheckedLater;
        board->noticeTooDeep(fio);
    }
    if (version >= 12) {
        int texture = 0;
        if (!fio->readInt(&texture))
            return fail();
        board->hasTexture = texture != 0;
        if (board->hasTexture && !fio->readImage(&board->textureImage))
            return fail();
    }
    // The sled flag alone is not enough: a record older than 17 can carry it without having the
    // patterns and values behind it.
    if (version >= 17 && board->sled) {
        board->scanPatternA = Pattern::load(fio);
        if (!board->scanPatternA.body)
            return fail();
        board->scanPatternB = Pattern::load(fio);
        if (!board->scanPatternB.body)
            return fail();
        qint32 values[SledValueCount] = {};
        for (qint32& v : values)
            if (!fio->readInt(&v))
                return fail();
        for (int i = 0; i < 3; ++i)
            board->sledValues[i] = values[i];
        board->sledAdd = values[3] != 0;
        board->sledWord = values[4];
    }
    if (version >= 2) {
        // Up to version 8 a face has three registers. Only the first three kinds are filled then
        // and the others keep their initial state, so the order of those three must not change.
        const int kinds = version <= 8 ? 3 : Board::AnchorKinds;
        for (int f = 0; f < Board::FaceCount; ++f)
            for (int k = 0; k < kinds; ++k)
                if (!board->anchorPoints[k][f].loadRegister(fio))
                    return fail();
        if (version >= 10 && !board->boardOrigin.loadRegister(fio))
            return fail();
        if (!Constraint::loadAll(fio))
            return fail();
        if (version >= 23 && (flags & HasLaserMaterial) && !board->laserMaterial().loadFrom(fio, version))
            return fail();
    }
    // A trailer that reads well but does not match is refused like one that cannot be read.
    // Versions before 5 have no trailer, so their digest is simply closed.
    if (version >= 5) {
        bool matches = false;
        digestOpen = false;
        if (!RecordChecksumTrailer::read(fio, RecordChecksumTrailer::Compare::Text, &matches) || !matches)
            return fail(QObject::tr("Checksum failed on Board::load"));
    } else {
        closeDigest();
    }
    if (version <= 10)
        board->clearUndo();

    // Masters and sweep mates read inside records but placed nowhere: their
    // copies become carvings of their own, and they go, as do the dropped
    // unions no later record placed (with what was read inside them).
    QList<CarvingNode*> loose;
    // A union that a later group took in has a parent by now and stays.
    for (CarvingNode* u : std::as_const(droppedUnions))
        if (!isPlacedOn(board.get(), u))
            loose.append(u);
    // Remembers how many entries are unions, so that the warning below counts only the others: two
    // unions and three linked carvings log 3.
    const qsizetype unions = loose.size();
    const QList<Carving*> carvings = allCarvings(board.get());
    // A linked carving goes only when nothing holds it and it is on no tree. Several copies can
    // share one master, and the contains test keeps it from being listed, and so destroyed, twice.
    for (Carving* c : carvings)
        for (Carving* linked : {c->mirrorSource(), c->sweepMate})
            if (linked && !linked->heldBy && !isPlacedOn(board.get(), linked) && !loose.contains(linked))
                loose.append(linked);
    if (!loose.isEmpty()) {
        // Sweep mates are unlinked before the nodes are destroyed, or the carvings that stay would
        // point to freed ones.
        for (Carving* c : carvings)
            if (loose.contains(c->sweepMate))
                c->sweepMate = nullptr;
        if (loose.size() > unions)
            qWarning("Board::load: %d carving(s) referred to outside the board's trees were dropped",
                     int(loose.size() - unions));
        CarvingNode::destroyNodes(loose);
    }
    // Runs once the loose nodes are gone, so it works on the final trees, and gets the file's
    // version to choose its steps by.
    board->upgradeAfterLoad(version);
    logConstraintCensus("after load");
    if (board->isLaserOrTarvish2())
        board->updateLaserBits();
    // The caller owns the board from here. Its tag stays set, so a later reference in the same
    // stream resolves to this object.
    return board.release();
}
