/*
 * Keeps files on a flash card as chains of fixed-size blocks that are found by id, not by address.
 * flash_mount() derives the geometry and walks the sectors to fill the one shared state `fs`,
 * which the file calls rely on without any locking. Writing goes from flash_write() through
 * flush() and allocate() to place(), and reclaim() makes room by copying a sector's live blocks
 * into the spare sector. That changes block addresses, so handles mark the sectors they point into
 * until flash_close() drops the marks.
 */
#include "link/CardFileSystem.h"

#include "link/ByteOrder.h"
#include "link/CardWriterPackets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using LinkBytes::be32;
using LinkBytes::putBe32;

constexpr quint32 None = 0xFFFFFFFF;
constexpr int MaxChain = 128;
constexpr quint32 HeaderBytes = 64;
constexpr quint32 HeaderWithSlot = 68;

// The values follow what flash can do without an erase, which is to clear bits: FF becomes 0F when
// a block is put to use and 00 when it is deleted. A new status must keep to this order.
enum EntryStatus : unsigned char { Free = 0xFF, Used = 0x0F, Deleted = 0x00 };
enum Kind : unsigned char { HeaderKind = 0xCC, DataKind = 0xF0, IndexKind = 0xFC, NoKind = 0xFF };

// S is the sector size in bytes, N the sector count, F the first file-system sector, L the block
// size, n the blocks per sector and H the bytes of header and entry table. In `spare` and
// `current` 0 means none. `used` counts live blocks per sector, `opens` the handle positions in
// it, up to three per handle.
struct State {
    bool mounted = false;
    quint32 S = 0, N = 0, F = 0, L = 0, n = 0, H = 0;
    quint32 spare = 0;
    quint32 current = 0;
    quint32 currentNext = 0;
    quint32 nextId = 1;
    quint16 used[FLS_MAX_SECTORS] = {};
    quint8 opens[FLS_MAX_SECTORS] = {};
};

State fs;
int mountFlags = 0;
int lastLine = 0;

// Records where a failure was found and passes its code on.
int fail(int code, int line)
{
    lastLine = line;
    return code;
}
#define FAIL(code) fail((code), __LINE__)

// Card bytes through the packet layer's cache: true when all were read.
bool readCard(quint32 address, quint32 count, unsigned char* to)
{
    while (count > 0) {
        int piece = int(std::min<quint32>(count, 4096));
        const unsigned char* p = FLS_ref(address, &piece);
        if (!p || piece <= 0)
            return false;
        std::memcpy(to, p, size_t(piece));
        address += quint32(piece);
        to += piece;
        count -= quint32(piece);
    }
    return true;
}

int writeCard(quint32 address, const unsigned char* data, quint32 count)
{
    int n = int(count);
    return FLS_write(address, data, &n);
}

quint32 sectorOf(quint32 address)
{
    return address / fs.S;
}

bool inArea(quint32 address)
{
    return fs.S && address >= fs.F * fs.S && address < fs.N * fs.S;
}

quint32 entryAddress(quint32 block)
{
    // Block 0 holds the state bytes and, from byte 128, one six-byte entry per block: status,
    // big-endian id, kind. With S 131072 and L 1024, block 5 of sector 2 has its entry at 262144 +
    // 128 + 30 = 262302; any address inside the block gives the same entry.
    return sectorOf(block) * fs.S + 128 + 6 * ((block % fs.S) / fs.L);
}

bool counted(unsigned char kind)
{
    return kind == HeaderKind || kind == DataKind || kind == IndexKind;
}

void mark(quint32 address, int delta)
{
    if (address && inArea(address))
        fs.opens[sectorOf(address)] = quint8(fs.opens[sectorOf(address)] + delta);
}

// A handle's marks follow its header, index position and data block.
void retarget(quint32& field, quint32 value)
{
    mark(field, -1);
    field = value;
    mark(field, +1);
}

void checksum(quint32& running, const unsigned char* data, quint32 count)
{
    running = flash_wordsum(running, data, count);
}

// Sector state from its first two bytes.
bool isFree(const unsigned char* b)
{
    // The written states go F3 FF (being filled), A3 3A (valid), 00 00 (obsolete), again clearing
    // bits only. A half-written pair such as A3 FF or A3 00 counts as free, so a sector whose
    // valid or obsolete mark was cut short is not taken for a valid one.
    return (b[1] == 0x00 || b[1] == 0xFF) && (b[0] == 0x00 || b[0] == 0xA3 || b[0] == 0xF3 || b[0] == 0xFF);
}

