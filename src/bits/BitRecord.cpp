// The bit record of project files: stock bits by name, every other bit whole,
// each shared bit written once per stream; reading reconciles the project's
// bits with the bit library.
#include "bits/Bit.h"

#include "bits/BitManager.h"
#include "core/Fio.h"

#include <QCoreApplication>
#include <QtDebug>

namespace {

// Saves bits into project files and loads them back in every record version from the first on.
// save() writes magic, version and a tag, and stops there if the bit is already in the stream;
// otherwise a short record by name follows for stock bits and a full one for others. load() reads
// the same head, returns the known bit for a repeated tag or passes control to the loader of that
// version. Those loaders end by giving the bit to BitManager and binding the tag to whichever bit
// it keeps, so later references share it.
enum FlagBits : quint32 {
    // These values are stored in project files and must not be renumbered. A stored 5 is 1 + 4,
    // the touch board surface with the expanded search range.
    FlagTouchBoard = 1,
    FlagRelativeVelocity = 2,
    FlagExpandedSearch = 4,
    FlagLaserSurfaceOffset = 8,
};

// Three pairs of depth and velocity, in the order readTable() expects; the chain stops at the
// first failed write.
bool writeTable(Fio* fio, const Bit::VelTable& t)
{
    return fio->writeFloat(t.depth0) && fio->writeFloat(t.vel0) && fio->writeFloat(t.depth1) &&
           fio->writeFloat(t.vel1) && fio->writeFloat(t.depth2) && fio->writeFloat(t.vel2);
}

bool readTable(Fio* fio, Bit::VelTable& t)
{
    return fio->readFloat(&t.depth0) && fio->readFloat(&t.vel0) && fio->readFloat(&t.depth1) &&
           fio->readFloat(&t.vel1) && fio->readFloat(&t.depth2) && fio->readFloat(&t.vel2);
}

bool readPoint(Fio* fio, QVector2D& p)
{
    float x = 0, y = 0;
    if (!fio->readFloat(&x) || !fio->readFloat(&y))
        return false;
    // Assigned only after both numbers were read, so a failed read leaves the caller's point
    // untouched.
    p = QVector2D(x, y);
    return true;
}

bool writePoint(Fio* fio, QVector2D p)
{
    return fio->writeFloat(p.x()) && fio->writeFloat(p.y());
}

// A record that ends early is refused whole: a bit with half its schedules
// would carve at the wrong feeds.
Bit* rejectTruncated(Fio* fio, Bit* bit)
{
    // Logged before the delete because the message uses the bit's name.
    qWarning("Bit::load: bit record of \"%s\" is cut short: %s", qPrintable(bit->description.name),
             qPrintable(fio->errorText));
    delete bit;
    // load() has already read this record's tag; it is bound to null so that it never refers to
    // the deleted bit.
    fio->setTag(Bit::RecordMagic, nullptr);
    return nullptr;
}

} // namespace

