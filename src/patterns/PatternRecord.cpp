// The pattern record and its data record: the form in which a relief leaves
// memory, in project files, library blobs and .ptn files.
#include "patterns/Pattern.h"

#include "core/Fio.h"
#include "core/LogStream.h"
#include "core/RecordChecksumTrailer.h"
#include "patterns/PatternAlloc.h"
#include "patterns/PatternOutline.h"
#include "patterns/PatternOutlineProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Serves two loops: readRaw and inflateExact use it as a byte count, the big-endian branch of
// Data::save as a count of floats, where one step is 4 MiB and still fits the int that writeData
// takes.
constexpr long long readChunk = 1 << 20;
// The most one call moves of a large block of heights (a call takes an int
// count). A body moves in one call where it can: the stream digests it on a
// helper thread while the bytes move, once for the whole block.
constexpr long long moveStep = 1LL << 30;

QString corrupted()
{
    return QString::fromLatin1(Fio::corruptedText());
}

QString newerVersion()
{
    return QString::fromLatin1(Fio::newerVersionText());
}

// An outline's box becomes the pattern's sides and, for raster text, the
// corners of its grid, all of them ints: an outline that reaches past them
// (or is not finite) is no outline a writer made.
bool outlineFits(const PatternOutline* outline)
{
    // A null outline passes: text can yield no glyphs at all, and the callers that rebuild an
    // outline hand over whatever generateOutline left in the body.
    if (!outline)
        return true;
    const TykMath::Rect2d box = outline->boundingBox();
    for (const double v : {box.x1, box.y1, box.x2, box.y2})
        if (!withinOutlineReach(v))
            return false;
    return true;
}

using Buffer = std::unique_ptr<char, MallocFree>;

// Reads n raw bytes into a malloc'd buffer that grows only as bytes really
// arrive, so that a damaged count cannot make the reader allocate more than
// the stream holds.
Buffer readRaw(Fio* fio, long long n)
{
    // Counts come from the record as signed ints, so a negative one must be stopped here, before
    // the casts to size_t below turn it into an enormous allocation.
    if (n < 0) {
        fio->setError(corrupted());
        return nullptr;
    }
    if (n > 0 && fio->holds(n)) {
        // The stream holds that many bytes: room for all of them at once.
        Buffer all(static_cast<char*>(std::malloc(static_cast<size_t>(n))));
        if (!all) {
            fio->setError(QStringLiteral("Out of memory"));
            return nullptr;
        }
        for (long long done = 0; done < n;) {
            const long long step = std::min(moveStep, n - done);
            if (!fio->readData(all.get() + done, static_cast<int>(step)))
                return nullptr;
            done += step;
        }
        return all;
    }
    // At least one byte is requested because malloc(0) may return null, which would be reported as
    // out of memory. So n = 0 gives a non-null, empty buffer, and a null result means failure with
    // the stream's error set.
    Buffer out(static_cast<char*>(std::malloc(static_cast<size_t>(std::max(1LL, std::min(n, readChunk))))));
    long long capacity = std::min(n, readChunk);
    long long done = 0;
    while (out && done < n) {
        const long long step = std::min(readChunk, n - done);
        if (done + step > capacity) {
            // Capacity doubles but stops at n. For n = 5 MiB it runs 1, 2, 4, 5 MiB, each step
            // taken only after the bytes before it were really read.
            capacity = std::min(n, std::max(capacity * 2, done + step));
            // On failure realloc leaves the old block alive and `out` still frees it. On success
            // the old block is already gone, so `out` must give up its pointer before it takes the
            // new one; a plain reset would free the old block twice.
            char* grown = static_cast<char*>(std::realloc(out.get(), static_cast<size_t>(capacity)));
            if (!grown) {
                fio->setError(QStringLiteral("Out of memory"));
                return nullptr;
            }
            (void)out.release();
            out.reset(grown);
        }
        if (!fio->readData(out.get() + done, static_cast<int>(step)))
            return nullptr;
        done += step;
    }
    // Reached with a null buffer only when the first malloc failed; the loop is then skipped, and
    // the error has to be set here.
    if (!out)
        fio->setError(QStringLiteral("Out of memory"));
    return out;
}

// Inflates a zlib stream that must give exactly `expected` bytes; the output
// grows with what the stream really produces.
bool inflateExact(const char* in, long long inSize, long long expected, QByteArray* out)
{
    out->clear();
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    // avail_in is a 32-bit count, so the size is clamped before the cast instead of wrapping to a
    // small number.
    zs.avail_in = static_cast<uInt>(std::min<long long>(inSize, 0x7FFFFFFF));
    long long done = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (done == expected) {
            // Exactly full: anything but the stream's end is too much.
            unsigned char probe;
            // The output can be full while inflate has not yet consumed the end of the stream, so
            // rc is still Z_OK. One more call, given a single spare byte because inflate needs
            // some output room, lets it reach Z_STREAM_END. With expected = 0 this is the first
            // call made.
            zs.next_out = &probe;
            zs.avail_out = 1;
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_STREAM_END)
                rc = Z_DATA_ERROR;
            break;
        }
        const long long step = std::min(readChunk, expected - done);
        out->resize(done + step);
        zs.next_out = reinterpret_cast<Bytef*>(out->data() + done);
        zs.avail_out = static_cast<uInt>(step);
        rc = inflate(&zs, Z_NO_FLUSH);
        // avail_out is what inflate left unused, so done counts the bytes produced, not those
        // offered. The next round resizes from there, which overlaps the unused tail and leaves no
        // gap.
        done += step - zs.avail_out;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break;
    }
    inflateEnd(&zs);
    out->resize(done);
    // Both tests are needed: a stream that ends early gives Z_STREAM_END with done below expected,
    // and input cut off short ends the loop with an error code whatever was produced.
    return rc == Z_STREAM_END && done == expected;
}