bool isValid(const unsigned char* b)
{
    return b[0] == 0xA3 && b[1] == 0x3A;
}

// Reads a valid sector's header; false when unreadable or not valid.
int readHeader(quint32 sector, std::vector<unsigned char>& header)
{
    header.resize(fs.H);
    if (!readCard(sector * fs.S, fs.H, header.data()))
        return FAIL(FLASH_IO);
    return 0;
}

// Sector walk shared by mount and the diagnostic scan.
int walk(flash_scan_event event)
{
    // Rebuilds the counts, the sector roles and the next id from the card; open marks stay.
    // Events: 0 free sector, 1 free entry, 2 deleted, 3 live, 4 unreadable, 5 unknown sector
    // state, 6 free entry with an id, 7 used entry without a kind, 8 bad status or kind. After 4,
    // 6 and 8 the walk fails.
    fs.spare = 0;
    fs.current = 0;
    fs.currentNext = 0;
    fs.nextId = 1;
    std::fill(std::begin(fs.used), std::end(fs.used), 0);
    std::vector<unsigned char> header;
    for (quint32 s = fs.F; s < fs.N; ++s) {
        unsigned char state[2];
        if (!readCard(s * fs.S, 2, state)) {
            if (event)
                event(4, s, 0, 0, 0);
            return FAIL(FLASH_IO);
        }
        if (isFree(state)) {
            if (event)
                event(0, s, state[0], state[1], 0);
            if (!fs.spare)
                fs.spare = s;
            continue;
        }
        if (!isValid(state)) {
            if (event)
                event(5, s, state[0], state[1], 0);
            continue;
        }
        if (readHeader(s, header) != 0) {
            if (event)
                event(4, s, 0, 0, 0);
            return FAIL(FLASH_IO);
        }
        // `end` is one past the last entry that is not free. If blocks 1 to 5 are used and 6 is
        // deleted, `end` is 7 and writing can go on there; the sector with the lowest such value
        // becomes current.
        quint32 end = 1;
        for (quint32 b = 1; b < fs.n; ++b) {
            const unsigned char* e = header.data() + 128 + 6 * b;
            const quint32 id = be32(e + 1);
            if (e[0] == Free) {
                if (id != None) {
                    if (event)
                        event(6, s, b, id, e[5]);
                    return FAIL(FLASH_CORRUPT);
                }
                if (e[5] != NoKind) {
                    if (event)
                        event(8, s, b, e[0], e[5]);
                    return FAIL(FLASH_CORRUPT);
                }
                if (event)
                    event(1, s, b, 0, 0);
                continue;
            }
            end = b + 1;
            if (e[0] == Deleted) {
                if (event)
                    event(2, s, b, 0, 0);
            } else if (e[0] == Used && counted(e[5])) {
                if (event)
                    event(3, s, b, id, e[5]);
                ++fs.used[s];
                if (id != None && id + 1 > fs.nextId)
                    fs.nextId = id + 1;
            } else if (e[0] == Used && e[5] == NoKind) {
                if (event)
                    event(7, s, b, id, 0);
            } else {
                if (event)
                    event(8, s, b, e[0], e[5]);
                return FAIL(FLASH_CORRUPT);
            }
        }
        if (end < fs.n && (!fs.current || end < fs.currentNext)) {
            fs.current = s;
            fs.currentNext = end;
        }
    }
    return 0;
}

// Checks the geometry the packet layer reports and derives the layout.
int layout()
{
    const qint64 T = FLS_totalsize, S = FLS_sectorsize;
    if (S <= 0 || T <= 0 || T % S != 0)
        return FAIL(FLASH_IO);
    const qint64 N = T / S;
    if (N > qint64(FLS_MAX_SECTORS))
        return FAIL(FLASH_MEMORY);
    const qint64 F = (qint64(FLS_FIRMWARE_AREA) + S - 1) / S;
    if (F >= N)
        return FAIL(FLASH_IO);
    // The block size doubles until a sector's header and entry table fit into block 0. A sector of
    // 131072 bytes keeps L at 1024, as 128 * 6 + 128 = 896 fits; 262144 bytes would need 1664, so
    // L becomes 2048 with n at 128.
    qint64 L = 1024;
    while (L < (S / L) * 6 + 128)
        L *= 2;
    // A sector must hold its header block and at least one more.
    if (S / L < 2)
        return FAIL(FLASH_IO);
    fs.S = quint32(S);
    fs.N = quint32(N);
    fs.F = quint32(F);
    fs.L = quint32(L);
    fs.n = quint32(S / L);
    fs.H = fs.n * 6 + 128;
    return 0;
}