bool Bit::save(Fio* fio) const
{
    const Description& d = description;
    const bool stock = isStockId(d.id);
    // Stock bits use the version 1 layout even today, since it identifies a bit by name; all
    // others use the current version. load() relies on the version coming before the tag.
    if (!fio->writeMagic(RecordMagic, stock ? 1 : RecordVersion))
        return false;
    bool written = false;
    if (!fio->writeTag(RecordMagic, const_cast<Bit*>(this), &written))
        return false;
    // The bit is already in this stream, so magic and tag are the whole record; load() stops at
    // the same point when the tag is known.
    if (written)
        return true;
    // The same fields in the same order as _loadVersion1() reads them; the leading 0 fills the
    // number that loader reads and ignores.
    if (stock)
        return fio->writeInt(0) && fio->writeString(d.name) &&
               fio->writeByte((unsigned char)resolvedType()) && fio->writeFloat(d.diameter) &&
               fio->writeShort(d.angle);

    quint32 flags = 0;
    if (d.surface == 1)
        flags |= FlagTouchBoard;
    if (d.velocityMode == 1)
        flags |= FlagRelativeVelocity;
    if (d.searchRange == 1)
        flags |= FlagExpandedSearch;
    if (d.surfaceOffset == 1)
        flags |= FlagLaserSurfaceOffset;
    // This order is the file format, and _loadVersion567() reads it field by field. The casts to
    // short keep the bit pattern: an icon of 40000 goes out as a negative short and is read back
    // as an unsigned 40000.
    bool ok = fio->writeInt(d.id) && fio->writeString(d.name) && fio->writeShort(short(d.icon)) &&
              fio->writeShort(short(d.toolType)) && fio->writeShort(short(d.formType)) &&
              fio->writeString(d.material) && fio->writeString(d.machine) &&
              fio->writeShort(short(d.toolNumber)) && fio->writeInt(int(flags)) &&
              fio->writeString(d.notes) && fio->writeShort(d.angle);
    // ok stops all further writing after the first failure. The eleven values must stay in the
    // order of the matching list in _loadVersion567().
    for (float v : {d.diameter, d.maxDepth, d.minorDiameter, d.radius, d.height, d.plungeVel, d.cleanVel,
                    d.cleanDepth, d.maxPass, d.fillet, d.defaultDepth})
        ok = ok && fio->writeFloat(v);
    ok = ok && fio->writeInt(d.rpm);

    // Only lines and arcs with their points are part of the record.
    QList<BitProfile::ShapeType> shapes;
    // Filtered into a list first because the count precedes the shapes and has to match what
    // follows. The filter also guarantees the points that are indexed below.
    for (const BitProfile::ShapeType& s : d.profile.shapeList())
        if ((s.type == BitProfile::Line && s.points.size() >= 2) ||
            (s.type == BitProfile::Arc && s.points.size() >= 3))
            shapes.append(s);
    // The count is stored in 16 bits; 65536 shapes would be written as 0 and everything after it
    // would be misread.
    if (shapes.size() > 0xFFFF) {
        fio->setError(QStringLiteral("Bit profile has too many shapes"));
        return false;
    }
    ok = ok && fio->writeShort(short(shapes.size()));
    for (const BitProfile::ShapeType& s : std::as_const(shapes)) {
        // The number of the shape type goes into the file, so the values of BitProfile::Line and
        // BitProfile::Arc are part of the format.
        ok = ok && fio->writeShort(short(s.type)) && writePoint(fio, s.points[0]) &&
             writePoint(fio, s.points[1]);
        if (s.type == BitProfile::Arc)
            ok = ok && writePoint(fio, s.points[2]);
    }
    // The number of carve qualities is not stored. Changing the size of the carve array would
    // change the layout and make existing records unreadable without a new version.
    for (const CarveData& c : d.carve)
        ok = ok && fio->writeInt(c.stepover) && writeTable(fio, c.vel);
    return ok && writeTable(fio, d.vectorVel) && fio->writeInt(d.power);
}

Bit* Bit::load(Fio* fio, Board* board)
{
    const unsigned short version = fio->readVerifyMagic(RecordMagic, RecordVersion);
    if (!version)
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(RecordMagic, &known))
        return nullptr;
    // A bit used in several places has one full record; every later one yields the same object, so
    // its users keep sharing it.
    if (known)
        return static_cast<Bit*>(known);
    switch (version) {
    case 1: return _loadVersion1(fio, board);
    case 2: return _loadVersion2(fio, board);
    case 3: return _loadVersion3(fio, board);
    case 4: return _loadVersion4(fio, board);
    // The later versions differ by a flag bit and a trailing field, so one loader handles them
    // with the version as a parameter.
    default: return _loadVersion567(fio, board, version);
    }
}

// Takes over the loaded bit and returns the one to use, which may be another; the pointer passed
// in must not be used afterwards. When the manager already has a bit with this id, that one wins
// and the values from the project file are dropped.
Bit* Bit::_adopt(Fio* fio, Bit* bit, Board* board)
{
    BitManager* manager = BitManager::getInstance();
    Bit* held = manager->getBit(quint32(bit->description.id));
    if (held && held != bit) {
        delete bit;
        bit = held;
    }
    bit = manager->addBit(bit, board);
    // Bound last, after any exchange, so that later references get the surviving bit and not the
    // deleted copy.
    fio->setTag(RecordMagic, bit);
    return bit;
}

