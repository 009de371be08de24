// The surface record and surface files: the common part every surface kind
// writes and reads, the reader that builds the kind a record names, and the
// two forms of .mps files.
#include "patterns/Surface.h"

#include "core/Fio.h"
#include "core/FioHeader.h"
#include "patterns/Material.h"
#include "patterns/SurfaceKinds.h"

#include <QFile>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// A profile of 2.5 MiB arrives in steps of 1, 1 and 0.5 MiB.
constexpr qsizetype profileReadChunk = 1 << 20;

// Reads n profile bytes into a buffer that grows only as bytes arrive, so a
// damaged length cannot make the reader allocate more than the stream holds.
QByteArray* readProfile(Fio* fio, unsigned int n)
{
    // Owned here until the last step has arrived, so a short stream frees the partial buffer; on
    // success the caller takes ownership.
    auto bytes = std::make_unique<QByteArray>();
    qsizetype done = 0;
    while (done < qsizetype(n)) {
        const qsizetype step = std::min(profileReadChunk, qsizetype(n) - done);
        bytes->resize(done + step);
        if (!fio->readData(bytes->data() + done, int(step)))
            return nullptr;
        done += step;
    }
    return bytes.release();
}

QString unavailableKind(int type)
{
    return QStringLiteral("%1 surfaces cannot be read by this version of the program.")
        .arg(QString::fromLatin1(Surface::typeName(static_cast<Surface::Type>(type))));
}

// The style number after the marker of a text surface file's first line:
// blanks, then a decimal integer; anything after it is ignored.
bool parseStyle(const QByteArray& rest, int* style)
{
    qsizetype i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) {
        negative = rest[i] == '-';
        ++i;
    }
    long long value = 0;
    qsizetype digits = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
        value = value * 10 + (rest[i] - '0');
        // Checked after each digit, which also keeps the next multiplication far from overflowing.
        // 2147483647 passes, 2147483648 is refused, and so is -2147483648, because the sign is
        // applied last.
        if (value > INT_MAX)
            return false;
        ++i;
        ++digits;
    }
    if (digits == 0)
        return false;
    *style = int(negative ? -value : value);
    return true;
}

TykPtrToConst<Surface> loadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray first = file.readLine(256);
    Surface::Type type;
    if (first.startsWith("TYKTEXTURE"))
        type = Surface::TypeTexture;
    else if (first.startsWith("TYKCONTOUR"))
        type = Surface::TypeContour;
    else
        return {};
    int style = 0;
    // Both markers are ten characters long, so the same offset finds the number: "TYKCONTOUR 3"
    // leaves " 3".
    if (!parseStyle(first.mid(10), &style))
        return {};
    // The second line must exist, as it holds the name; a blank one is accepted and gives an empty
    // name.
    if (file.atEnd())
        return {};
    const QByteArray second = file.readLine(256);
    auto* surface = new Surface();
    surface->itemName = QString::fromUtf8(second).trimmed();
    surface->type = type;
    surface->style = style;
    return TykPtrToConst<Surface>(surface);
}

} // namespace

bool Surface::save(Fio* header, Fio* detail) const
{
    return save(header, detail, 0);
}

// Writes in the order the loaders read: magic, tag, flags, type, style, picture, interval, then
// the optional material part. The profile bytes go to the detail stream, which may be null to save
// the head alone. Any change of order or width here has to be matched in both load functions.
bool Surface::save(Fio* header, Fio* detail, unsigned extraFlags) const
{
    if (!header->writeMagic(RecordMagic, type == TypeEdgeProfile ? 7 : 5))
        return false;
    bool already = false;
    if (!header->writeTag(RecordMagic, const_cast<Surface*>(this), &already))
        return false;
    // The tag alone stands for a surface this stream already holds; the loaders resolve it to the
    // earlier one and read no further fields.
    if (already)
        return true;
    // Set on every record because the interval is always written below; the reader skips the
    // interval when the bit is clear.
    unsigned flags = extraFlags | FlagInterval;
    if (type == TypeMaterial && material)
        flags |= FlagMaterial;
    if (!header->writeInt(int(flags)) || !header->writeByte(static_cast<unsigned char>(type)) ||
        !header->writeShort(static_cast<short>(style)) || !header->writeImage(thumb(false)) ||
        !header->writeFloat(interval))
        return false;
    if (flags & FlagMaterial) {
        if (!material->save(header) || !header->writeInt(readOnly ? 1 : 0) || !header->writeString(itemName))
            return false;
    }
    if (!detail || !hasProfileData())
        return true;
    // A missing profile is written as length 0, since the reader expects a length for every kind
    // that has profile data.
    const int n = profileData ? int(profileData->size()) : 0;
    if (!detail->writeInt(n))
        return false;
    return n == 0 || detail->writeData(profileData->constData(), n);
}