void unmount()
{
    // Dropping the state also drops the open marks, so handles must be closed before a mount,
    // unmount or format.
    FLS_close();
    fs = State();
}

int eraseSector(quint32 s)
{
    // A handle keeps raw addresses into its sectors, so a marked sector must not be erased. A
    // failed erase is tried once more before the card is reported as damaged.
    if (fs.opens[s])
        return FAIL(FLASH_IO);
    if (FLS_erase(s * fs.S) != 0 && FLS_erase(s * fs.S) != 0)
        return FAIL(FLASH_DAMAGED);
    fs.used[s] = 0;
    return 0;
}

int markDeleted(quint32 block)
{
    static const unsigned char zeros[2] = {0, 0};
    return writeCard(entryAddress(block), zeros, 2);
}

int reclaim()
{
    if (!fs.spare)
        return FAIL(FLASH_IO);
    // The victim is the unmarked sector with the fewest live blocks. With n at 128 it is refused
    // above 124 live blocks: of the 127 usable ones at least three must be left over, enough for
    // two failed copies and one new block.
    quint32 victim = 0;
    for (quint32 s = fs.F; s < fs.N; ++s)
        if (s != fs.spare && !fs.opens[s] && (!victim || fs.used[s] < fs.used[victim]))
            victim = s;
    if (!victim || fs.used[victim] > fs.n - 4)
        return FAIL(FLASH_FULL);
    // Erased even when its state bytes read FF FF: blocks written before a
    // power loss may hold data, and afterwards the cache knows the sector.
    if (const int rc = eraseSector(fs.spare))
        return rc;
    // The order protects the data when power fails. The spare is marked as filling while the
    // copies are made and valid once all are in; the victim is marked obsolete last. Until the
    // valid mark is complete, a mount sees the spare as free and still finds the blocks in the
    // victim.
    static const unsigned char filling[2] = {0xF3, 0xFF};
    if (writeCard(fs.spare * fs.S, filling, 2) != 0)
        return FAIL(FLASH_DAMAGED);

    std::vector<unsigned char> header;
    if (readHeader(victim, header) != 0)
        return FAIL(FLASH_IO);
    quint32 target = 1;
    int retries = 0;
    quint16 copied = 0;
    for (quint32 b = 1; b < fs.n; ++b) {
        const unsigned char* e = header.data() + 128 + 6 * b;
        // Deleted entries are skipped, which is how their space is won back.
        if (e[0] != Used)
            continue;
        // The entry is copied as it is, so a moved block keeps its id and the slots that name it
        // stay right. A failed position is marked deleted and the next one tried, with two such
        // failures allowed per reclaim.
        for (;;) {
            if (target >= fs.n)
                return FAIL(retries ? FLASH_DAMAGED : FLASH_IO);
            const quint32 to = fs.spare * fs.S + target * fs.L;
            if (FLS_copy(victim * fs.S + b * fs.L, to, int(fs.L)) == 0
                && writeCard(entryAddress(to), e, 6) == 0)
                break;
            markDeleted(to);
            ++target;
            if (++retries > 2)
                return FAIL(FLASH_DAMAGED);
        }
        if (counted(e[5]))
            ++copied;
        ++target;
    }
    static const unsigned char valid[2] = {0xA3, 0x3A};
    if (writeCard(fs.spare * fs.S, valid, 2) != 0) {
        static const unsigned char obsolete[2] = {0, 0};
        writeCard(fs.spare * fs.S, obsolete, 2);
        return FAIL(FLASH_DAMAGED);
    }
    static const unsigned char obsolete[2] = {0, 0};
    writeCard(victim * fs.S, obsolete, 2);
    fs.used[victim] = 0;
    fs.used[fs.spare] = copied;
    fs.current = fs.spare;
    fs.currentNext = target;
    fs.spare = victim;
    return 0;
}