// An empty string stands for "no id" and leaves the default Base32, matching what loadOldVers sets
// for records that carry no ids. The target is reset first, so no earlier value survives.
bool readIdText(Fio* fio, Base32* id)
{
    QString text;
    if (!fio->readString(&text))
        return false;
    *id = Base32();
    if (!text.isEmpty())
        id->fromString(text);
    return true;
}

// Returns false both when the trailer cannot be read and when it does not match; the `failure`
// text is set only for the mismatch. It ends the digest begun by startMd5, so callers do not call
// getMd5 after it.
bool checkTrailer(Fio* fio, const char* failure)
{
    bool match = false;
    if (!RecordChecksumTrailer::read(fio, RecordChecksumTrailer::Compare::Value, &match))
        return false;
    if (!match) {
        fio->setError(QString::fromLatin1(failure));
        return false;
    }
    return true;
}

// The fixed rule by which the id list of the oldest records is tied to the
// relief's size: the check value is the wrapped sum of the listed values, the
// width and the height.
bool oldListAgrees(const QList<int>& values, int check, int w, int h)
{
    // Summed as unsigned because wrapping is defined there, while overflow of a signed int is not.
    // With values 5 and 7, width 100 and height 50, the check must be 162.
    unsigned int sum = static_cast<unsigned int>(w) + static_cast<unsigned int>(h);
    for (int v : values)
        sum += static_cast<unsigned int>(v);
    return static_cast<int>(sum) == check;
}

// Old shared pattern records name a pattern once and refer to it later by
// tag; the tag holds the body, which keeps the name for those references.
struct SharedPatternTag {
    // Stays null from the moment the tag is registered until Pattern::load has read the whole data
    // record, so a reference that finds null points at a pattern that was not completed.
    Pattern::Data* body = nullptr;
};

} // namespace

// Decides whether a stored thumbnail is worth keeping. Pixels with alpha under 128 are ignored,
// and the image is blank if none remain or their mean luma is below 8. The white but fully
// transparent 32x32 image that Data::save writes for an empty relief therefore counts as blank, as
// does an opaque black one, while opaque mid-grey (128) does not.
bool Pattern::isBlankThumbnail(const QImage& image)
{
    if (image.isNull())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    long long count = 0;
    double luma = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) < 128)
                continue;
            ++count;
            luma += 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
        }
    }
    return count == 0 || luma / count < 8;
}