// Adds to the bit's profile without clearing it, so it expects a newly made bit. A count of 0 is
// valid and reads nothing more.
bool Bit::_readShapes(Fio* fio, Bit* bit)
{
    unsigned short count = 0;
    if (!fio->readShort(&count))
        return false;
    for (int i = 0; i < count; ++i) {
        unsigned short type = 0;
        QVector2D p1, p2, p3;
        // Lines and arcs both begin with two points, so these can be read before the type is
        // examined; an arc has a third.
        if (!fio->readShort(&type) || !readPoint(fio, p1) || !readPoint(fio, p2))
            return false;
        if (type == BitProfile::Arc) {
            if (!readPoint(fio, p3))
                return false;
            bit->description.profile.addArc(p1, p2, p3);
        } else if (type == BitProfile::Line) {
            bit->description.profile.addLine(p1, p2);
        } else {
            // The size of an unknown shape cannot be known, so nothing after it could be located;
            // the whole record is given up.
            fio->setError(QString::fromLatin1(Fio::corruptedText()) + QStringLiteral(" (bit profile)"));
            return false;
        }
    }
    return true;
}

// Reads the block written at the end of save(), except the power: stepover and table for each
// carve quality, then the vector table. Versions 3 and later share it.
bool Bit::_readSchedules(Fio* fio, Bit* bit)
{
    for (CarveData& c : bit->description.carve) {
        int stepover = 0;
        if (!fio->readInt(&stepover) || !readTable(fio, c.vel))
            return false;
        c.stepover = stepover;
    }
    return readTable(fio, bit->description.vectorVel);
}

Bit* Bit::_loadVersion567(Fio* fio, Board* board, int version)
{
    Bit* bit = new Bit();
    bit->editable = true;
    bit->used = true;
    Description& d = bit->description;
    // Numbers are read into locals of the width used in the file and copied to the description
    // once this first part is complete; strings and lengths go straight into it.
    int id = 0, rpm = 0;
    unsigned short icon = 0, toolType = 0, formType = 0, toolNumber = 0;
    unsigned int flags = 0;
    short angle = 0;
    bool ok = fio->readInt(&id) && fio->readString(&d.name) && fio->readShort(&icon) &&
              fio->readShort(&toolType) && fio->readShort(&formType) && fio->readString(&d.material) &&
              fio->readString(&d.machine) && fio->readShort(&toolNumber) && fio->readInt(&flags) &&
              fio->readString(&d.notes) && fio->readShort(&angle);
    for (float* v : {&d.diameter, &d.maxDepth, &d.minorDiameter, &d.radius, &d.height, &d.plungeVel,
                     &d.cleanVel, &d.cleanDepth, &d.maxPass, &d.fillet, &d.defaultDepth})
        ok = ok && fio->readFloat(v);
    ok = ok && fio->readInt(&rpm);
    if (!ok)
        return rejectTruncated(fio, bit);
    d.id = id;
    d.icon = icon;
    d.toolType = toolType;
    d.formType = formType;
    d.toolNumber = toolNumber;
    d.surface = (flags & FlagTouchBoard) ? 1 : 0;
    d.velocityMode = (flags & FlagRelativeVelocity) ? 1 : 0;
    d.searchRange = (flags & FlagExpandedSearch) ? 1 : 0;
    // This flag has a meaning from version 6 on. With stored flags of 9, version 6 sets both
    // surface and surfaceOffset, while version 5 sets surface and leaves the offset at 0.
    d.surfaceOffset = (version >= 6 && (flags & FlagLaserSurfaceOffset)) ? 1 : 0;
    d.angle = angle;
    d.rpm = rpm;
    if (!_readShapes(fio, bit) || !_readSchedules(fio, bit))
        return rejectTruncated(fio, bit);
    // The power was appended to the record in version 7; older records end before it, and reading
    // it there would consume data of whatever follows.
    if (version >= 7) {
        int power = 0;
        if (!fio->readInt(&power))
            return rejectTruncated(fio, bit);
        d.power = qBound(0, power, 100);
    }
    return _adopt(fio, bit, board);
}