// One attempt at placing a block with this id.
int place(quint32 id, unsigned char kind, const unsigned char* data, quint32 length, bool verify,
          quint32* address)
{
    if (!fs.current) {
        if (const int rc = reclaim())
            return rc;
    }
    int full = 0;
    std::vector<unsigned char> header;
    for (;;) {
        if (readHeader(fs.current, header) != 0)
            return FAIL(FLASH_IO);
        quint32 b = std::max<quint32>(fs.currentNext, 1);
        while (b < fs.n && header[128 + 6 * b] != Free)
            ++b;
        if (b < fs.n) {
            const quint32 at = fs.current * fs.S + b * fs.L;
            // Moved on before anything can fail, so a bad block is not tried again.
            fs.currentNext = b + 1;
            if (at < FLS_FIRMWARE_AREA)
                return FAIL(FLASH_IO);
            // A power loss between a block's data and its entry leaves a
            // free entry over written bytes: such a block is not reused.
            int rc = 0;
            std::vector<unsigned char> before(fs.L);
            if (!readCard(at, fs.L, before.data()))
                rc = FAIL(FLASH_IO);
            else if (std::any_of(before.begin(), before.end(), [](unsigned char c) { return c != 0xFF; }))
                rc = FAIL(FLASH_DAMAGED);
            if (!rc && length && writeCard(at, data, length) != 0)
                rc = FAIL(FLASH_DAMAGED);
            // Header and index blocks get more bytes written later, so their unused rest must
            // still be blank after the write.
            if (!rc && verify && length < fs.L) {
                std::vector<unsigned char> rest(fs.L - length);
                if (!readCard(at + length, quint32(rest.size()), rest.data()))
                    rc = FAIL(FLASH_IO);
                else if (std::any_of(rest.begin(), rest.end(), [](unsigned char c) { return c != 0xFF; }))
                    rc = FAIL(FLASH_DAMAGED);
            }
            if (!rc) {
                // The entry goes in last: until then the block counts as free and no search finds
                // it.
                unsigned char entry[6] = {Used, 0, 0, 0, 0, kind};
                putBe32(entry + 1, id);
                if (writeCard(entryAddress(at), entry, 6) != 0)
                    rc = FAIL(FLASH_DAMAGED);
            }
            if (rc) {
                markDeleted(at);
                return rc;
            }
            ++fs.used[fs.current];
            *address = at;
            return 0;
        }
        fs.current = 0;
        if (++full == 2)
            return FAIL(FLASH_DAMAGED);
        if (const int rc = reclaim())
            return rc;
    }
}

int allocate(unsigned char kind, const unsigned char* data, quint32 length, bool verify, quint32* address,
             quint32* idOut)
{
    if (length > fs.L || length % 2)
        return FAIL(FLASH_IO);
    int rc = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Id 0 means any block to findBlock() and FFFFFFFF an unwritten slot, so neither may be
        // handed out.
        if (fs.nextId == 0 || fs.nextId == None)
            return FAIL(FLASH_IO);
        // Each attempt takes a fresh id, so a block that failed never shares one with its
        // replacement. Only FLASH_DAMAGED leads to another try; a full card or a read error
        // returns at once.
        const quint32 id = fs.nextId++;
        rc = place(id, kind, data, length, verify, address);
        if (rc == 0 && idOut)
            *idOut = id;
        if (rc != FLASH_DAMAGED)
            return rc;
    }
    return rc;
}

// Blocks in walking order: sector by sector from the first file-system
// sector, blocks 1 to n-1 in each.
quint32 positions()
{
    return (fs.N - fs.F) * (fs.n - 1);
}

quint32 blockAt(quint32 pos)
{
    // Block 0 is left out of the numbering. With n at 128 and F at 2, position 130 is sector 3,
    // block 4.
    return (fs.F + pos / (fs.n - 1)) * fs.S + (1 + pos % (fs.n - 1)) * fs.L;
}

