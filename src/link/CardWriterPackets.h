// The packet layer of the older machine line's USB card writer (vendor
// 0x1716, product 0x4457): raw access to the flash of the machine's card in
// 64-byte reports with sequence numbers, eight commands on card addresses,
// and a read cache of the card above the firmware area. Plain functions over
// process-wide state, one writer at a time, GUI thread only. Results: 0 done,
// a status of the writer, a transport error (negative), -1 without a device,
// or 5 for a reply that breaks the rules.
#pragma once

#include <QtGlobal>

// The card's geometry as the writer reports it (0 until FLS_init).
extern qint32 FLS_sectorsize;
extern qint32 FLS_totalsize;

// The first 0x40000 bytes are the machine's firmware area, never cached.
constexpr quint32 FLS_FIRMWARE_AREA = 0x40000;
// The card file system mounts at most this many sectors; the read cache is
// made only for a card it can mount.
constexpr quint32 FLS_MAX_SECTORS = 256;
// FLS_init flag: no read cache.
constexpr int FLS_NOCACHE = 2;
// The result of a reply that breaks the rules.
constexpr int FLS_BADREPLY = 5;

int FLS_initlow(int ignored, int vendorId, int productId);
void FLS_closelow();
// Reports of CardWriterTransport::ReportSize (65) bytes; byte 0 is the id.
int FLS_iowrite(unsigned char* report, int length);
// 0 also when the time-out passed, the report then untouched.
int FLS_ioread(unsigned char* report, int length, int timeoutMs);
// One exchange; the same buffer may be request and reply.
int FLS_ioquery(unsigned char* request, unsigned char* reply, bool expectData);

int FLS_init(int flags);
void FLS_close();

// `count` (1 to 4096) bytes of the card at `address`; `count` becomes what
// is there. Null on a bad count or a failed read. The bytes stay valid until
// the next call of the packet layer.
const unsigned char* FLS_ref(quint32 address, int* count);
int FLS_erase(quint32 address);
// `count` becomes the number of bytes sent.
int FLS_write(quint32 address, const unsigned char* data, int* count);
int FLS_copy(quint32 source, quint32 destination, int count);
int FLS_cksum(quint32 address, quint32 length, quint32* checksum);
int FLS_setLock(quint32 value);
int FLS_unlock();