// Writes the header part and then the detail part, each with its own digest and checksum trailer.
// With a null `detail` both go to one stream, the detail following directly; with a separate
// stream the detail gets its own magic, version and kind byte, which Data::load compares with the
// header's. Version 0 lets the body choose the oldest layout that can hold it. A failure part way
// leaves what was already written in the streams.
bool Pattern::Data::save(Fio* header, Fio* detail, int version) const
{
    // Writing needs a non-const body in two places: its address is the key for the stream's tag,
    // and ensureFullRes may have to change how the heights are stored.
    auto* self = const_cast<Data*>(this);
    Fio* detailFio = detail ? detail : header;
    const bool textBody = hasText();
    if (textBody && vdata) {
        if (version == 0)
            version = 9;
        if (version < 7 || version > 11) {
            header->setError(
                QStringLiteral("Pattern save: record version %1 cannot be written").arg(version));
            return false;
        }
    } else if (textBody) {
        // Without its outline a text body is written in the form that is
        // rebuilt from its text.
        logPrintf(
            "pattern save: \"%s\" has no vector data -- its detail never loaded.  Writing the pre-v8 text "
            "format (v7) instead of failing the save.\n",
            qUtf8Printable(text->left(40)));
        // Overrides the requested version, whatever it was. Version 7 has no outline in its detail
        // part, so the save below never touches the null vdata, and the loader lays the glyphs out
        // again from text and font.
        version = 7;
    } else {
        if (version == 0)
            version = !profile.isEmpty() ? 11 : (reduceShift != 0 ? 10 : 9);
        if (version < 9 || version > 11) {
            header->setError(
                QStringLiteral("Pattern save: record version %1 cannot be written").arg(version));
            return false;
        }
        // Refused before the first byte is written. Otherwise the detail part would carry a length
        // of 0 beside a non-zero size, which the loader rejects as a length mismatch. A relief
        // with a zero width or height needs no grid and passes.
        if (!grid && gridWidth > 0 && gridHeight > 0) {
            header->setError(QStringLiteral("Pattern save: the relief's heights are not loaded"));
            return false;
        }
    }
    // Every way out between here and the trailer must end the digest with getMd5, whose result is
    // dropped, so that the stream is not left digesting.
    header->startMd5();
    bool already = false;
    if (!header->writeMagic(RecordMagic, static_cast<unsigned short>(version)) ||
        !header->writeTag(RecordMagic, self, &already)) {
        header->getMd5();
        return false;
    }
    // This body is already in the stream, so the tag alone is the record: no fields, no trailer
    // and no detail part follow. Data::load returns at the same point when it meets a known tag.
    if (already) {
        header->getMd5();
        return true;
    }
    const unsigned char kind = textBody ? 0 : 1;
    bool ok = header->writeByte(kind) && header->writeString(headerCode) && header->writeFloat(rise) &&
              header->writeString(authorId.toString()) && header->writeString(ownerId.toString()) &&
              header->writeString(uuid.toString()) && header->writeShort(static_cast<short>(idWord)) &&
              header->writeString(extraIds) && header->writeString(detailCode);
    // Bit 0 is fullDepth and bit 1 is conform, so a body with both set writes 3. Layouts below 7
    // have no such field, and the loader takes both as false for them.
    if (ok && version >= 7)
        ok = header->writeInt((fullDepth ? 1 : 0) | (conform ? 2 : 0));
    // Layouts up to 10 cannot express a profile, and those up to 9 cannot express a shift either.
    // The heights are brought to full resolution before the size, the shift and the cell count are
    // written, since all of these must describe the same grid.
    if ((version <= 10 && !profile.isEmpty()) || (version <= 9 && reduceShift != 0))
        self->ensureFullRes();
    if (ok && kind == 0) {
        ok = header->writeString(*text) && header->writeFont(font ? *font : QFont()) &&
             header->writeInt(align) && header->writeInt(0) &&
             header->writeByte(static_cast<unsigned char>(renderMode)) && header->writeInt(0) &&
             header->writeInt(arcDegrees);
    } else if (ok) {
        QImage image;
        // A vector relief keeps the thumbnail drawn from its outline.
        if (vdata && thumb && !thumb->isNull()) {
            image = *thumb;
        } else if (!genThumbnail(image, 32)) {
            // An empty relief still carries a (blank) thumbnail.
            image = QImage(32, 32, QImage::Format_ARGB32);
            image.fill(0x00FFFFFF);
        }
        ok = header->writeInt(resolution) && header->writeInt(gridWidth) && header->writeInt(gridHeight) &&
             header->writeInt(depth) && header->writeImage(image);
        if (ok && version >= 10)
            ok = header->writeInt(reduceShift);
        if (ok && version == 11) {
            // The count is written even when it is 0; the low and high bounds follow only for a
            // non-empty profile. The reader branches on the count in the same way, so the two must
            // change together.
            ok = header->writeInt(static_cast<int>(profile.size()));
            if (ok && !profile.isEmpty())
                ok = header->writeFloat(profileLow) && header->writeFloat(profileHigh);
            for (qsizetype k = 0; ok && k < profile.size(); ++k)
                ok = header->writeFloat(profile[k]);
        }
    }
    if (!ok) {
        header->getMd5();
        return false;
    }
    if (!RecordChecksumTrailer::write(header))
        return false;

    // A new digest for the detail part, even when it shares the header's stream, so the loader can
    // check each part on its own.
    detailFio->startMd5();
    if (detail)
        ok = detail->writeMagic(RecordMagic, static_cast<unsigned short>(version)) && detail->writeByte(kind);
    // vdata cannot be null here: a text body without an outline was forced to version 7 above. For
    // version 7 this step is skipped, and the detail part holds no outline or offsets.
    if (ok && kind == 0 && version >= 8) {
        ok = vdata->save(detailFio) && detailFio->writeInt(static_cast<int>(points.size()));
        for (qsizetype k = 0; ok && k < points.size(); ++k)
            ok = detailFio->writeInt(points[k].x()) && detailFio->writeInt(points[k].y());
    }
    if (ok && kind == 1) {
        // Without a grid the length is 0 and no heights follow; the check at the top has already
        // refused a missing grid for a non-empty size.
        const long long cells = grid ? storedCells() : 0;
        ok = detailFio->writeInt(static_cast<int>(cells * 4));
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // One step is 2^28 cells, that is 2^30 bytes, which fits the int count. 300,000,000
            // cells go out as 268,435,456 and then 31,564,544.
            for (long long done = 0; ok && done < cells; done += moveStep / 4) {
                const long long step = std::min(moveStep / 4, cells - done);
                ok = detailFio->writeData(grid + done, static_cast<int>(step * 4));
            }
        } else {
            std::vector<float> chunk;
            for (long long done = 0; ok && done < cells; done += readChunk) {
                const long long step = std::min(readChunk, cells - done);
                chunk.resize(static_cast<size_t>(step));
                qToLittleEndian<float>(grid + done, step, chunk.data());
                ok = detailFio->writeData(chunk.data(), static_cast<int>(step * 4));
            }
        }
    }
    if (!ok) {
        detailFio->getMd5();
        return false;
    }
    return RecordChecksumTrailer::write(detailFio);
}