// Finds a used block of `kind` (and of `id`, unless 0) after or before
// `from`; a search for an id wraps around once.
int findBlock(quint32 from, bool backward, unsigned char kind, quint32 id, quint32* found)
{
    if (!fs.mounted)
        return FAIL(FLASH_ARGUMENT);
    if (id == None)
        return FAIL(FLASH_EOF);
    const qint64 P = positions();
    qint64 first;
    if (!inArea(from)) {
        first = backward ? P - 1 : 0;
    } else {
        const quint32 s = sectorOf(from), b = (from % fs.S) / fs.L;
        // Block b itself is position base + b - 1. Forward the search starts after it; backward it
        // starts before it, or at b itself when `from` lies inside the block. For `from` inside
        // block 3 of the first sector that is position 3 forward and 2 backward.
        const qint64 base = qint64(s - fs.F) * (fs.n - 1);
        if (b == 0)
            first = backward ? base - 1 : base;
        else if (backward)
            first = from == s * fs.S + b * fs.L ? base + b - 2 : base + b - 1;
        else
            first = base + b;
    }
    std::vector<unsigned char> header;
    quint32 loaded = 0;
    bool valid = false;
    // A search for an id covers all P positions, because reclaim() may have moved the block
    // anywhere; a listing stops at the end of the area. A listing that would start at -1 gets no
    // steps and ends as FLASH_EOF.
    const qint64 steps = id ? P : (backward ? first + 1 : P - first);
    for (qint64 k = 0; k < steps; ++k) {
        qint64 pos = backward ? first - k : first + k;
        pos = ((pos % P) + P) % P;
        const quint32 at = blockAt(quint32(pos));
        const quint32 s = sectorOf(at);
        // Sectors without live blocks are not even read, so a count in `used` that fell to 0 too
        // early would hide blocks.
        if (!fs.used[s])
            continue;
        if (s != loaded) {
            loaded = s;
            if (readHeader(s, header) != 0)
                return FAIL(FLASH_IO);
            valid = isValid(header.data());
        }
        if (!valid)
            continue;
        const unsigned char* e = header.data() + 128 + 6 * ((at % fs.S) / fs.L);
        if (e[0] == Used && e[5] == kind && (!id || be32(e + 1) == id)) {
            *found = at;
            return 0;
        }
    }
    return FAIL(FLASH_EOF);
}

bool isChainWord(quint32 index)
{
    // The last four bytes of a header or index block name the next index block: with L at 1024
    // that is byte 1020.
    return index % fs.L == fs.L - 4;
}

// Reads the index slot at the handle's position; the rest of its block is
// read with it so that the next slots come from the cache.
int readSlot(quint32 index, quint32* id)
{
    const quint32 blockEnd = index - index % fs.L + fs.L;
    int count = int(blockEnd - index);
    const unsigned char* p = FLS_ref(index, &count);
    if (!p || count < 4)
        return FAIL(FLASH_IO);
    *id = be32(p);
    return 0;
}

int nextDataBlock(file_handle* h)
{
    // A data slot yields the block and moves the index on; a chain word leads to the next index
    // block, whose first slot is then read. The plain += 4 needs no retarget(), because it starts
    // from a data slot and at most reaches the chain word of the same block.
    for (;;) {
        quint32 id;
        if (const int rc = readSlot(h->index, &id))
            return rc;
        quint32 at;
        if (isChainWord(h->index)) {
            if (const int rc = findBlock(h->index, false, IndexKind, id, &at))
                return rc;
            retarget(h->index, at);
            continue;
        }
        if (const int rc = findBlock(h->index, false, DataKind, id, &at))
            return rc;
        retarget(h->block, at);
        h->index += 4;
        h->left = fs.L;
        return 0;
    }
}

int flush(file_handle* h)
{
    quint32 count = h->offset;
    if (count == 0)
        return 0;
    // `real` counts the caller's bytes, `count` the bytes written, which are padded to whole
    // words. The pad byte enters the checksum but not the size, and flash_cksum() rounds up in the
    // same way.
    const quint32 real = count;
    if (count % 2)
        h->buffer[count++] = 0xFF;
    // Readers take every data block but the last as full, so full buffers must fill each block
    // exactly: the buffer size has to be even and divide L.
    if (h->block && h->left >= count) {
        if (const int rc = writeCard(h->block + (fs.L - h->left), h->buffer, count))
            return rc;
        h->left -= count;
    } else {
        // When the index block has no data slot left, a new one is chained on first. Retargeting
        // to it marks its sector, so the reclaim that the next allocation may run cannot move it.
        if (isChainWord(h->index)) {
            quint32 at, id;
            if (const int rc = allocate(IndexKind, nullptr, 0, true, &at, &id))
                return rc;
            unsigned char word[4];
            putBe32(word, id);
            if (const int rc = writeCard(h->index, word, 4))
                return rc;
            retarget(h->index, at);
        }
        // The data is stored before its id goes into the slot, so a break in between leaves a
        // stray block but no slot that names a missing one.
        quint32 at, id;
        if (const int rc = allocate(DataKind, h->buffer, count, false, &at, &id))
            return rc;
        unsigned char word[4];
        putBe32(word, id);
        if (const int rc = writeCard(h->index, word, 4))
            return rc;
        h->index += 4;
        retarget(h->block, at);
        h->left = fs.L - count;
    }
    checksum(h->cksum, h->buffer, count);
    h->size += real;
    h->offset = 0;
    return 0;
}

