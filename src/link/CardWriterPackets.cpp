#include "link/CardWriterPackets.h"

#include "core/LogStream.h"
#include "link/ByteOrder.h"
#include "platform/cardwriter/CardWriterTransport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include <unistd.h>

qint32 FLS_sectorsize = 0;
qint32 FLS_totalsize = 0;

namespace {

using LinkBytes::be32;
using LinkBytes::putBe32;

constexpr int VendorId = 0x1716;
constexpr int ProductId = 0x4457;
constexpr int ReportSize = CardWriterTransport::ReportSize;
constexpr quint32 MaxPayload = 60;
constexpr int MaxRef = 4096;
constexpr quint32 MaxChecksumPiece = 32736;
constexpr quint32 MaxCount = 0xFFFF;
constexpr int StatusTimeoutMs = 5000;
constexpr int EraseTimeoutMs = 30000;

enum Command : unsigned char {
    Information = 1,
    EraseSector = 2,
    Write = 3,
    Read = 4,
    Copy = 7,
    Checksum = 8,
    SetLock = 9,
    Unlock = 11,
    DataPacket = 0x80,
};

quint16 sequence = 0;
unsigned char readBuffer[MaxRef];

CardWriterTransport* transport()
{
    return CardWriterTransport::instance();
}

void putBe16(unsigned char* p, quint32 v)
{
    p[0] = (unsigned char)(v >> 8);
    p[1] = (unsigned char)v;
}

// A command report with its address and count parameters.
void command(unsigned char* r, unsigned char type, quint32 address = 0, quint32 count = 0)
{
    std::memset(r, 0, ReportSize);
    r[3] = type;
    putBe32(r + 5, address);
    putBe16(r + 9, count);
}

// The card above the firmware area as far as it has been read or written:
// a mirror and one validity bit per 16-bit word (bit 7 of a byte for the
// lowest of its eight words). A word is valid only while it holds exactly
// what the card holds.
class ReadCache {
public:
    // What programming bytes into the card will leave in the words the
    // cache knows now: the card stores old AND new.
    struct Outcome {
        quint32 address = 0;
        std::vector<unsigned char> bytes;
        std::vector<quint32> words;
    };

    bool allocate(quint32 bytes)
    {
        release();
        mirror.reset(new (std::nothrow) unsigned char[bytes]);
        bits.reset(new (std::nothrow) unsigned char[bytes / 16 + 1]());
        if (!mirror || !bits) {
            release();
            return false;
        }
        size = bytes;
        return true;
    }

    void release()
    {
        mirror.reset();
        bits.reset();
        size = 0;
    }

    bool valid(quint32 address, quint32 count) const
    {
        if (!size || count == 0 || address < FLS_FIRMWARE_AREA
            || quint64(address) + count > quint64(FLS_FIRMWARE_AREA) + size)
            return false;
        for (quint64 w = address & ~1u; w < quint64(address) + count; w += 2)
            if (!wordValid(quint32(w)))
                return false;
        return true;
    }

    const unsigned char* at(quint32 address) const { return mirror.get() + (address - FLS_FIRMWARE_AREA); }

    // Every word the range touches, a partly covered last one included.
    void invalidate(quint32 address, quint32 count)
    {
        quint64 lo, hi;
        if (!clip(address, count, lo, hi))
            return;
        for (quint64 w = lo & ~1ull; w < hi; w += 2)
            setWord(quint32(w), false);
    }

    // Bytes now on the card; the words wholly inside become valid.
    void store(quint32 address, const unsigned char* bytes, quint32 count)
    {
        quint64 lo, hi;
        if (!clip(address, count, lo, hi))
            return;
        std::memcpy(mirror.get() + (lo - FLS_FIRMWARE_AREA), bytes + (lo - address), hi - lo);
        for (quint64 w = (lo + 1) & ~1ull; w + 2 <= hi; w += 2)
            setWord(quint32(w), true);
    }

    void fill(quint32 address, quint32 count, unsigned char value)
    {
        const std::vector<unsigned char> bytes(count, value);
        store(address, bytes.data(), count);
    }

    Outcome outcome(quint32 address, const unsigned char* data, quint32 count) const
    {
        Outcome o;
        o.address = address;
        quint64 lo, hi;
        if (!clip(address, count, lo, hi))
            return o;
        o.bytes.assign(data, data + count);
        for (quint64 w = (lo + 1) & ~1ull; w + 2 <= hi; w += 2) {
            if (!wordValid(quint32(w)))
                continue;
            o.words.push_back(quint32(w));
            for (quint32 i = 0; i < 2; ++i)
                o.bytes[w - address + i] &= at(quint32(w))[i];
        }
        return o;
    }

