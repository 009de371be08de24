// The carving record: every field and flag of a carving, its nested master,
// sweep mate, pattern, surface and modifiers, every older version, and the
// digest that closes it.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingHost.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPocketData.h"
#include "carving/CarvingRecordScope.h"
#include "carving/CarvingShapeOps.h"
#include "carving/Cut.h"

#include "core/Fio.h"
#include "core/PathSplineRecord.h"
#include "core/RecordChecksumTrailer.h"
#include "geometry/PathSpline.h"
#include "patterns/SurfaceKinds.h"

#include <QDebug>

#include <cmath>
#include <memory>

namespace {

// First flag word.
enum Flag1 : unsigned int {
    HFlipped = 1u << 0,
    VFlipped = 1u << 1,
    Selected = 1u << 2,
    AutoClose = 1u << 3,
    Inverted = 1u << 4,
    HasPattern = 1u << 5,
    // Only the reader tests this bit. save() marks every surface with HasSurface instead.
    OldSurfaceKind = 1u << 6,
    HasFeather = 1u << 7,
    HasMaster = 1u << 8,
    HasOptLevel = 1u << 9,
    // Bit 10 is unassigned: neither save() nor load() touches it. The positions are the stored
    // format, so an existing value cannot be renumbered without misreading saved records.
    VCentered = 1u << 11,
    HCentered = 1u << 12,
    HasSurface = 1u << 13,
    CutOut = 1u << 14,
    CutInner = 1u << 15,
    HasPathSpline = 1u << 16,
    CutHidden = 1u << 17,
    HasName = 1u << 18,
    HasIcon = 1u << 19,
    // Read only, like OldSurfaceKind. It stands for ClipInclusive, while save() writes the clip
    // type as a byte under HasClipType.
    OldClipInclusive = 1u << 20,
    HasClipType = 1u << 21,
    HasCutSize = 1u << 22,
    HasDraft = 1u << 23,
    Hidden = 1u << 24,
    TiltMaskFallThrough = 1u << 25,
    HasSweepMate = 1u << 26,
    HasTabProfile = 1u << 27,
    HasTabHeight = 1u << 28,
    HasTabWidth = 1u << 29,
    FeatherFlip = 1u << 30,
    // This takes the top bit, which is why the enum is unsigned. The word passes through writeInt
    // as a signed int and is read back into an unsigned one.
    HasTabDepth = 1u << 31,
};

// Second flag word.
enum Flag2 : unsigned int {
    HasEnvelope = 1u << 0,
    Decorated = 1u << 1,
    NoFloorFeather = 1u << 2,
    Flattened = 1u << 3,
    HasTrajectory = 1u << 4,
    // Never set by save(). On reading, it says that two integers have to be skipped to stay in
    // step with the stream.
    OldTwoValues = 1u << 5,
    HasPocketData = 1u << 6,
    HasDither = 1u << 7,
    DerivedUnion = 1u << 8,
    ArcOval = 1u << 9,
    Locked = 1u << 10,
    HasLaser = 1u << 11,
    HasCropSources = 1u << 12,
};

// save() sets these four bits together and writes all four values, but load() tests each bit
// alone, so a record holding only some of them still reads.
constexpr unsigned int TabFields = HasTabProfile | HasTabHeight | HasTabWidth | HasTabDepth;
// Upper bound on the stored source count, checked in load() before memory is reserved for that
// many entries.
constexpr unsigned int MaxCropSources = 4096;
// The catalogue message of a project whose carvings are too deep to cut,
// shown once per stream.
constexpr int MaxDepthMessage = 6;

// The mode byte: 3 a region, 1 a pattern carving, 2 anything else.
constexpr unsigned char RegionMode = 3;

// save() asks this for the flag bit and again for the choice of pattern, so the two agree: the
// uncropped pattern is written exactly when the source list follows.
bool hasCropRecord(const Carving* c)
{
    return !c->cropSources.isEmpty() && c->cropPattern.body && c->cropPattern.body->grid;
}

// Collects the top-level nodes of a face by asking for index 0, 1, 2 and so on until nodeAt()
// gives null. Without a board the list is empty.
QList<CarvingNode*> faceRoots(CarvingBoard* board, int face)
{
    QList<CarvingNode*> roots;
    if (!board)
        return roots;
    for (int i = 0;; ++i) {
        CarvingNode* n = board->nodeAt(face, i);
        if (!n)
            break;
        roots.append(n);
    }
    return roots;
}

// Whether `other` is `c` or lies below it in its mirror family.
bool isSelfOrCopy(const Carving* c, const Carving* other)
{
    // The walk starts at the other carving itself, so passing the same carving twice gives true,
    // and a null one gives false.
    for (const Carving* m = other; m; m = m->mirrorSource())
        if (m == c)
            return true;
    return false;
}

void refuseKind(Fio* fio, const char* kind)
{
    fio->setError(QStringLiteral("%1 records cannot be read by this version of the program.")
                      .arg(QString::fromLatin1(kind)));
}

} // namespace