// Reads the heights of a height-field detail part of versions 4 to 11 into a
// new grid at the stored size; the caller owns it.
bool Pattern::Data::readHeightDetail(Fio* fio, unsigned short version, float** out) const
{
    *out = nullptr;
    // The size comes from the header part, which must have been read first; the length stored in
    // the detail is only compared with it.
    const long long cells = storedCells();
    int n = 0;
    if (!fio->readInt(&n))
        return false;
    if (version >= 9) {
        // Compared in long long, so that cells * 4 cannot wrap into a match. For 5000 stored cells
        // the only accepted length is 20000.
        if (n < 0 || static_cast<long long>(n) != cells * 4) {
            fio->setError(QStringLiteral("Internal error: length mismatch"));
            return false;
        }
        Buffer bytes = readRaw(fio, n);
        if (!bytes)
            return false;
        // The malloc'd bytes become the grid without a copy. Ownership passes to the caller, and
        // load releases such a grid with std::free, so this buffer must keep coming from malloc.
        auto* values = reinterpret_cast<float*>(bytes.release());
        if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            qFromLittleEndian<float>(values, cells, values);
        *out = values;
        return true;
    }
    if (n < 0) {
        fio->setError(corrupted());
        return false;
    }
    Buffer packed = readRaw(fio, n);
    if (!packed && n > 0)
        return false;
    // Versions 6 to 8 hold two bytes per cell, high byte first, so 0x12 0x34 becomes 4660;
    // versions 4 and 5 hold one byte. The inflated size must match exactly, since the loop below
    // reads it without further bounds checks.
    const int bytesPerCell = version >= 6 ? 2 : 1;
    QByteArray plain;
    if (!inflateExact(packed.get(), n, cells * bytesPerCell, &plain)) {
        fio->setError(QStringLiteral("Decompression Failure"));
        return false;
    }
    // The compressed bytes are dropped before the grid is allocated, so the two large buffers do
    // not exist at the same time.
    packed.reset();
    float* values = allocPatternData(gridWidth, gridHeight, "Pattern::Data::load");
    if (!values && cells > 0) {
        fio->setError(QStringLiteral("Out of memory"));
        return false;
    }
    const auto* src = reinterpret_cast<const unsigned char*>(plain.constData());
    for (long long k = 0; k < cells; ++k)
        values[k] = bytesPerCell == 2 ? static_cast<float>((src[2 * k] << 8) | src[2 * k + 1])
                                      : static_cast<float>(src[k]);
    *out = values;
    return true;
}