Bit* Bit::_loadVersion4(Fio* fio, Board* board)
{
    Bit* bit = new Bit();
    bit->editable = true;
    bit->used = true;
    Description& d = bit->description;
    int id = 0, rpm = 0;
    unsigned short icon = 0, toolType = 0, toolNumber = 0;
    unsigned int flags = 0;
    short angle = 0;
    // Version 4 has no form type, and the list below lacks minor diameter, radius and height;
    // those fields keep the values a new Bit has.
    bool ok = fio->readInt(&id) && fio->readString(&d.name) && fio->readShort(&icon) &&
              fio->readShort(&toolType) && fio->readString(&d.material) && fio->readString(&d.machine) &&
              fio->readShort(&toolNumber) && fio->readInt(&flags) && fio->readString(&d.notes) &&
              fio->readShort(&angle);
    for (float* v : {&d.diameter, &d.maxDepth, &d.plungeVel, &d.cleanVel, &d.cleanDepth, &d.maxPass,
                     &d.fillet, &d.defaultDepth})
        ok = ok && fio->readFloat(v);
    ok = ok && fio->readInt(&rpm);
    if (!ok)
        return rejectTruncated(fio, bit);
    d.id = id;
    d.icon = icon;
    d.toolType = toolType;
    d.toolNumber = toolNumber;
    d.surface = (flags & FlagTouchBoard) ? 1 : 0;
    d.velocityMode = (flags & FlagRelativeVelocity) ? 1 : 0;
    d.searchRange = (flags & FlagExpandedSearch) ? 1 : 0;
    d.angle = angle;
    d.rpm = rpm;
    if (!_readShapes(fio, bit) || !_readSchedules(fio, bit))
        return rejectTruncated(fio, bit);
    return _adopt(fio, bit, board);
}

Bit* Bit::_loadVersion3(Fio* fio, Board* board)
{
    Bit* bit = new Bit();
    bit->editable = true;
    bit->used = true;
    Description& d = bit->description;
    int id = 0, rpm = 0;
    unsigned short icon = 0, toolType = 0, toolNumber = 0, surface = 0;
    short angle = 0;
    // Version 3 stores the surface as a number of its own where later versions have the flags, and
    // the list below has no clean depth.
    bool ok = fio->readInt(&id) && fio->readString(&d.name) && fio->readShort(&icon) &&
              fio->readShort(&toolType) && fio->readString(&d.material) && fio->readString(&d.machine) &&
              fio->readShort(&toolNumber) && fio->readShort(&surface) && fio->readString(&d.notes) &&
              fio->readShort(&angle);
    for (float* v :
         {&d.diameter, &d.maxDepth, &d.plungeVel, &d.cleanVel, &d.maxPass, &d.fillet, &d.defaultDepth})
        ok = ok && fio->readFloat(v);
    ok = ok && fio->readInt(&rpm);
    if (!ok)
        return rejectTruncated(fio, bit);
    d.id = id;
    d.icon = icon;
    d.toolType = toolType;
    d.toolNumber = toolNumber;
    d.surface = surface;
    d.surfaceOffset = surface;
    // The record has neither a velocity mode nor a clean depth; 0 stands for absolute velocity.
    d.velocityMode = 0;
    d.cleanDepth = 0;
    d.angle = angle;
    d.rpm = rpm;
    if (!_readShapes(fio, bit) || !_readSchedules(fio, bit))
        return rejectTruncated(fio, bit);
    return _adopt(fio, bit, board);
}

Bit* Bit::_loadVersion2(Fio* fio, Board* board)
{
    Bit* bit = new Bit();
    bit->editable = true;
    bit->used = true;
    Description& d = bit->description;
    int id = 0, rpm = 0;
    unsigned short icon = 0, kind = 0;
    short angle = 0;
    // The shortest of the numbered layouts: no material, machine, tool number or notes, and no
    // profile shapes further on.
    bool ok = fio->readInt(&id) && fio->readString(&d.name) && fio->readShort(&icon) &&
              fio->readShort(&kind) && fio->readShort(&angle);
    for (float* v :
         {&d.diameter, &d.maxDepth, &d.plungeVel, &d.cleanVel, &d.maxPass, &d.fillet, &d.defaultDepth})
        ok = ok && fio->readFloat(v);
    ok = ok && fio->readInt(&rpm);
    if (!ok)
        return rejectTruncated(fio, bit);
    d.id = id;
    d.icon = icon;
    d.angle = angle;
    d.rpm = rpm;
    // Three schedules per quality: the carve schedule, and two of which
    // the kind chooses one as the vector schedule.
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q) {
        // All three schedules are read for every quality, including those that are not kept,
        // because the next one starts where the last ended. The number before a table is used only
        // in the first, as the stepover.
        for (int k = 0; k < 3; ++k) {
            int number = 0;
            VelTable t;
            if (!fio->readInt(&number) || !readTable(fio, t))
                return rejectTruncated(fio, bit);
            // With kind 1 the second schedule of each quality is taken in turn, so the last
            // quality's remains in vectorVel. With any other kind it is the third schedule of the
            // first quality.
            if (k == 0) {
                d.carve[q].stepover = number;
                d.carve[q].vel = t;
            } else if ((kind == 1 && k == 1) || (kind != 1 && k == 2 && q == 0)) {
                d.vectorVel = t;
            }
        }
    }
    return _adopt(fio, bit, board);
}