    void apply(const Outcome& o)
    {
        for (quint32 w : o.words) {
            std::memcpy(mirror.get() + (w - FLS_FIRMWARE_AREA), o.bytes.data() + (w - o.address), 2);
            setWord(w, true);
        }
    }

private:
    bool clip(quint32 address, quint32 count, quint64& lo, quint64& hi) const
    {
        lo = std::max<quint64>(address, FLS_FIRMWARE_AREA);
        hi = std::min<quint64>(quint64(address) + count, quint64(FLS_FIRMWARE_AREA) + size);
        return size && lo < hi;
    }

    bool wordValid(quint32 w) const
    {
        const quint32 i = (w - FLS_FIRMWARE_AREA) / 2;
        return bits[i / 8] & (0x80 >> (i % 8));
    }

    void setWord(quint32 w, bool on)
    {
        const quint32 i = (w - FLS_FIRMWARE_AREA) / 2;
        if (on)
            bits[i / 8] |= (unsigned char)(0x80 >> (i % 8));
        else
            bits[i / 8] &= (unsigned char)~(0x80 >> (i % 8));
    }

    std::unique_ptr<unsigned char[]> mirror;
    std::unique_ptr<unsigned char[]> bits;
    quint32 size = 0;
};

ReadCache cache;

// Cards beyond this are used without a read cache.
constexpr qint32 MaxCached = 128 * 1024 * 1024;

// A geometry the card file system can mount: the mirror is made only for one.
bool mountable(qint32 total, qint32 sector)
{
    return sector > 0 && total > qint32(FLS_FIRMWARE_AREA) && total % sector == 0 &&
           total / sector <= qint64(FLS_MAX_SECTORS) && total <= MaxCached;
}

void seedSequence()
{
    if (sequence != 0)
        return;
    const quint32 pid = quint32(::getpid());
    const quint32 swapped = (pid & 0xFFFF0000u) | (pid & 0xFF) << 8 | (pid >> 8 & 0xFF);
    sequence = quint16(quint32(std::time(nullptr)) ^ swapped);
}

// Reads `count` (at most 60) bytes into `to`: 0, the exchange's failure, or
// FLS_BADREPLY for a reply with another count.
int readPiece(quint32 address, quint32 count, unsigned char* to)
{
    unsigned char r[ReportSize];
    command(r, Read, address, count);
    const int rc = FLS_ioquery(r, r, true);
    if (rc != 0)
        return rc;
    if (r[4] != count) {
        logPrintf("FLS_ref: %d bytes rcvd for %u at %#x\n", r[4], count, address);
        return FLS_BADREPLY;
    }
    std::memcpy(to, r + 5, count);
    return 0;
}

} // namespace

int FLS_initlow(int, int vendorId, int productId)
{
    FLS_closelow();
    return transport()->open(vendorId, productId);
}

void FLS_closelow()
{
    if (transport()->isOpen())
        transport()->close();
}

int FLS_iowrite(unsigned char* report, int)
{
    if (!transport()->isOpen())
        return -1;
    report[0] = 0;
    return transport()->send(report);
}

int FLS_ioread(unsigned char* report, int, int timeoutMs)
{
    if (!transport()->isOpen())
        return -1;
    const int rc = transport()->receive(report, timeoutMs);
    return rc == CardWriterTransport::TimedOut ? 0 : rc;
}

int FLS_ioquery(unsigned char* request, unsigned char* reply, bool expectData)
{
    request[0] = 0;
    ++sequence;
    putBe16(request + 1, sequence);
    const unsigned char type = request[3];
    unsigned char sent[ReportSize];
    std::memcpy(sent, request, ReportSize);

    int rc = FLS_iowrite(request, ReportSize);
    if (rc != 0) {
        logPrintf("FLS_ioquery: write rc=%d err=%d\n", rc, errno);
        return rc;
    }
    // Stale replies are skipped, but the whole wait stays within the
    // command's time-out.
    CardWriterTransport* t = transport();
    const qint64 deadline = t->clockMs() + (type == EraseSector ? EraseTimeoutMs : StatusTimeoutMs);
    for (;;) {
        const qint64 left = deadline - t->clockMs();
        rc = left > 0 ? t->receive(reply, int(left)) : CardWriterTransport::TimedOut;
        if (rc == CardWriterTransport::TimedOut) {
            // Judged on the request's own bytes, as if nothing had come.
            std::memcpy(reply, sent, ReportSize);
            break;
        }
        if (rc != CardWriterTransport::Received) {
            logPrintf("FLS_ioquery: read rc=%d err=%d\n", rc, errno);
            return rc;
        }
        const int got = reply[1] << 8 | reply[2];
        if (got == sequence)
            break;
        logPrintf("FLS_ioquery: seq mismatch: %d/%d\n", got, int(sequence));
    }

    const int length = reply[4];
    const int rsp = reply[3];
    if (length != 0) {
        if (length <= int(MaxPayload) && rsp == (type | DataPacket)) {
            if (expectData)
                return 0;
            logPrintf("FLS_ioquery: RSP packet rcvd for %d request\n", type);
            return FLS_BADREPLY;
        }
    } else if (!(rsp & DataPacket)) {
        if (!expectData)
            return rsp;
        logPrintf("FLS_ioquery: DATA packet rcvd for %d request\n", type);
        return FLS_BADREPLY;
    }
    logPrintf("FLS_ioquery: invalid packet rcvd: rsp=%#x zero=%d len=%d/%d type=%#x/%#x\n", rsp,
              length, length, int(MaxPayload), rsp, type);
    return FLS_BADREPLY;
}