// Reads the header part, the detail part, or both in a row from one stream. With `header` a new
// body is made, or a known one is returned with one more reference; without it `body` must be the
// one made by an earlier header read, and it is filled in place. Null means failure. A body passed
// in is never deleted here, only one made by this call.
Pattern::Data* Pattern::Data::load(Data* body, Fio* fio, bool header, bool detail)
{
    fio->startMd5();
    unsigned short magic = 0;
    unsigned short version = 0;
    if (!fio->readMagic(&magic, &version)) {
        fio->getMd5();
        return nullptr;
    }
    if (magic != RecordMagic || version > RecordVersion) {
        qWarning("Pattern::Data load: record head %04x version %d", magic, version);
        fio->setError(magic != RecordMagic ? corrupted() : newerVersion());
        fio->getMd5();
        return nullptr;
    }
    // Only a header part carries a tag. A separate detail part has just the magic, the version and
    // the kind byte.
    if (header) {
        void* known = nullptr;
        if (!fio->readTag(RecordMagic, &known)) {
            fio->getMd5();
            return nullptr;
        }
        if (known) {
            fio->getMd5();
            auto* shared = static_cast<Data*>(known);
            // The caller receives a reference of its own. Pattern::load either keeps it or gives
            // it back when it already holds this body.
            ++shared->refCount;
            return shared;
        }
    }
    // The old layouts are read without a checksum trailer, so the digest is ended before they are
    // parsed.
    if (version <= 3) {
        fio->getMd5();
        return loadOldVers(version, body, fio, header, detail);
    }
    unsigned char kind = 0;
    if (!fio->readByte(&kind)) {
        fio->getMd5();
        return nullptr;
    }
    Data* made = nullptr;
    if (header) {
        if (kind > 1) {
            fio->setError(newerVersion());
            fio->getMd5();
            return nullptr;
        }
        QString headerCode, detailCode, extraIds;
        double rise = 0;
        Base32 authorId, ownerId, uuid;
        unsigned short idWord = 1;
        unsigned int flags = 0;
        bool ok = fio->readString(&headerCode) && fio->readFloat(&rise) && readIdText(fio, &authorId) &&
                  readIdText(fio, &ownerId) && readIdText(fio, &uuid) && fio->readShort(&idWord) &&
                  fio->readString(&extraIds) && fio->readString(&detailCode);
        if (ok && version >= 7)
            ok = fio->readInt(&flags);
        int resolution = 128;
        if (ok && kind == 1) {
            int w = 0, h = 0, depth = 0, shift = 0, count = 0;
            QImage thumb;
            ok = fio->readInt(&resolution) && fio->readInt(&w) && fio->readInt(&h) && fio->readInt(&depth) &&
                 fio->readImage(&thumb);
            if (ok && version >= 10)
                ok = fio->readInt(&shift);
            // Checked before the body is made, so a damaged size cannot reach the later cell
            // counts and allocations. The shift is limited to 0 to 30, which keeps a shift of a
            // 32-bit int defined.
            if (ok && (w < 0 || h < 0 || tooManyPatternCells(w, h) || shift < 0 || shift > 30)) {
                fio->setError(corrupted());
                ok = false;
            }
            QList<float> profile;
            double low = 0, high = 0;
            if (ok && version == 11) {
                ok = fio->readInt(&count);
                if (ok && count < 0) {
                    fio->setError(corrupted());
                    ok = false;
                }
                if (ok && count > 0)
                    ok = fio->readFloat(&low) && fio->readFloat(&high);
                // Each value is read before it is kept, so a damaged count
                // ends at the stream's end rather than in a huge list.
                for (int k = 0; ok && k < count; ++k) {
                    double v = 0;
                    ok = fio->readFloat(&v);
                    if (ok)
                        profile.append(static_cast<float>(v));
                }
            }
            if (ok) {
                // The body starts with a size but no heights; they arrive with the detail part.
                // After a header-only read the grid is still null, and Data::save refuses such a
                // body if its size is not empty.
                made = new Data(w, h, nullptr, false);
                made->depth = depth;
                if (!isBlankThumbnail(thumb))
                    made->thumb = new QImage(thumb);
                made->reduceShift = shift;
                made->profile = profile;
                made->profileLow = static_cast<float>(low);
                made->profileHigh = static_cast<float>(high);
                made->conform = false;
            }
        } else if (ok) {
            QString text;
            QFont font;
            int align = 0, spacing = 0, reserved = 0, arc = 0;
            unsigned char mode = 0;
            ok = fio->readString(&text) && fio->readFont(&font) && fio->readInt(&align) &&
                 fio->readInt(&spacing) && fio->readByte(&mode) && fio->readInt(&reserved) &&
                 fio->readInt(&arc);
            // Tested while it is still a byte, before the cast to RenderMode, so no value outside
            // the three known ones gets into a body.
            if (ok && mode > 2) {
                fio->setError(QStringLiteral("Internal error: Unknown RenderMode"));
                ok = false;
            }
            if (ok) {
                made = new Data(text, font, align, false, arc, static_cast<RenderMode>(mode),
                                (flags & 2) != 0, nullptr, false);
                made->spacing = spacing;
            }
        }
        if (!ok) {
            delete made;
            fio->getMd5();
            return nullptr;
        }
        made->recordVersion = version;
        made->recordKind = kind;
        made->rise = static_cast<float>(rise);
        // A stored resolution of 0 is replaced by 128, the same value that text records and the
        // old layouts get.
        made->resolution = resolution == 0 ? 128 : resolution;
        made->authorId = authorId;
        made->ownerId = ownerId;
        made->uuid = uuid;
        made->idWord = idWord;
        made->extraIds = extraIds;
        made->headerCode = headerCode;
        made->detailCode = detailCode;
        made->fullDepth = (flags & 1) != 0;
        // Registered under RecordMagic, the key that readTag uses above, so a later reference in
        // this stream finds this body and its data is not repeated.
        fio->setTag(RecordMagic, made);
        if (!checkTrailer(fio, "Header checksum failed on Pattern::Data load")) {
            delete made;
            return nullptr;
        }
        body = made;
        if (!detail)
            return body;
        fio->startMd5();
    }
    if (!detail) {
        fio->getMd5();
        return body;
    }
    // `made` is null when only the detail is read, so a failure then leaves the caller's body
    // alive; when the header was read in this call, the new body goes with it.
    auto fail = [&]() -> Data* {
        delete made;
        return nullptr;
    };
    if (!body) {
        fio->setError(QStringLiteral("Internal error: NULL pattern data on read"));
        fio->getMd5();
        return fail();
    }
    // The layout of the detail depends on version and kind, and its sizes come from the header. A
    // detail part written with another version or for the other kind cannot be read against this
    // body.
    if (body->recordVersion != version || body->recordKind != kind) {
        fio->setError(QStringLiteral("Internal error: Detail doesn't match Header"));
        fio->getMd5();
        return fail();
    }
    if (kind > 1) {
        fio->setError(QStringLiteral("Unknown Data Type%1").arg(kind));
        fio->getMd5();
        return fail();
    }
    if (kind == 1) {
        float* values = nullptr;
        if (!body->readHeightDetail(fio, version, &values)) {
            fio->getMd5();
            return fail();
        }
        if (!checkTrailer(fio, "Detail checksum failed on Pattern::Data load")) {
            std::free(values);
            return fail();
        }
        long long cells = body->storedCells();
        // Heights from versions 6 to 8 with a greater depth are rescaled to a depth of 1048576,
        // rounding to the nearest whole number. With depth 2097152 a height of 65535 becomes
        // 32767. A height of 1 would round down to 0, so it is lifted back to 1: a cell that was
        // raised must not turn into an empty one.
        if (version >= 6 && version <= 8 && body->depth > 1048576) {
            for (long long k = 0; k < cells; ++k) {
                const double v = std::trunc(values[k]);
                double r = std::trunc(v * 1048575.0 / body->depth + 0.5);
                if (v >= 1 && r < 1)
                    r = 1;
                values[k] = static_cast<float>(r);
            }
            body->depth = 1048576;
        }
        // The old grid is given up only now, after length, decompression and checksum have passed,
        // so a failed read leaves the body's previous heights in place.
        std::free(body->grid);
        body->grid = values;
        return body;
    }
    if (version >= 8) {
        PatternOutlineProvider* provider = PatternOutlineProvider::installed();
        if (!provider) {
            fio->setError(PatternOutlineProvider::missingText());
            fio->getMd5();
            return fail();
        }
        PatternOutline* outline = provider->load(fio);
        int count = 0;
        bool ok = outline && fio->readInt(&count);
        if (ok && count < 0) {
            fio->setError(corrupted());
            ok = false;
        }
        // Each offset is read before it is kept, so a damaged count ends at
        // the stream's end rather than in a huge list.
        QList<QPoint> offsets;
        for (int k = 0; ok && k < count; ++k) {
            int x = 0, y = 0;
            ok = fio->readInt(&x) && fio->readInt(&y);
            if (ok)
                offsets.append(QPoint(x, y));
        }
        if (!ok) {
            delete outline;
            fio->getMd5();
            return fail();
        }
        if (!checkTrailer(fio, "Detail checksum failed on Pattern::Data load")) {
            delete outline;
            return fail();
        }
        if (!outlineFits(outline)) {
            fio->setError(corrupted());
            delete outline;
            return fail();
        }
        // Outline and offsets are replaced together, after both the trailer and the reach check
        // have passed. The body owns the outline from here on; every earlier exit deletes it.
        delete body->vdata;
        body->vdata = outline;
        body->points = offsets;
        return body;
    }
    // Text of versions 4 to 7: the detail part has nothing before its trailer, and the outline is
    // rebuilt from the fields of the header part.
    if (!checkTrailer(fio, "Detail checksum failed on Pattern::Data load"))
        return fail();
    body->points.clear();
    const qsizetype characters = body->text ? body->text->size() : 0;
    // One offset per UTF-16 unit of the text: "ABC" with spacing 4 gives (4,0) three times. They
    // must be in place before generateOutline lays out the glyphs.
    for (qsizetype k = 0; k < characters; ++k)
        body->points.append(QPoint(body->spacing, 0));
    body->generateOutline();
    // The text, font, spacing or arc of a damaged record can lay the glyphs
    // out past any grid.
    if (!outlineFits(body->vdata)) {
        fio->setError(corrupted());
        // The body may belong to the caller and outlive this failure, so the pointer is cleared
        // along with the rejected outline.
        delete body->vdata;
        body->vdata = nullptr;
        return fail();
    }
    return body;
}