void release(file_handle* h)
{
    retarget(h->header, 0);
    retarget(h->index, 0);
    retarget(h->block, 0);
}

} // namespace

quint32 flash_wordsum(quint32 running, const unsigned char* data, quint32 count)
{
    // Two 16-bit sums over big-endian words: the low half is a plain XOR, the high half is rotated
    // left by one before each XOR. From 0, the bytes 12 34 80 01 give A4699235. A trailing odd
    // byte is ignored, and a long run may be summed in even pieces by passing the result on.
    quint32 high = running >> 16, low = running & 0xFFFF;
    for (quint32 i = 0; i + 1 < count; i += 2) {
        const quint32 w = quint32(data[i]) << 8 | data[i + 1];
        low ^= w;
        high = (((high << 1) | (high >> 15)) & 0xFFFF) ^ w;
    }
    return high << 16 | low;
}

int flash_mount()
{
    unmount();
    if (FLS_init(mountFlags) != 0) {
        unmount();
        return FAIL(FLASH_INIT);
    }
    int rc = layout();
    if (!rc)
        rc = walk(nullptr);
    if (rc) {
        unmount();
        return rc;
    }
    fs.mounted = true;
    return 0;
}

int flash_unmount()
{
    unmount();
    return 0;
}

int flash_setmountflags(int flags)
{
    const int previous = mountFlags;
    mountFlags = flags;
    return previous;
}

int flash_format(int quick)
{
    const State kept = fs;
    if (FLS_init(mountFlags) != 0) {
        unmount();
        return FAIL(FLASH_INIT);
    }
    int rc = layout();
    if (!rc) {
        // The old open marks are carried over because eraseSector() refuses marked sectors.
        std::copy(std::begin(kept.opens), std::end(kept.opens), std::begin(fs.opens));
        std::copy(std::begin(kept.used), std::end(kept.used), std::begin(fs.used));
    }
    for (quint32 s = fs.F; !rc && s < fs.N; ++s) {
        unsigned char state[2];
        // A quick format marks sectors obsolete and passes over those that read FF FF; a sector
        // that cannot be read or marked is erased after all. Either way the card ends up unmounted
        // and has to be mounted again.
        if (quick && readCard(s * fs.S, 2, state)) {
            if (state[0] == 0xFF && state[1] == 0xFF)
                continue;
            static const unsigned char obsolete[2] = {0, 0};
            if (writeCard(s * fs.S, obsolete, 2) == 0)
                continue;
        }
        rc = eraseSector(s);
    }
    unmount();
    return rc;
}

int flash_dir(quint32* position, int backward)
{
    quint32 at;
    if (const int rc = findBlock(*position, backward != 0, HeaderKind, 0, &at))
        return rc;
    *position = at;
    return 0;
}

int flash_stat(quint32 header, file_info* info)
{
    unsigned char b[HeaderWithSlot];
    if (!header || !readCard(header, HeaderWithSlot, b))
        return FAIL(FLASH_ARGUMENT);
    std::memcpy(info->name, b, 32);
    info->time = be32(b + 32);
    info->kind = b[36];
    info->cksum = be32(b + 56);
    info->size = be32(b + 60);
    return 0;
}

int flash_open(quint32 header, file_handle* h)
{
    file_info info;
    // The handle is cleared without dropping marks, so it must not be open already. `left` stays
    // 0, which makes the first read fetch the first data block.
    std::memset(h, 0, sizeof *h);
    if (!fs.mounted || flash_stat(header, &info) != 0)
        return FAIL(FLASH_ARGUMENT);
    h->mode = 0;
    retarget(h->header, header);
    retarget(h->index, header + HeaderBytes);
    h->size = info.size;
    h->cksum = info.cksum;
    return 0;
}

int flash_read(file_handle* h, void* buffer, quint32* count, flash_progress progress)
{
    if (h->mode != 0)
        return FAIL(FLASH_ARGUMENT);
    auto* to = static_cast<unsigned char*>(buffer);
    const quint32 want = *count;
    quint32 done = 0;
    // Once reading starts, `count` goes out as the bytes delivered, on errors too. Reading past
    // the end is no error: it returns 0 with a smaller count.
    while (done < want && h->offset < h->size) {
        if (h->left == 0) {
            if (const int rc = nextDataBlock(h)) {
                *count = done;
                return rc;
            }
        }
        const quint32 piece = std::min({h->left, want - done, h->size - h->offset});
        if (!readCard(h->block + (fs.L - h->left), piece, to + done)) {
            *count = done;
            return FAIL(FLASH_IO);
        }
        h->left -= piece;
        h->offset += piece;
        done += piece;
        if (progress && !progress(done)) {
            *count = done;
            return FAIL(FLASH_ABORTED);
        }
    }
    *count = done;
    return 0;
}