int FLS_init(int flags)
{
    int rc = FLS_initlow(0, VendorId, ProductId);
    if (rc == 0) {
        seedSequence();
        unsigned char r[ReportSize];
        command(r, Information);
        rc = FLS_ioquery(r, r, false);
        if (rc == 0) {
            FLS_totalsize = qint32(be32(r + 5));
            FLS_sectorsize = qint32(be32(r + 9));
            cache.release();
            // Without memory for the mirror the writer is still usable.
            if (!(flags & FLS_NOCACHE) && mountable(FLS_totalsize, FLS_sectorsize))
                cache.allocate(quint32(FLS_totalsize) - FLS_FIRMWARE_AREA);
            return 0;
        }
    }
    FLS_close();
    return rc;
}

void FLS_close()
{
    FLS_closelow();
    cache.release();
}

const unsigned char* FLS_ref(quint32 address, int* count)
{
    if (!count || *count < 1 || *count > MaxRef)
        return nullptr;
    quint32 n = quint32(*count);
    if (FLS_totalsize > 0) {
        if (address >= quint32(FLS_totalsize))
            return nullptr;
        n = std::min(n, quint32(FLS_totalsize) - address);
    }
    if (cache.valid(address, n)) {
        *count = int(n);
        return cache.at(address);
    }
    for (quint32 done = 0; done < n;) {
        const quint32 piece = std::min(MaxPayload, n - done);
        if (readPiece(address + done, piece, readBuffer + done) != 0)
            return nullptr;
        done += piece;
    }
    cache.store(address, readBuffer, n);
    *count = int(n);
    return readBuffer;
}

int FLS_erase(quint32 address)
{
    const quint32 sector = FLS_sectorsize > 0 ? quint32(FLS_sectorsize) : 0;
    cache.invalidate(address, sector);
    unsigned char r[ReportSize];
    command(r, EraseSector, address);
    const int rc = FLS_ioquery(r, r, false);
    if (rc == 0)
        cache.fill(address, sector, 0xFF);
    return rc;
}

int FLS_write(quint32 address, const unsigned char* data, int* count)
{
    if (!count || *count < 0 || quint32(*count) > MaxCount)
        return FLS_BADREPLY;
    const quint32 n = quint32(*count);
    const ReadCache::Outcome after = cache.outcome(address, data, n);
    unsigned char r[ReportSize];
    command(r, Write, address, n);
    int rc = FLS_ioquery(r, r, false);
    if (rc != 0)
        return rc;
    cache.invalidate(address, n);
    quint32 sent = 0;
    while (sent < n) {
        const quint32 piece = std::min(MaxPayload, n - sent);
        std::memset(r, 0, ReportSize);
        r[3] = Write | DataPacket;
        r[4] = (unsigned char)piece;
        std::memcpy(r + 5, data + sent, piece);
        rc = FLS_ioquery(r, r, false);
        if (rc != 0) {
            *count = int(sent);
            return rc;
        }
        sent += piece;
    }
    *count = int(sent);
    cache.apply(after);
    return 0;
}

int FLS_copy(quint32 source, quint32 destination, int count)
{
    if (count < 0 || quint32(count) > MaxCount)
        return FLS_BADREPLY;
    const quint32 n = quint32(count);
    ReadCache::Outcome after;
    if (cache.valid(source, n)) {
        const std::vector<unsigned char> bytes(cache.at(source), cache.at(source) + n);
        after = cache.outcome(destination, bytes.data(), n);
    }
    cache.invalidate(destination, n);
    unsigned char r[ReportSize];
    command(r, Copy, source, n);
    putBe32(r + 11, destination);
    const int rc = FLS_ioquery(r, r, false);
    if (rc == 0)
        cache.apply(after);
    return rc;
}

int FLS_cksum(quint32 address, quint32 length, quint32* checksum)
{
    quint32 running = *checksum;
    while (length > 0) {
        const quint32 piece = std::min(MaxChecksumPiece, length);
        unsigned char r[ReportSize];
        command(r, Checksum, address, piece);
        putBe32(r + 15, running);
        const int rc = FLS_ioquery(r, r, false);
        if (rc != 0)
            return rc;
        running = be32(r + 17);
        address += piece;
        length -= piece;
    }
    *checksum = running;
    return 0;
}

int FLS_setLock(quint32 value)
{
    unsigned char r[ReportSize];
    command(r, SetLock, value);
    return FLS_ioquery(r, r, false);
}

int FLS_unlock()
{
    unsigned char r[ReportSize];
    command(r, Unlock);
    return FLS_ioquery(r, r, false);
}