Bit* Bit::_loadVersion1(Fio* fio, Board* board)
{
    int reserved = 0;
    QString name;
    unsigned char type = 0;
    float diameter = 0;
    short angle = 0;
    // No bit exists yet at this point, so a failure just reports, binds the tag to null and
    // returns, the same steps rejectTruncated() takes.
    if (!fio->readInt(&reserved) || !fio->readString(&name) || !fio->readByte(&type) ||
        !fio->readFloat(&diameter) || !fio->readShort(&angle)) {
        qWarning("Bit::_loadVersion1: stock bit record is cut short: %s", qPrintable(fio->errorText));
        fio->setTag(RecordMagic, nullptr);
        return nullptr;
    }
    // The older types between the named ones still have their footprints; a
    // type past what a bit type holds (0 to 15) is damage, not an old bit.
    if (type > 15) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        fio->setTag(RecordMagic, nullptr);
        return nullptr;
    }
    name = name.trimmed();
    BitManager* manager = BitManager::getInstance();
    Bit* found = nullptr;
    // A neck is not looked up by its own name but taken from the Keyhole bit. Without that bit,
    // found stays null and the record becomes a project bit below.
    if (type == Neck) {
        if (Bit* keyhole = manager->getBit(QStringLiteral("Keyhole")))
            found = keyhole->neck();
    } else {
        // The name is tried from strict to loose: exact, then former names, then ignoring case and
        // spaces. An empty name skips the loose steps.
        found = manager->getBit(name);
        if (!found && !name.isEmpty()) {
            // Only bits the library holds: a project must never point at a
            // passing copy that a dialog is about to delete.
            const QList<Bit*> all = manager->getBitList();
            for (Bit* bit : all) {
                if (!manager->holds(bit))
                    continue;
                // Exact and case-sensitive; the first bit in list order that carries the old name
                // is taken.
                if (bit->description.alsoKnownAs.contains(name)) {
                    qDebug("Bit: \"%s\" is now \"%s\" (AlsoKnownAs in the bit library)", qPrintable(name),
                           qPrintable(bit->description.name));
                    found = bit;
                    break;
                }
            }
            if (!found) {
                // Turns "Tapered Ballnose" and "tapered ballNose" alike into "taperedballnose". It
                // works on a copy, so the bit's name stays as it is.
                auto squeeze = [](QString s) { return s.remove(QLatin1Char(' ')).toLower(); };
                const QString wanted = squeeze(name);
                for (Bit* bit : all) {
                    if (manager->holds(bit) && squeeze(bit->description.name) == wanted) {
                        qDebug("Bit: \"%s\" matched library bit \"%s\" ignoring case and spacing",
                               qPrintable(name), qPrintable(bit->description.name));
                        found = bit;
                        break;
                    }
                }
            }
        }
    }
    if (!found) {
        const QString shown = name.isEmpty() ? QCoreApplication::translate("Bit", "Unknown Bit") : name;
        // What the record does hold, type, diameter and angle, goes into a substitute bit, so the
        // project keeps a usable tool of the right shape.
        Bit* bit = new Bit(shown, BitType(type), diameter, angle, 0);
        // A version 1 record has no id to restore, so the new bit is given one before the manager
        // takes it.
        bit->genId(false);
        bit->editable = true;
        found = manager->addBit(bit, board);
        // The manager may answer with a bit other than the one offered; the new one is then not in
        // use and is deleted here.
        if (found != bit)
            delete bit;
        qDebug("Bit::_loadVersion1: no bit matches \"%s\" (type %d, dia %f, angle %d) -- kept as a project "
               "bit so "
               "the file still opens",
               qPrintable(name), int(type), double(diameter), int(angle));
    }
    // Binds the tag to the bit found or made, so later references in this stream skip the search
    // and get the same object.
    fio->setTag(RecordMagic, found);
    return found;
}