// ---- Writer ----

bool Carving::save(Fio* fio, const QList<CarvingNode*>* filter) const
{
    // When the tag shows that this carving is in the stream already, only the reference is written
    // and the record ends here. That lets a master shared by several copies be stored once, and it
    // ends the recursion when nested records point back.
    bool written = false;
    if (!fio->writeMagic(RecordMagic, RecordVersion) ||
        !fio->writeTag(RecordMagic, const_cast<Carving*>(this), &written))
        return false;
    if (written)
        return true;
    // The digest starts after the magic and the tag. load() starts its own at the same point;
    // moving either one makes the checksums differ.
    fio->startMd5();

    // A master outside the filter is left out, and the clear HasMaster bit then tells the reader
    // that no nested master record follows.
    const bool writeMaster = _master && (!filter || filter->contains(_master));
    unsigned int flags = 0;
    if (hFlipped)
        flags |= HFlipped;
    if (vFlipped)
        flags |= VFlipped;
    if (selected)
        flags |= Selected;
    if (autoClose)
        flags |= AutoClose;
    if (inverted)
        flags |= Inverted;
    // A decorated carving carries a pattern whatever its type. The bit is a promise: if the
    // pattern turns out to have no body, the save fails further down.
    if (_carvingType == PatternCarving || decorated)
        flags |= HasPattern;
    if (feather != 0)
        flags |= HasFeather;
    if (writeMaster)
        flags |= HasMaster;
    if (optLevel != 0)
        flags |= HasOptLevel;
    if (vCentered)
        flags |= VCentered;
    if (hCentered)
        flags |= HCentered;
    if (surface && surface->type != Surface::TypeNone)
        flags |= HasSurface;
    if (cutOut)
        flags |= CutOut;
    if (cutInner)
        flags |= CutInner;
    if (pathSpline)
        flags |= HasPathSpline;
    if (cutHidden)
        flags |= CutHidden;
    if (!name.isEmpty())
        flags |= HasName;
    if (!iconImage.isNull())
        flags |= HasIcon;
    if (clipType != ClipNone)
        flags |= HasClipType;
    if (cutSize != 0)
        flags |= HasCutSize;
    if (draft != 0)
        flags |= HasDraft;
    if (hidden)
        flags |= Hidden;
    if (tiltMaskFallThrough)
        flags |= TiltMaskFallThrough;
    if (sweepMate)
        flags |= HasSweepMate;
    // Profiles below TabWedge write no tab fields at all, so the reader takes its fallback for the
    // tab depth.
    if (_tabProfile >= TabWedge)
        flags |= TabFields;
    if (featherFlip)
        flags |= FeatherFlip;

    unsigned int flags2 = 0;
    if (envelope)
        flags2 |= HasEnvelope;
    if (decorated)
        flags2 |= Decorated;
    // Stored negated, so a clear bit means that floor feathering is on.
    if (!floorFeather)
        flags2 |= NoFloorFeather;
    if (flattened)
        flags2 |= Flattened;
    if (trajectory)
        flags2 |= HasTrajectory;
    if (pocketData)
        flags2 |= HasPocketData;
    if (dither != 0)
        flags2 |= HasDither;
    if (hasDerivedUnion())
        flags2 |= DerivedUnion;
    if (arcOval)
        flags2 |= ArcOval;
    if (locked)
        flags2 |= Locked;
    if (laserSettings.op != LaserSettings::None)
        flags2 |= HasLaser;
    if (hasCropRecord(this))
        flags2 |= HasCropSources;
    // Checked before the flag words go out, because a set bit must be followed by its data. The
    // later calls through instance() for the envelope and trajectory rely on this test and do not
    // check for null again.
    if ((flags2 & (HasEnvelope | HasTrajectory)) && !CarvingShapeOps::instance()) {
        fio->setError(QStringLiteral("Envelope and trajectory records cannot be written here"));
        return false;
    }

    // A region wins over the pattern type. load() looks only for the region value, since the type
    // byte before it already tells a pattern carving.
    const unsigned char mode = region ? RegionMode : _carvingType == PatternCarving ? 1 : 2;
    // Fixed header: type, two flag words, angle, mode, merge type, mirror type. load() reads the
    // fields in this very order, and every optional part after it is found through the flags
    // alone.
    if (!fio->writeByte(static_cast<unsigned char>(_carvingType)) || !fio->writeInt(static_cast<int>(flags)) ||
        !fio->writeInt(static_cast<int>(flags2)) || !fio->writeShort(angle) || !fio->writeByte(mode) ||
        !fio->writeByte(static_cast<unsigned char>(mergeType)) ||
        !fio->writeByte(static_cast<unsigned char>(_mirrorType)))
        return false;
    if ((flags & HasCutSize) && !fio->writeByte(static_cast<unsigned char>(cutSize)))
        return false;
    // The count goes out ahead of the vertices and cannot be corrected afterwards, so it is
    // compared with the number written once the loop is done.
    const int count = static_cast<int>(_vertices.size());
    if (!fio->writeInt(count))
        return false;
    int done = 0;
    for (const Vertex* v : _vertices) {
        if (!v->save(fio))
            return false;
        ++done;
    }
    if (done != count || _vertices.size() != count) {
        fio->setError(QStringLiteral("Carving outline changed while it was written"));
        return false;
    }
    // The number of zones, which is zero here. load() refuses a record with any other number.
    if (!fio->writeInt(0))
        return false;
    // The reader requires a cut in every record, so there is no flag for a missing one and a
    // substitute is written instead.
    if (defaultCut) {
        if (!defaultCut->save(fio))
            return false;
    } else {
        qWarning("Carving::save: carving \"%s\" has no defCut -- writing a default", qPrintable(name));
        // The stream keeps the stand-in alive: its cut tag is keyed by its
        // address, and a later stand-in at the same address would be written
        // as a reference to this one (a carving without a cut of its own, a
        // profile carving, then reads back another carving's cut).
        Cut* fresh = new Cut(const_cast<Carving*>(this), nullptr, 0, 0, 0, 0);
        fio->keepTagObject(std::shared_ptr<void>(fresh, [](void* p) { delete static_cast<Cut*>(p); }));
        if (!fresh->save(fio))
            return false;
    }
    // The master's whole record is nested here, right after the cut. load() needs this order: it
    // settles whether a shared cut is legitimate as soon as the master has been read.
    if ((flags & HasMaster) && !_master->save(fio))
        return false;
    if (flags & HasPattern) {
        // The uncropped pattern is kept: the crop is made again from it
        // when the sources are found.
        const Pattern& kept = hasCropRecord(this) ? cropPattern : pattern;
        if (!kept.body) {
            fio->setError(QStringLiteral("Carving \"%1\" has no pattern to write").arg(name));
            return false;
        }
        if (!kept.save(fio, nullptr))
            return false;
    }
    if ((flags & HasSweepMate) && !sweepMate->save(fio))
        return false;
    if ((flags & HasSurface) && !surface->save(fio, fio))
        return false;
    // Feather, draft and optimisation level are 16-bit in the record, so their values must fit
    // -32768 to 32767. Zero is not written; its flag stays clear.
    if ((flags & HasFeather) && !fio->writeShort(static_cast<short>(feather)))
        return false;
    if ((flags & HasDraft) && !fio->writeShort(static_cast<short>(draft)))
        return false;
    if ((flags & HasOptLevel) && !fio->writeShort(static_cast<short>(optLevel)))
        return false;
    if ((flags & HasPathSpline) && !PathSplineRecord::save(fio, *pathSpline))
        return false;
    if ((flags & HasName) && !fio->writeString(name))
        return false;
    if ((flags & HasIcon) && !fio->writeImage(iconImage))
        return false;
    if ((flags & HasClipType) && !fio->writeByte(static_cast<unsigned char>(clipType)))
        return false;
    // Tab sizes lose their fraction toward zero: a height of 2.75 is stored as 2 and comes back as
    // 2.
    if (flags & TabFields) {
        if (!fio->writeShort(static_cast<short>(_tabProfile)) ||
            !fio->writeShort(static_cast<short>(std::trunc(tabHeight))) ||
            !fio->writeShort(static_cast<short>(std::trunc(tabWidth))) ||
            !fio->writeShort(static_cast<short>(std::trunc(tabDepth))))
            return false;
    }
    // These have no flag and are always written. The reader expects the two tilts only from
    // version 5 on and the id from version 3 on.
    if (!fio->writeFloat(hTiltAngle) || !fio->writeFloat(vTiltAngle) || !fio->writeString(carvingId.toString()))
        return false;
    if ((flags2 & HasEnvelope) && !CarvingShapeOps::instance()->save(envelope, fio))
        return false;
    if ((flags2 & HasTrajectory) && !CarvingShapeOps::instance()->save(trajectory, fio))
        return false;
    if ((flags2 & HasPocketData) && !pocketData->save(fio))
        return false;
    if ((flags2 & HasDither) && !fio->writeShort(static_cast<short>(dither)))
        return false;
    if ((flags2 & HasLaser) && !laserSettings.saveTo(fio))
        return false;
    if (flags2 & HasCropSources) {
        // Every node of the face counts, groups included.
        QList<int> numbers;
        // Sources are stored as positions in a walk over the whole face, not as nested records. If
        // the third and sixth nodes of the walk are sources, the record gets 2, 2, 5: the count,
        // then the zero-based positions. resolveCropSources() must walk with the same iterator and
        // mode, or the numbers would point at other nodes.
        const QList<CarvingNode*> roots = faceRoots(_board, _face);
        CarvingNodeIterator it(roots, CarvingNodeIterator::All);
        int at = 0;
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true), ++at)
            if (n->type == CarvingNodeType && cropSources.contains(static_cast<Carving*>(n)))
                numbers.append(at);
        // The count is of sources actually met in the walk, so one that is not on this face is
        // dropped. It may be 0 with the flag set; load() then leaves nothing pending.
        if (!fio->writeInt(static_cast<int>(numbers.size())))
            return false;
        for (int n : std::as_const(numbers))
            if (!fio->writeInt(n))
                return false;
    }
    // Closes the digest begun after the tag, so every field has to be written before this call.
    if (!RecordChecksumTrailer::write(fio))
        return false;
    // The modifiers' writers report through the stream alone.
    return fio->errorText.isEmpty();
}