int flash_seek(file_handle* h, quint32 offset)
{
    if (h->mode != 0 || offset > h->size)
        return FAIL(FLASH_ARGUMENT);
    if (offset < h->offset) {
        // `start` is the file offset at which the loaded block begins. With L 1024, offset 3000
        // and 72 bytes left it is 2048, so a step back to 2500 only raises `left` to 572. Anything
        // earlier starts again at the first slot, as the chain runs one way.
        const quint32 start = h->block ? h->offset - (fs.L - h->left) : 0;
        if (h->block && offset >= start) {
            h->left += h->offset - offset;
            h->offset = offset;
            return 0;
        }
        retarget(h->index, h->header + HeaderBytes);
        retarget(h->block, 0);
        h->offset = 0;
        h->left = 0;
    }
    for (;;) {
        if (offset <= h->offset + h->left) {
            h->left -= offset - h->offset;
            h->offset = offset;
            return 0;
        }
        h->offset += h->left;
        h->left = 0;
        if (const int rc = nextDataBlock(h))
            return rc;
    }
}

quint32 flash_tell(const file_handle* h)
{
    // While writing, `size` holds what was flushed and `offset` what waits in the buffer; while
    // reading, `offset` is the file position itself.
    return h->mode == 1 ? h->size + h->offset : h->offset;
}

int flash_create(const file_info* info, file_handle* h)
{
    std::memset(h, 0, sizeof *h);
    if (!fs.mounted)
        return FAIL(FLASH_ARGUMENT);
    unsigned char b[HeaderWithSlot];
    // Bytes left at FF can still be written later: flash_close() fills in checksum and size,
    // flush() the slots.
    std::memset(b, 0xFF, sizeof b);
    std::memcpy(b, info->name, 32);
    putBe32(b + 32, info->time);
    b[36] = info->kind;
    quint32 at;
    if (const int rc = allocate(HeaderKind, b, HeaderWithSlot, true, &at, nullptr))
        return rc;
    h->mode = 1;
    retarget(h->header, at);
    retarget(h->index, at + HeaderBytes);
    return 0;
}

int flash_write(file_handle* h, const void* data, quint32 length, flash_progress progress)
{
    if (h->mode != 1)
        return FAIL(FLASH_ARGUMENT);
    const auto* from = static_cast<const unsigned char*>(data);
    quint32 total = 0, threshold = 0;
    while (total < length) {
        const quint32 piece = std::min<quint32>(sizeof h->buffer - h->offset, length - total);
        std::memcpy(h->buffer + h->offset, from + total, piece);
        h->offset += piece;
        total += piece;
        if (h->offset == sizeof h->buffer) {
            if (const int rc = flush(h))
                return rc;
        }
        // The next report is due after a further hundredth of what is still to come, so the steps
        // shrink towards the end. An abort leaves the handle open, so flash_close() is still
        // needed.
        if (progress && total > threshold) {
            if (!progress(total))
                return FAIL(FLASH_ABORTED);
            threshold += (length - total) / 100;
        }
    }
    return 0;
}

int flash_close(file_handle* h)
{
    int rc = 0;
    if (h->mode == 1) {
        rc = flush(h);
        // Checksum and size are stored only after the last data went in; the marks are dropped in
        // either case.
        if (!rc) {
            unsigned char tail[8];
            putBe32(tail, h->cksum);
            putBe32(tail + 4, h->size);
            rc = writeCard(h->header + 56, tail, 8);
        }
    }
    release(h);
    return rc;
}