// Reads the layouts up to version 3, after the caller has consumed magic, version and tag. Kinds
// 1, 5 and 6 are text, 5 adding spacing and render mode and 6 also an arc; 0, 2, 3 and 4 are
// heights, one byte per cell, raw for 0 and 2 and zlib-packed for 3 and 4. Parameters and
// ownership are as in load.
Pattern::Data* Pattern::Data::loadOldVers(unsigned short version, Data* body, Fio* fio, bool header,
                                          bool detail)
{
    unsigned char kind = 0;
    if (!fio->readByte(&kind))
        return nullptr;
    double rise = 0;
    // The rise belongs to the header part alone, whereas the id list of version 3 is read in
    // either part, so a detail-only read must step over it too.
    if (header && !fio->readFloat(&rise))
        return nullptr;
    QList<int> listed;
    int check = 0;
    if (version == 3) {
        unsigned short n = 0;
        if (!fio->readShort(&n))
            return nullptr;
        if (n >= 1000) {
            fio->setError(corrupted());
            return nullptr;
        }
        for (int k = 0; k < n; ++k) {
            int v = 0;
            if (!fio->readInt(&v))
                return nullptr;
            listed.append(v);
        }
        if (!fio->readInt(&check))
            return nullptr;
    }
    if (kind > 6) {
        fio->setError(newerVersion());
        return nullptr;
    }
    const bool textKind = kind == 1 || kind == 5 || kind == 6;
    Data* made = nullptr;
    if (header) {
        if (textKind) {
            QString text;
            QFont font;
            int align = 0, spacing = 0, ignored = 0, arc = 0;
            unsigned char mode = 0;
            bool ok = fio->readString(&text) && fio->readFont(&font) && fio->readInt(&align);
            if (ok && kind >= 5)
                ok = fio->readInt(&spacing) && fio->readByte(&mode);
            if (ok && kind == 6)
                ok = fio->readInt(&ignored) && fio->readInt(&arc);
            if (ok && mode > 2) {
                fio->setError(QStringLiteral("Internal error: Unknown RenderMode"));
                ok = false;
            }
            if (!ok)
                return nullptr;
            made =
                new Data(text, font, align, false, arc, static_cast<RenderMode>(mode), false, nullptr, false);
            made->spacing = spacing;
        } else {
            int ignored = 0, w = 0, h = 0, depth = 0;
            QImage thumb;
            bool ok = true;
            if (kind == 2 || kind == 4)
                ok = fio->readInt(&ignored);
            ok = ok && fio->readInt(&w) && fio->readInt(&h) && fio->readInt(&depth);
            if (ok && version >= 2)
                ok = fio->readImage(&thumb);
            if (ok && (w < 0 || h < 0 || tooManyPatternCells(w, h))) {
                fio->setError(corrupted());
                ok = false;
            }
            // The list can be checked only once the size is known, and only for height kinds. An
            // empty list, which is what versions below 3 have, skips the test.
            if (ok && !listed.isEmpty() && !oldListAgrees(listed, check, w, h)) {
                fio->setError(corrupted());
                ok = false;
            }
            if (!ok)
                return nullptr;
            made = new Data(w, h, nullptr, false);
            made->depth = depth;
            if (!isBlankThumbnail(thumb))
                made->thumb = new QImage(thumb);
        }
        made->recordVersion = version;
        made->recordKind = kind;
        made->rise = static_cast<float>(rise);
        made->resolution = 128;
        made->authorId = Base32();
        made->ownerId = Base32();
        made->uuid = Base32();
        made->idWord = 1;
        // These layouts hold no ids, resolution or flags, so the fields get fixed defaults and the
        // rest of the program sees a complete body.
        made->extraIds.clear();
        made->conform = false;
        fio->setTag(RecordMagic, made);
        body = made;
    }
    if (!detail)
        return body;
    if (!body) {
        fio->setError(QStringLiteral("Internal error: NULL pattern data on read"));
        return nullptr;
    }
    if (body->recordVersion != version || body->recordKind != kind) {
        fio->setError(QStringLiteral("Internal error: Detail doesn't match Header"));
        delete made;
        return nullptr;
    }
    if (textKind) {
        // Old text records hold no outline: it is made again from the text.
        // Pattern::load derives the extent and grid from it, as for every
        // record with an outline.
        body->points.clear();
        for (qsizetype k = 0; k < body->text->size(); ++k)
            body->points.append(QPoint(body->spacing, 0));
        body->generateOutline();
        if (!outlineFits(body->vdata)) {
            fio->setError(corrupted());
            delete body->vdata;
            body->vdata = nullptr;
            delete made;
            return nullptr;
        }
        return body;
    }
    // The plain product is enough here: these layouts have no reduction shift, so a cell is stored
    // for every grid position.
    const long long cells = static_cast<long long>(body->gridWidth) * body->gridHeight;
    Buffer bytes;
    QByteArray plain;
    const unsigned char* src = nullptr;
    if (kind == 0 || kind == 2) {
        bytes = readRaw(fio, cells);
        if (!bytes && cells > 0) {
            delete made;
            return nullptr;
        }
        src = reinterpret_cast<const unsigned char*>(bytes.get());
    } else {
        int n = 0;
        if (!fio->readInt(&n)) {
            delete made;
            return nullptr;
        }
        Buffer packed = readRaw(fio, n);
        if ((!packed && n != 0) || !inflateExact(packed.get(), n, cells, &plain)) {
            fio->setError(QStringLiteral("Decompression Failure"));
            delete made;
            return nullptr;
        }
        src = reinterpret_cast<const unsigned char*>(plain.constData());
    }
    float* values = allocPatternData(body->gridWidth, body->gridHeight, "Pattern::Data::load");
    if (!values && cells > 0) {
        fio->setError(QStringLiteral("Out of memory"));
        delete made;
        return nullptr;
    }
    for (long long k = 0; k < cells; ++k)
        values[k] = src[k];
    // As in load, the previous grid is freed only when the new one is complete.
    std::free(body->grid);
    body->grid = values;
    body->conform = false;
    return body;
}

