// The older machine line's file system on the raw flash of its memory card,
// read and written through the card writer's packet layer. The machine's
// firmware reads and writes the same layout byte for byte: sectors with a
// header of block entries, files as a header block with an index of data
// blocks (chained through index blocks), and a spare sector for reclaiming.
// Plain functions over process-wide state, one card at a time, GUI thread
// only. Results: 0, a code 1 to 12 (see flash_errstr) or a packet-layer
// result passed through.
#pragma once

#include <QtGlobal>

enum FlashResult {
    FLASH_IO = 1,
    FLASH_CORRUPT = 2,
    FLASH_MEMORY = 3,
    FLASH_DAMAGED = 4,
    FLASH_FULL = 5,
    FLASH_EOF = 6,
    FLASH_ARGUMENT = 7,
    FLASH_INIT = 8,
    FLASH_DATA = 9,
    FLASH_ENCODING = 10,
    FLASH_VERSION = 11,
    FLASH_ABORTED = 12,
};

struct file_info {
    char name[32];  // zero-padded, not terminated when it fills all 32
    quint32 time;
    quint32 size;
    quint32 cksum;
    quint8 kind;
};

struct file_handle {
    quint16 mode;      // 0 reading, 1 writing
    quint32 header;    // address of the header block
    quint32 block;     // current data block, 0 before the first
    quint32 offset;    // reading: bytes delivered; writing: bytes buffered
    quint32 left;      // bytes left in the current data block
    quint32 index;     // address of the next index slot
    quint32 size;      // reading: from the header; writing: bytes flushed
    quint32 cksum;     // running checksum, high half and low half
    unsigned char buffer[1024];
};

// Progress: bytes handled so far; false stops the transfer (code 12).
using flash_progress = bool (*)(quint32 done);
// Diagnostic walk: an event number and its details.
using flash_scan_event = void (*)(int event, quint32 sector, quint32 a, quint32 b, quint32 c);

int flash_mount();
int flash_unmount();
int flash_setmountflags(int flags);
int flash_format(int quick);
int flash_dir(quint32* position, int backward);
int flash_stat(quint32 header, file_info* info);
int flash_open(quint32 header, file_handle* handle);
int flash_read(file_handle* handle, void* buffer, quint32* count, flash_progress progress);
int flash_seek(file_handle* handle, quint32 offset);
quint32 flash_tell(const file_handle* handle);
int flash_create(const file_info* info, file_handle* handle);
int flash_write(file_handle* handle, const void* data, quint32 length, flash_progress progress);
int flash_close(file_handle* handle);
int flash_delete(quint32 header);
int flash_cksum(quint32 header, quint32* checksum);
// The word checksum of card files and firmware images, chained from
// `running`: over 16-bit big-endian words, the low half is their XOR and the
// high half is rotated left by one bit before each XOR. An odd last byte is
// left out; the caller pads it.
quint32 flash_wordsum(quint32 running, const unsigned char* data, quint32 count);
// Room for file data in kilobytes.
quint32 flash_freespace();
const char* flash_errstr(int code);
int flash_errline();
int flash_scan(int ignored, flash_scan_event event);

// The mounted layout, for diagnostics and tests: first file-system sector,
// sector count, block size, blocks per sector; zeros when not mounted.
struct FlashLayout {
    quint32 first, sectors, blockSize, blocks;
};
FlashLayout flash_layout();
// Used blocks of a sector as counted (0 outside the file system).
int flash_usedblocks(quint32 sector);