// ---- Reader ----

Carving* Carving::load(Fio* fio, unsigned short magic, unsigned short version, CarvingBoard* board, int face)
{
    // A foreign magic gives null without an error text, unlike a version that is too new.
    if (magic != RecordMagic)
        return nullptr;
    if (version > RecordVersion) {
        fio->setError(QString::fromLatin1(Fio::newerVersionText()));
        return nullptr;
    }
    if (qEnvironmentVariableIsSet("HB_LOAD_TRACE"))
        qDebug("LOADTRACE: Carving::load enter at %ld", fio->tell());
    CarvingRecordScope scope;
    void* known = nullptr;
    if (!scope.readTag(fio, RecordMagic, &known))
        return nullptr;
    // The tag named a carving already read, so the record has no body and the existing object is
    // returned, not a copy.
    if (known)
        return static_cast<Carving*>(known);
    // Versions 1 and 2 carry no digest. The same limit decides further down whether the trailer is
    // read.
    const bool digested = version >= 3;
    if (digested)
        fio->startMd5();
    auto* c = new Carving(nullptr, face, VectorOutline);
    c->setBoard(board);
    // Registered before any field is read, because vertices, the cut, a master or a sweep mate
    // nested in this record may refer back to it. Such a reference can reach a half-read carving,
    // which is why the checks on masters and mates below exist.
    fio->setTag(RecordMagic, c);
    scope.made(c, RecordMagic);
    // From here on every failure has to leave through this function, so that the scope learns of
    // it. The text is optional; without one, whatever error the stream already holds stays.
    auto fail = [&](const QString& text = QString()) -> Carving* {
        if (!text.isEmpty())
            fio->setError(text);
        scope.fail(fio);
        return nullptr;
    };

    unsigned int type = 0, flags = 0, flags2 = 0, mode = 0, merge = 0, mirror = 0;
    short readAngle = 0;
    if (!fio->readByte(&type) || !fio->readInt(&flags) || !fio->readInt(&flags2) || !fio->readShort(&readAngle) ||
        !fio->readByte(&mode) || !fio->readByte(&merge) || !fio->readByte(&mirror))
        return fail();
    // Every later switch on the type assumes one of the eight kinds.
    if (type < PatternCarving || type > Union)
        return fail();
    // The type is set before the flags are unpacked, so anything init() sets gives way to the
    // stored values.
    c->init(static_cast<Type>(type));
    c->angle = readAngle;
    c->region = mode == RegionMode;
    c->mergeType = static_cast<int>(merge);
    c->_mirrorType = static_cast<int>(mirror);
    c->hFlipped = flags & HFlipped;
    c->vFlipped = flags & VFlipped;
    c->selected = flags & Selected;
    c->autoClose = flags & AutoClose;
    c->inverted = flags & Inverted;
    c->vCentered = flags & VCentered;
    c->hCentered = flags & HCentered;
    c->cutOut = flags & CutOut;
    c->cutInner = flags & CutInner;
    c->cutHidden = flags & CutHidden;
    c->hidden = flags & Hidden;
    c->tiltMaskFallThrough = flags & TiltMaskFallThrough;
    c->featherFlip = flags & FeatherFlip;
    c->floorFeather = !(flags2 & NoFloorFeather);
    c->flattened = flags2 & Flattened;
    c->arcOval = flags2 & ArcOval;
    c->locked = flags2 & Locked;
    // Closedness is not stored but derived. Ovals are closed from the start; a path spline sets it
    // from its own shape, and a vector outline with a construction point is marked closed near the
    // end.
    c->closed = type == OvalOutline;
    if (flags & HasCutSize) {
        unsigned int size = 0;
        if (!fio->readByte(&size))
            return fail();
        c->cutSize = static_cast<int>(size);
    }
    // A clip type byte, if there is one, is read later and replaces this value.
    if (flags & OldClipInclusive)
        c->clipType = ClipInclusive;

    int count = 0;
    if (!fio->readInt(&count) || count < 0)
        return fail();
    Vertex* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        Vertex* v = Vertex::load(fio, c);
        if (!v)
            return fail();
        // A vertex found by its tag belongs to an outline already; two
        // outlines would own it.
        if (v->inList || v->carving != c)
            return fail();
        // A vertex of type 6 is read to keep the stream in step and then discarded. It does not
        // become the previous vertex either, so the duplicate test compares the vertices that are
        // kept.
        if (static_cast<int>(v->vertexType) != 6) {
            // Records up to version 4 hold the arcs of X or Y mirrored carvings with the opposite
            // direction, so they are turned once here. From version 5 on the stored direction is
            // used as it is.
            if (version <= 4 && (c->_mirrorType == MirrorX || c->_mirrorType == MirrorY) &&
                v->form == Vertex::ArcForm)
                v->reverseArc(!v->isArcReversed(), false);
            // The positions as stored: reading a handle's through x() would
            // rebuild the half-read carving from whatever links its records
            // gave, before its outline is linked.
            if (previous && board && Dim(v->ConsPoint::x).isEqual(previous->ConsPoint::x) &&
                Dim(v->ConsPoint::y).isEqual(previous->ConsPoint::y))
                board->flagDuplicateVertex(v);
            // Appending only after all checks keeps a refused vertex out of the outline.
            c->appendVertex(v);
            previous = v;
        } else {
            delete v;
        }
    }
    c->updateVertices(false);

    int zones = 0;
    if (!fio->readInt(&zones))
        return fail();
    if (zones != 0)
        return fail(QStringLiteral("Zone data no longer supported"));
    Cut* cut = Cut::load(fio, c);
    if (!cut)
        return fail();
    // A default cut found by its tag is shared: a linked copy shares its
    // master's. It is kept only when that is what it turns out to be: when
    // the master follows, or when the carving that read it first is still
    // being read and is checked at its end. Two owners would free it twice.
    const bool sharedCut = cut->carving != c;
    if (sharedCut && !(flags & HasMaster)) {
        if (!CarvingRecordScope::isReading(cut->carving))
            return fail();
        CarvingRecordScope::borrow(c, cut);
    }
    // The current cut is not stored, so a freshly read carving starts on its default cut.
    c->defaultCut = c->currentCut = cut;

    if (flags & HasMaster) {
        // The nested record may be any kind of node, so its type is tested before the cast.
        CarvingNode* node = CarvingNode::load(fio, board, face, false);
        if (!node || node->type != CarvingNodeType)
            return fail();
        auto* master = static_cast<Carving*>(node);
        // The carving itself, or a master whose own chain leads back to it,
        // would make a family without end. A carving a surface holds (read
        // with its record) is no master: the surface frees it.
        if (isSelfOrCopy(c, master) || master->heldBy)
            return fail();
        // With a master present, a cut shared with some third carving is refused: it has to be the
        // master's own.
        if (sharedCut && master->defaultCut != cut)
            return fail();
        c->_master = master;
        // The link is made in both directions, and only after the checks above, so a refused
        // master never gets this carving as a child.
        master->addChild(c, false);
        // The family's cut belongs to the master, whichever was read first.
        if (c->defaultCut == master->defaultCut)
            c->defaultCut->carving = master;
    }
    if (flags & HasPattern) {
        Pattern read = Pattern::load(fio);
        if (!read.body)
            return fail();
        // The conform setting belongs to the cut, but the record may hold it on the pattern. It is
        // moved to the default cut and its mate, then cleared on the pattern so that it is not
        // held twice.
        if (read.body->conform) {
            // Read state, not an edit: no undo event, the board stays unchanged.
            c->defaultCut->conform = true;
            if (c->defaultCut->mate)
                c->defaultCut->mate->conform = true;
            read.body->conform = false;
        }
        c->pattern = read;
    }
    if (flags & HasSweepMate) {
        CarvingNode* node = CarvingNode::load(fio, board, face, false);
        if (!node || node->type != CarvingNodeType)
            return fail();
        // The mate passes the same tests as a master: not this carving, no copy below it, and not
        // held by a surface.
        auto* mate = static_cast<Carving*>(node);
        if (isSelfOrCopy(c, mate) || mate->heldBy)
            return fail();
        c->sweepMate = mate;
    }
    if (flags & HasSurface) {
        TykPtrToConst<Surface> read = Surface::load(fio, true);
        if (!read || read->type == Surface::TypeNone)
            return fail();
        // The surface is read through a pointer to const, so the carving gets its own clone, made
        // for its surface carving. The older form is tried only when HasSurface is clear; a record
        // with both bits has no kind number to read.
        c->surface = TykPtr<Surface>(read->clone(c->surfaceCarving()));
    } else if (flags & OldSurfaceKind) {
        short kind = 0;
        if (!fio->readShort(&kind))
            return fail();
        Surface* made = SurfaceKinds::create(kind);
        if (!made)
            return fail();
        c->surface = TykPtr<Surface>(made);
    }
    short value = 0;
    if (flags & HasFeather) {
        if (!fio->readShort(&value))
            return fail();
        c->feather = value;
    }
    if (flags & HasDraft) {
        if (!fio->readShort(&value))
            return fail();
        c->draft = value;
    }
    if (flags & HasOptLevel) {
        if (!fio->readShort(&value))
            return fail();
        c->optLevel = value;
    }
    if (flags & HasPathSpline) {
        // Held by the smart pointer until the read has succeeded, so a failure frees it and leaves
        // the carving's present spline in place.
        auto spline = std::make_unique<PathSpline>();
        if (!PathSplineRecord::load(fio, spline.get()))
            return fail();
        c->closed = spline->isClosed();
        delete c->pathSpline;
        c->pathSpline = spline.release();
    }
    if (flags & HasName) {
        if (!fio->readString(&c->name))
            return fail();
    } else {
        // An unnamed record must come out unnamed, even if construction or init() gave the carving
        // a name.
        c->name.clear();
    }
    if ((flags & HasIcon) && !fio->readImage(&c->iconImage))
        return fail();
    if (flags & HasClipType) {
        unsigned int clip = 0;
        if (!fio->readByte(&clip))
            return fail();
        // An unknown clip value becomes no clipping and does not fail the record.
        c->clipType = clip <= ClipExclusive ? static_cast<ClipType>(clip) : ClipNone;
    }
    if (flags & HasTabProfile) {
        if (!fio->readShort(&value))
            return fail();
        c->_tabProfile = value;
    }
    if (flags & HasTabHeight) {
        if (!fio->readShort(&value))
            return fail();
        c->tabHeight = value;
    }
    if (flags & HasTabWidth) {
        if (!fio->readShort(&value))
            return fail();
        c->tabWidth = value;
    }
    if (flags & HasTabDepth) {
        if (!fio->readShort(&value))
            return fail();
        c->tabDepth = value;
    } else {
        // Without a stored depth the tab takes the depth of the board's face 0, whichever face the
        // carving is on, or 0 when there is no board.
        c->tabDepth = board ? board->faceDepth(0) : 0;
    }

    if (version >= 3) {
        // Versions 3 and 4 have the id but no tilts, so the tilt angles keep what construction
        // gave them.
        if (version >= 5) {
            double h = 0, v = 0;
            if (!fio->readFloat(&h) || !fio->readFloat(&v))
                return fail();
            c->hTiltAngle = static_cast<float>(h);
            c->vTiltAngle = static_cast<float>(v);
        }
        QString id;
        if (!fio->readString(&id))
            return fail();
        // This id and all the fields after it exist from version 3 on. Their order has to match
        // the end of save().
        c->carvingId = Base32(id);
        if (flags2 & (HasEnvelope | HasTrajectory)) {
            CarvingShapeOps* ops = CarvingShapeOps::instance();
            if (!ops) {
                refuseKind(fio, (flags2 & HasEnvelope) ? "Envelope" : "Pattern trajectory");
                return fail();
            }
            if (flags2 & HasEnvelope) {
                bool broken = false;
                c->envelope = ops->loadEnvelope(fio, c, &broken);
                // A missing envelope is accepted unless the loader reports it as broken. A missing
                // trajectory always fails the record.
                if (!c->envelope && broken)
                    return fail();
            }
            if (flags2 & HasTrajectory) {
                c->trajectory = ops->loadTrajectory(fio, c);
                if (!c->trajectory)
                    return fail();
            }
        }
        if (flags2 & OldTwoValues) {
            // Both integers are read into the same variable and ignored.
            int dropped = 0;
            if (!fio->readInt(&dropped) || !fio->readInt(&dropped))
                return fail();
        }
        if (flags2 & HasPocketData) {
            c->pocketData = CarvingPocketData::load(fio, c);
            if (!c->pocketData)
                return fail();
        }
        if (flags2 & HasDither) {
            if (!fio->readShort(&value))
                return fail();
            c->dither = value;
        }
        if ((flags2 & HasLaser) && !c->laserSettings.loadFrom(fio))
            return fail();
        if (flags2 & HasCropSources) {
            unsigned int sources = 0;
            if (!fio->readInt(&sources) || sources > MaxCropSources)
                return fail();
            c->cropSourceIndices.reserve(static_cast<qsizetype>(sources));
            for (unsigned int i = 0; i < sources; ++i) {
                int at = 0;
                if (!fio->readInt(&at))
                    return fail();
                c->cropSourceIndices.append(at);
            }
            // The numbers can be turned into carvings only once the whole face is there, since a
            // source may come later in the stream. Until resolveCropSources() runs, the pattern
            // stays uncropped.
            c->cropPending = !c->cropSourceIndices.isEmpty();
        }
        c->decorated = flags2 & Decorated;
        c->hadDerivedUnion = flags2 & DerivedUnion;
        bool matches = false;
        // A trailer that cannot be read and one that does not match are separate cases: the first
        // fails without a text from here, the second names the checksum.
        if (!RecordChecksumTrailer::read(fio, RecordChecksumTrailer::Compare::Value, &matches))
            return fail();
        if (!matches)
            return fail(QStringLiteral("Carving record failed its checksum"));
    } else if (version == 1 && (c->_carvingType == PatternCarving || c->region)) {
        // Depths were stored as a percentage of the relief's rise.
        const double rise = (flags & HasPattern) ? (c->pattern.body ? c->pattern.body->rise : 0.0) : 0.25;
        // Without a board 128 units per inch are assumed. A region without a pattern takes a rise
        // of 0.25, which gives 0.25 * 128 = 32 units as the reference for its percentages.
        const double perInch = board ? board->unitsPerInch() : 128.0;
        c->defaultCut->fixDepth(std::round(rise * perInch));
    }

    // The depth test is skipped when the stream says that depths are checked later. A carving that
    // is too deep still loads; only a notice is shown.
    if (!(fio->noticeShown & DepthCheckedLater) && c->exceedsMaxDepth())
        noticeTooDeep(fio);
    if (c->_carvingType == VectorOutline)
        for (const Vertex* v : std::as_const(c->_vertices))
            if (v->vertexType == Vertex::ConstructionPoint)
                c->closed = true;
    // Curve handles are recalculated only when the conversion changed something.
    if (c->convertISpline())
        c->calcBezier();
    // No raster is stored, so the first call of paths() has to build it.
    c->dirty = true;
    // Nodes read inside this record that took its default cut must be its
    // master.
    if (!CarvingRecordScope::settleBorrowers(c))
        return fail();
    // Marks a carving built from a full record. The early return for a known tag does not set it.
    CarvingRecordScope::lastFresh = true;
    return c;
}