// Serves two callers. With version -1 it reads the head itself; the static load has already
// consumed the head to learn the type, and passes the version and flags it found. With header
// false the surface must already have its type, because that decides whether a profile follows.
bool Surface::load(Fio* fio, bool header, bool detail, int version, int flags)
{
    // Read into a copy so that a failed read leaves this surface as it was.
    Surface t(*this);
    std::unique_ptr<Material> ownMaterial;
    const Material* sharedMaterial = nullptr;
    if (header) {
        if (version == -1) {
            version = fio->readVerifyMagic(RecordMagic, RecordVersion);
            if (version == 0)
                return false;
            void* known = nullptr;
            if (!fio->readTag(RecordMagic, &known))
                return false;
            // The surface was read earlier from this stream, so its content is copied into this
            // object and nothing more is read.
            if (known) {
                *this = *static_cast<Surface*>(known);
                return true;
            }
            if (version == 1) {
                short oldStyle = 0;
                if (!fio->readShort(&oldStyle))
                    return false;
                t = Surface(int(oldStyle));
                flags = 0;
            } else {
                unsigned int storedFlags = 0;
                unsigned char storedType = 0;
                if (!fio->readInt(&storedFlags) || !fio->readByte(&storedType))
                    return false;
                // Refused before the cast, so the type field holds one of the enum's values, 0 to
                // 10.
                if (storedType > TypeEdgeProfile) {
                    fio->setError(QString::fromLatin1(Fio::corruptedText()));
                    return false;
                }
                flags = int(storedFlags);
                t.type = static_cast<Type>(storedType);
            }
        }
        short storedStyle = 0;
        QImage image;
        if (!fio->readShort(&storedStyle) || !fio->readImage(&image))
            return false;
        t.style = storedStyle;
        t.thumbnail = image;
        // Without the flag no interval is in the stream, and the copy keeps the value it came
        // with.
        if (flags & FlagInterval) {
            float storedInterval = 0;
            if (!fio->readFloat(&storedInterval))
                return false;
            t.interval = storedInterval;
        }
        // Registers this object and not t, which is gone when the function returns. The cast fixes
        // the pointer type, because a tag comes back as void* and is cast straight to Surface*.
        if (!fio->setTag(RecordMagic, static_cast<Surface*>(this)))
            return false;
    }
    if (flags & FlagMaterial) {
        bool shared = false;
        Material* read = Material::load(fio, &shared);
        if (!read)
            return false;
        // A shared material belongs to whoever read it first, so it is only pointed at; a new one
        // is owned here and freed if a later read fails.
        if (shared)
            sharedMaterial = read;
        else
            ownMaterial.reset(read);
        int storedReadOnly = 0;
        QString name;
        if (!fio->readInt(&storedReadOnly) || !fio->readString(&name))
            return false;
        t.readOnly = storedReadOnly != 0;
        t.setItemName(name, true);
    }
    // Asks t, not this surface, because the type may have been read from the head a moment ago.
    if (detail && t.hasProfileData()) {
        unsigned int n = 0;
        if (!fio->readInt(&n))
            return false;
        // The read steps and the saved length are both int. A length stored as -1 arrives as
        // 4294967295 and is stopped here.
        if (n > unsigned(INT_MAX)) {
            qWarning("Surface::load: profile length %u is out of range", n);
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            return false;
        }
        if (n > 0) {
            QByteArray* bytes = readProfile(fio, n);
            if (!bytes)
                return false;
            t.profileData = TykPtrToConst<QByteArray>(bytes);
        } else {
            // Clears the profile that t copied from this surface, so an empty stored profile
            // replaces an old one.
            t.profileData = TykPtrToConst<QByteArray>();
        }
    }
    *this = t;
    // The material first read from this stream stays the object the stream
    // registered, so a later reference to it finds it alive; a surface that
    // refers to it again keeps a copy of its own.
    if (ownMaterial)
        setMaterial(ownMaterial.release());
    else if (sharedMaterial)
        setMaterial(new Material(*sharedMaterial));
    recordVersion = version;
    return true;
}

bool Surface::loadHeader(Fio* fio)
{
    return load(fio, true, false, -1, 0);
}

bool Surface::loadDetail(Fio* fio)
{
    // Expects the stream to stand at the profile length. Flags of 0 mean no material part is
    // looked for.
    return load(fio, false, true, -1, 0);
}

// Reads the head as far as the type byte, because the object's class depends on it, then leaves
// the rest to the new object's own load.
TykPtrToConst<Surface> Surface::load(Fio* fio, bool detail)
{
    const unsigned short version = fio->readVerifyMagic(RecordMagic, RecordVersion);
    if (version == 0)
        return {};
    void* known = nullptr;
    if (!fio->readTag(RecordMagic, &known))
        return {};
    // Answers the registered object itself, whereas the member load makes a copy of it.
    if (known)
        return TykPtrToConst<Surface>(static_cast<Surface*>(known));
    if (version == 1) {
        short oldStyle = 0;
        if (!fio->readShort(&oldStyle))
            return {};
        auto* surface = new Surface(int(oldStyle));
        if (!fio->setTag(RecordMagic, surface)) {
            delete surface;
            return {};
        }
        return TykPtrToConst<Surface>(surface);
    }
    unsigned int flags = 0;
    unsigned char storedType = 0;
    if (!fio->readInt(&flags) || !fio->readByte(&storedType))
        return {};
    Surface* surface = SurfaceKinds::create(storedType);
    if (!surface) {
        // Tells a type that exists but has no maker registered from a byte that names no type at
        // all.
        fio->setError(SurfaceKinds::isKnown(storedType) ? unavailableKind(storedType)
                                                        : QStringLiteral("Unrecognized surface or texture!"));
        return {};
    }
    // The smart pointer takes the object before the load, so the early return below leaves no raw
    // pointer behind.
    TykPtrToConst<Surface> result(surface);
    if (!surface->load(fio, true, detail, version, int(flags)))
        return {};
    return result;
}

// Tries the record form first. Once the file header says it is a surface, the result stands even
// if the record fails to load; the text form is tried only when the file does not open or has
// another header. The inner block ends the Fio's life before the path is opened again.
TykPtrToConst<Surface> Surface::load(const QString& path, bool detail)
{
    {
        Fio fio;
        if (fio.open(path, Fio::Read)) {
            Fio::Header header;
            if (header.load(&fio) && header.type == Fio::FileTypeSurface) {
                TykPtrToConst<Surface> surface = load(&fio, detail);
                fio.close();
                return surface;
            }
        }
    }
    return loadText(path);
}