int flash_delete(quint32 header)
{
    if (!fs.mounted || !inArea(header) || header % fs.L != 0 || header % fs.S == 0)
        return FAIL(FLASH_IO);
    std::vector<quint32> chain{header};
    for (;;) {
        quint32 id;
        if (readSlot(chain.back() + fs.L - 4, &id) != 0)
            return FAIL(FLASH_IO);
        if (id == None)
            break;
        quint32 at;
        const int rc = findBlock(chain.back() + fs.L - 4, false, IndexKind, id, &at);
        // An id whose block is gone can be left by a delete that was cut short, and ends the chain
        // like a blank word.
        if (rc == FLASH_EOF)
            break;
        if (rc)
            return rc;
        if (int(chain.size()) == MaxChain)
            return FAIL(FLASH_IO);
        chain.push_back(at);
    }
    std::vector<unsigned char> block(fs.L);
    // Works from the last index block back to the header, and in each from the last slot to the
    // first, so a broken-off delete leaves the header and the path to what remains, and can be
    // repeated.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const quint32 first = *it == header ? HeaderBytes : 0;
        if (!readCard(*it, fs.L, block.data()))
            return FAIL(FLASH_IO);
        for (qint64 slot = qint64(fs.L) - 8; slot >= qint64(first); slot -= 4) {
            const quint32 id = be32(block.data() + slot);
            quint32 at;
            if (id == None || findBlock(*it + quint32(slot), false, DataKind, id, &at) != 0)
                continue;
            if (const int rc = markDeleted(at))
                return rc;
            --fs.used[sectorOf(at)];
        }
        unsigned char entry[6];
        if (!readCard(entryAddress(*it), 6, entry))
            return FAIL(FLASH_IO);
        if (entry[0] == Used) {
            if (const int rc = markDeleted(*it))
                return rc;
            if (counted(entry[5]))
                --fs.used[sectorOf(*it)];
        }
    }
    return 0;
}

int flash_cksum(quint32 header, quint32* checksumOut)
{
    file_handle h;
    if (const int rc = flash_open(header, &h))
        return rc;
    quint32 running = 0;
    int rc = 0;
    while (h.offset < h.size) {
        if ((rc = nextDataBlock(&h)))
            break;
        // Odd lengths are rounded up to take in the pad byte that flush() summed; `running`
        // carries on from block to block.
        const quint32 bytes = std::min(fs.L, h.size - h.offset);
        if ((rc = FLS_cksum(h.block, (bytes + 1) & ~1u, &running)))
            break;
        h.offset += bytes;
        h.left = 0;
    }
    release(&h);
    if (!rc)
        *checksumOut = running;
    return rc;
}

quint32 flash_freespace()
{
    if (!fs.mounted)
        return 0;
    qint64 total = 0;
    for (quint32 s = fs.F; s < fs.N; ++s) {
        if (s == fs.spare)
            continue;
        const qint64 room = qint64(fs.n) - fs.used[s];
        if (s == fs.current || room >= 4)
            total += room;
    }
    if (total <= 0)
        return 0;
    // Takes off what one new file needs for itself: a header with L / 4 - 17 data slots, then an
    // index block for every L / 4 - 1 data blocks. With L 1024 and k 500, 261 lie beyond the
    // header's 239, so q is 1, r is 5 and blocks is 239 + 255 + 4 = 498.
    const qint64 k = total - 1, c = fs.L / 4 - 17, b = fs.L / 4;
    qint64 blocks = k;
    if (k > c) {
        const qint64 q = (k - c) / b, r = (k - c) % b;
        blocks = c + (b - 1) * q + (r >= 2 ? r - 1 : 0);
    }
    return quint32(blocks * fs.L / 1024);
}

const char* flash_errstr(int code)
{
    static const char* const texts[] = {
        "I/O Error",
        "Flash corrupted or not formatted",
        "Out of memory (RAM)",
        "Flash is damaged or cannot be written",
        "Flash card is full",
        "End-Of-File",
        "Invalid argument",
        "Could not initialize flash device",
        "File data invalid or corrupted",
        "Encoding failure",
        "Version mismatch",
        "Command aborted",
    };
    if (code >= 1 && code <= 12)
        return texts[code - 1];
    // One shared buffer: the text for an unknown code lasts until the next such call.
    static char other[16];
    std::snprintf(other, sizeof other, "Error %d", code);
    return other;
}

int flash_errline()
{
    return lastLine;
}

int flash_scan(int, flash_scan_event event)
{
    if (!fs.mounted)
        return FAIL(FLASH_ARGUMENT);
    // Runs on the live state: the walk resets and rebuilds the counts and sector roles that
    // allocation uses.
    return walk(event ? event : +[](int, quint32, quint32, quint32, quint32) {});
}

FlashLayout flash_layout()
{
    return fs.mounted ? FlashLayout{fs.F, fs.N, fs.L, fs.n} : FlashLayout{0, 0, 0, 0};
}

int flash_usedblocks(quint32 sector)
{
    return fs.mounted && sector >= fs.F && sector < fs.N ? fs.used[sector] : 0;
}

#undef FAIL