bool Pattern::save(Fio* header, Fio* detail) const
{
    return save(header, detail, 0);
}

// The outer record always carries RecordVersion and the name; `version` selects only the layout of
// the data record inside it, with 0 leaving the choice to Data::save.
bool Pattern::save(Fio* header, Fio* detail, int version) const
{
    if (!header->writeMagic(RecordMagic, RecordVersion) || !header->writeString(name))
        return false;
    if (!body)
        return false;
    return body->save(header, detail, version);
}

Pattern Pattern::load(Fio* fio)
{
    return load(nullptr, fio, true, true);
}

// Loads into `into` if given, otherwise into a fresh pattern, and returns a copy; callers
// recognise failure by its null body. When the header is read, the target's name and body change
// only after the data record has been read in full, so a failed load leaves them as they were.
Pattern Pattern::load(Pattern* into, Fio* fio, bool header, bool detail)
{
    if (!header) {
        if (!into || !into->body) {
            fio->setError(QStringLiteral("Internal error: NULL pattern data on read"));
            return Pattern();
        }
        if (!Data::load(into->body, fio, false, detail))
            return Pattern();
        // The detail read has just put a new outline into the body, so extent and grid must be
        // derived again. This happens in the shared body, so every pattern holding it sees the
        // result.
        if (into->body->vdata)
            into->body->initVdata(into->body->vdata, into->body->renderMode, detail);
        return *into;
    }
    const unsigned short version = fio->readVerifyMagic(RecordMagic, RecordVersion);
    if (version == 0)
        return Pattern();
    Pattern made;
    Pattern* target = into ? into : &made;
    SharedPatternTag* shared = nullptr;
    if (version == 1) {
        void* known = nullptr;
        if (!fio->readTag(RecordMagic, &known))
            return Pattern();
        if (known) {
            Data* sharedBody = static_cast<SharedPatternTag*>(known)->body;
            if (!sharedBody) {
                fio->setError(corrupted());
                return Pattern();
            }
            // A reference carries no name of its own; it takes the one kept in the body when the
            // pattern was first read from this stream.
            target->name = sharedBody->sharedName;
            target->setBody(sharedBody);
            return *target;
        }
        // The tag must take its id now, before the data record takes the next.
        // The stream owns the holder: later references in this stream reach it.
        auto holder = std::make_shared<SharedPatternTag>();
        shared = holder.get();
        fio->keepTagObject(std::move(holder));
        fio->setTag(RecordMagic, shared);
        int ignored = 0;
        if (!fio->readInt(&ignored))
            return Pattern();
    }
    QString patternName;
    if (!fio->readString(&patternName))
        return Pattern();
    Data* read = Data::load(nullptr, fio, true, detail);
    if (!read)
        return Pattern();
    target->name = patternName;
    // Data::load hands over one reference. A different body is adopted with that reference, after
    // the old one is released. If the tag led back to the body already held, the count went from 1
    // to 2 for a single holder, and the else branch brings it back to 1.
    if (read != target->body) {
        target->release();
        target->body = read;
    } else {
        --read->refCount;
    }
    // The outline sets the extent and, for raster text, the grid.
    if (read->vdata)
        read->initVdata(read->vdata, read->renderMode, detail);
    // Filled in last, once name and body are both valid, which makes the tag usable for later
    // references.
    if (shared) {
        read->sharedName = patternName;
        shared->body = read;
    }
    return *target;
}