bool Carving::exceedsMaxDepth() const
{
    // Cuts set at distance points along the outline count too, so one of them that is too deep is
    // enough even if the main cut is within its limit.
    for (const Vertex* v : std::as_const(_vertices))
        if (v->vertexType == Vertex::DistancePoint && v->cut && !v->cut->validateMaxDepth())
            return true;
    // The current cut is tested in place of the default one when there is one. A carving with no
    // cut at all passes.
    Cut* cut = currentCut ? currentCut : defaultCut;
    return cut && !cut->validateMaxDepth();
}

void Carving::noticeTooDeep(Fio* fio)
{
    if (fio->noticeShown & DepthNoticeShown)
        return;
    // Set before the message goes out, so another deep carving met while it is shown adds no
    // second one.
    fio->noticeShown |= DepthNoticeShown;
    CarvingHost::message(MaxDepthMessage);
}

void Carving::resolveCropSources(const QList<CarvingNode*>& faceRoots)
{
    // The walk is first flattened into a list, because a source may stand after the carving that
    // needs it and the stored positions need direct access. Groups stay in the list, as they were
    // counted when the positions were written.
    QList<CarvingNode*> order;
    CarvingNodeIterator it(faceRoots, CarvingNodeIterator::All);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        order.append(n);
    for (CarvingNode* n : std::as_const(order)) {
        if (n->type != CarvingNodeType)
            continue;
        auto* c = static_cast<Carving*>(n);
        if (!c->cropPending)
            continue;
        QList<Carving*> sources;
        // Positions outside the list, groups and the carving itself are passed over. With six
        // nodes, position 5 is the last that can match and 6 is dropped, while the remaining
        // sources are still used.
        for (qint32 at : std::as_const(c->cropSourceIndices))
            if (at >= 0 && at < order.size() && order[at]->type == CarvingNodeType && order[at] != c)
                sources.append(static_cast<Carving*>(order[at]));
        // Cleared even when no source was found, so a second call does nothing for this carving.
        c->cropSourceIndices.clear();
        c->cropPending = false;
        if (!sources.isEmpty()) {
            // The pattern read from the record is the uncropped one that save() kept, which makes
            // it the right base for the new crop. With no source left it simply stays in use
            // uncropped.
            c->_setCropState(sources, c->pattern, false);
            c->setDirty();
        }
    }
}
