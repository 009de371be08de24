// A card writer in memory, for tests and benchmarks: the writer's eight
// commands over a NOR flash card (an erase sets a sector to FF, a write
// stores old AND new), the locked firmware area at the start of the card,
// and faults to order. Replies come at once; a lost reply is a time-out
// that costs no real time, only time on the writer's own clock.
#pragma once

#include "platform/cardwriter/CardWriterTransport.h"

#include <QByteArray>
#include <QList>

#include <deque>

class SimulatedCardWriter final : public CardWriterTransport {
public:
    static constexpr int VendorId = 0x1716;
    static constexpr int ProductId = 0x4457;
    static constexpr quint32 FirmwareAreaSize = 0x40000;

    // The writer's status codes besides 0 (done).
    enum Status : quint8 {
        BadAddress = 0x10,  // outside the card, or an erase not on a sector start
        BadLength = 0x11,   // a count the command does not take
        Locked = 0x12,      // the firmware area is locked
        NoWrite = 0x13,     // a data packet without a write that wants it
        BadCommand = 0x14,  // an unknown command type
        AlreadyLocked = 127,
    };

    // One report across the wire: sent by the host, or a receive with its
    // time-out (`report` empty when it timed out).
    struct LogEntry {
        bool sent = false;
        QByteArray report;  // 65 bytes, byte 0 the report id
        int timeoutMs = 0;
    };

    explicit SimulatedCardWriter(qint32 totalSize = 4 * 1024 * 1024, qint32 sectorSize = 64 * 1024);

    // The card; tests may read and change it directly.
    QByteArray& image() { return card; }
    qint32 sectorSize() const { return sector; }

    // Whether the writer is plugged in (open() finds it).
    void setAttached(bool on) { attached = on; }
    // What the information command reports, when it should lie.
    void reportGeometry(qint32 totalSize, qint32 sectorSize);
    bool locked() const { return isLocked; }

    // Faults, each for the next `count` replies or commands:
    void dropReplies(int count) { drops = count; }
    // Before each reply, the previous reply once more (an old sequence
    // number); a count below 0 repeats the old reply forever.
    void staleReplies(int count) { stale = count; }
    // A data reply where a status is due and a status where data is due.
    void wrongKindReplies(int count) { wrongKind = count; }
    // Data replies that carry fewer bytes than asked.
    void shortReplies(int count) { shortData = count; }
    // The next `count` packets are refused with `status`, not carried out.
    void failWith(quint8 status, int count = 1);
    // After `skip` more write data packets, the next one stores its first
    // byte with the lowest bit inverted and still answers done: a cell that
    // did not take the write.
    void flipBitInDataPacket(int skip) { flipIn = skip; }
    // The power goes after `packets` more packets: later packets do nothing
    // and get no reply. A count below 0 keeps the power on.
    void losePowerAfter(int packets) { powerPackets = packets; }
    bool powered() const { return powerPackets != 0; }

    const QList<LogEntry>& log() const { return entries; }
    void clearLog() { entries.clear(); }
    int packetsReceived() const { return packets; }

    // The writer's checksum of `count` bytes at `address`, chained from
    // `running`.
    quint32 checksum(quint32 address, quint32 count, quint32 running) const;

    int open(int vendorId, int productId) override;
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    int send(const unsigned char* report) override;
    int receive(unsigned char* report, int timeoutMs) override;
    qint64 clockMs() const override { return clock; }

private:
    QByteArray execute(const unsigned char* report);
    QByteArray status(const unsigned char* report, quint8 code) const;
    bool inCard(quint32 address, quint32 count) const;
    bool writable(quint32 address, quint32 count) const;
    void program(quint32 address, const unsigned char* data, quint32 count);

    QByteArray card;
    qint32 sector;
    qint32 shownTotal;
    qint32 shownSector;
    bool attached = true;
    bool opened = false;
    bool isLocked = true;
    // A write in progress: where its next data packet goes, how much is due.
    quint32 writeAt = 0;
    quint32 writeDue = 0;

    int drops = 0;
    int stale = 0;
    int wrongKind = 0;
    int shortData = 0;
    int failures = 0;
    quint8 failStatus = 0;
    int powerPackets = -1;
    int flipIn = -1;

    std::deque<QByteArray> replies;
    QByteArray lastReply;
    QList<LogEntry> entries;
    int packets = 0;
    qint64 clock = 0;
};