bool Pattern::load(const QString& path, bool detail)
{
    Fio fio;
    if (!fio.open(path, Fio::Read))
        return false;
    const Pattern read = load(this, &fio, true, detail);
    // A body alone is not enough: an error text left on the stream also makes the load fail. It is
    // read before close, so it reflects the reading itself.
    const bool ok = read.body != nullptr && fio.errorText.isEmpty();
    fio.close();
    if (ok)
        setItemName(name, true);
    return ok;
}

bool Pattern::saveFile(const QString& path, int version) const
{
    if (!body)
        return false;
    // Written beside the target and renamed over it only when complete, so a
    // failed save never leaves a truncated file where a good one was.
    const QFileInfo info(path);
    // The temporary file lies in the target's own directory, because a rename cannot cross file
    // systems. For rose.ptn the name is .rose.ptn. followed by six characters that QTemporaryFile
    // picks.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    // QTemporaryFile serves only to create a unique file. Fio opens it again by name and the
    // rename turns it into the result, so automatic removal must be off; failures remove it
    // explicitly at the end.
    temp.setAutoRemove(false);
    if (!temp.open())
        return false;
    const QString tempPath = temp.fileName();
    temp.close();
    Fio fio;
    bool ok = fio.open(tempPath, Fio::Write);
    if (ok)
        ok = version == 0 ? save(&fio, nullptr) : save(&fio, nullptr, version);
    // close stands first so that it runs even after a failed save, and its own failure counts:
    // data that could not be written out must not replace the good file.
    ok = fio.close() && ok;
    // QTemporaryFile creates its file for the owner alone, so an existing target's permissions are
    // copied over before the rename; otherwise each save would narrow them.
    if (ok && info.exists())
        QFile::setPermissions(tempPath, QFile::permissions(path));
    // The file replaced is held open across the rename: freeing its storage
    // (tens of milliseconds for a large relief's heights) then happens when
    // the hold is let go on a pool thread, not inside the rename the save
    // waits for.
    const int replaced = ok ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (ok)
        ok = std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) == 0;
    if (replaced >= 0)
        QThreadPool::globalInstance()->start([replaced] { ::close(replaced); });
    if (!ok)
        QFile::remove(tempPath);
    return ok;
}

bool Pattern::save(const QString& path) const
{
    return saveFile(path, 0);
}

bool Pattern::save(const QString& path, int version) const
{
    return saveFile(path, version);
}

bool Pattern::readNameOnly(const QString& path, QString* patternName)
{
    Fio fio;
    if (!fio.open(path, Fio::Read))
        return false;
    const unsigned short version = fio.readVerifyMagic(RecordMagic, RecordVersion);
    QString read;
    // In version 2 the name follows the head directly, so it can be read without touching the
    // body. Version 1 has a tag and an int in between and is turned down here. *patternName is
    // written only on success.
    const bool ok = version == 2 && fio.readString(&read);
    fio.close();
    if (ok)
        *patternName = read;
    return ok;
}

// First half of a two-step load: sizes, ids and thumbnail are available afterwards, but no heights
// and no outline from the detail part. loadDetail supplies those and needs the body made here.
bool Pattern::loadHeader(Fio* fio)
{
    const Pattern read = load(this, fio, true, false);
    if (!read.body)
        return false;
    // The collection's name wins over the one in the record.
    if (!itemName.isEmpty())
        name = itemName;
    return true;
}

// Must follow a successful header load: without a body the read fails, and a detail whose version
// or kind differs from the header's is rejected. The body is filled in place, so patterns that
// share it gain the detail too.
bool Pattern::loadDetail(Fio* fio)
{
    const Pattern read = load(this, fio, false, true);
    return read.body != nullptr;
}
