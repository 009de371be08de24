/*
 * Plays the card writer's side of the wire: send() runs a report through execute() against a card
 * in memory and queues the answer, and receive() hands the answers out in order. Bytes 1 and 2 of
 * a report hold a sequence number that the reply echoes, byte 3 the type, and numbers are
 * big-endian. A write is a command that sets address and count, followed by data packets that use
 * up the count. Reply faults act after the command has run, while refusals and lost power keep it
 * from running.
 */
#include "platform/cardwriter/SimulatedCardWriter.h"

#include <algorithm>
#include <cstring>

namespace {

quint32 be32(const unsigned char* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

quint32 be16(const unsigned char* p)
{
    return quint32(p[0]) << 8 | p[1];
}

void putBe32(char* p, quint32 v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

// Data starts at byte 5 of the 65-byte report, which leaves 60.
constexpr int MaxPayload = 60;
constexpr quint32 MaxChecksumCount = 32736;

} // namespace

SimulatedCardWriter::SimulatedCardWriter(qint32 totalSize, qint32 sectorSize)
    : card(totalSize, char(0xFF)), sector(sectorSize), shownTotal(totalSize), shownSector(sectorSize)
{
}

void SimulatedCardWriter::reportGeometry(qint32 totalSize, qint32 sectorSize)
{
    // Only the information reply uses these; erases and range checks keep to the real sizes.
    shownTotal = totalSize;
    shownSector = sectorSize;
}

void SimulatedCardWriter::failWith(quint8 code, int count)
{
    failStatus = code;
    failures = count;
}

int SimulatedCardWriter::open(int vendorId, int productId)
{
    if (!attached || vendorId != VendorId || productId != ProductId)
        return -1;
    opened = true;
    // Only unread replies are dropped; the card, its lock and the ordered faults outlast a
    // reopening.
    replies.clear();
    return 0;
}

bool SimulatedCardWriter::inCard(quint32 address, quint32 count) const
{
    // Added in 64 bits, so an address near the top of the 32-bit range cannot wrap round and pass.
    return quint64(address) + count <= quint64(card.size());
}

bool SimulatedCardWriter::writable(quint32 address, quint32 count) const
{
    // Testing the start is enough: a range beginning at or past the area's end cannot reach back
    // into it.
    return !isLocked || address >= FirmwareAreaSize || count == 0;
}

void SimulatedCardWriter::program(quint32 address, const unsigned char* data, quint32 count)
{
    char* to = card.data() + address;
    for (quint32 i = 0; i < count; ++i)
        to[i] = char(quint8(to[i]) & data[i]);
}

quint32 SimulatedCardWriter::checksum(quint32 address, quint32 count, quint32 running) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(card.constData()) + address;
    // Rotates left by one bit, then adds the byte, modulo 2^32. From 0, the bytes 01 and 02 give
    // 1, then 2 + 2 = 4.
    for (quint32 i = 0; i < count; ++i)
        running = ((running << 1) | (running >> 31)) + p[i];
    return running;
}

QByteArray SimulatedCardWriter::status(const unsigned char* report, quint8 code) const
{
    QByteArray reply(ReportSize, '\0');
    reply[1] = char(report[1]);
    reply[2] = char(report[2]);
    reply[3] = char(code);
    return reply;
}

QByteArray SimulatedCardWriter::execute(const unsigned char* r)
{
    const quint8 type = r[3];
    if (failures > 0) {
        --failures;
        // A refused packet also cancels a write in progress, so later data packets get NoWrite.
        writeDue = 0;
        return status(r, failStatus);
    }
    if (type & 0x80) {
        const quint32 length = r[4];
        if (type != 0x83 || writeDue == 0)
            return status(r, NoWrite);
        if (length == 0 || length > MaxPayload || length > writeDue) {
            writeDue = 0;
            return status(r, BadLength);
        }
        program(writeAt, r + 5, length);
        // The count goes down with each stored packet: a skip of 2 passes two, hits the third and
        // ends at -1, which is off.
        if (flipIn >= 0 && flipIn-- == 0) {
            // The cell keeps the wrong value whatever was sent.
            card[writeAt] = char(quint8(card[writeAt]) ^ 0x01);
        }
        writeAt += length;
        writeDue -= length;
        return status(r, 0);
    }
    // Any new command abandons an unfinished write.
    writeDue = 0;
    const quint32 address = be32(r + 5);
    const quint32 count = be16(r + 9);
    switch (type) {
    case 1: {
        QByteArray reply = status(r, 0);
        putBe32(reply.data() + 5, quint32(shownTotal));
        putBe32(reply.data() + 9, quint32(shownSector));
        return reply;
    }
    case 2:
        if (address % quint32(sector) != 0 || !inCard(address, sector))
            return status(r, BadAddress);
        if (!writable(address, sector))
            return status(r, Locked);
        std::fill(card.begin() + address, card.begin() + address + sector, char(0xFF));
        return status(r, 0);
    case 3:
        if (!inCard(address, count))
            return status(r, BadAddress);
        if (!writable(address, count))
            return status(r, Locked);
        writeAt = address;
        writeDue = count;
        return status(r, 0);
    case 4: {
        if (count == 0 || count > MaxPayload)
            return status(r, BadLength);
        if (!inCard(address, count))
            return status(r, BadAddress);
        QByteArray reply = status(r, 0x84);
        reply[4] = char(count);
        std::memcpy(reply.data() + 5, card.constData() + address, count);
        return reply;
    }
    case 7: {
        const quint32 destination = be32(r + 11);
        if (!inCard(address, count) || !inCard(destination, count))
            return status(r, BadAddress);
        if (!writable(destination, count))
            return status(r, Locked);
        // Copied out first, so overlapping ranges still read the source as it was.
        const QByteArray bytes = card.mid(address, count);
        program(destination, reinterpret_cast<const unsigned char*>(bytes.constData()), count);
        return status(r, 0);
    }
    case 8: {
        if (count > MaxChecksumCount)
            return status(r, BadLength);
        if (!inCard(address, count))
            return status(r, BadAddress);
        QByteArray reply = status(r, 0);
        putBe32(reply.data() + 17, checksum(address, count, be32(r + 15)));
        return reply;
    }
    case 9:
        if (isLocked)
            return status(r, AlreadyLocked);
        isLocked = true;
        return status(r, 0);
    case 11:
        isLocked = false;
        return status(r, 0);
    default:
        return status(r, BadCommand);
    }
}

int SimulatedCardWriter::send(const unsigned char* report)
{
    entries.append({true, QByteArray(reinterpret_cast<const char*>(report), ReportSize), 0});
    if (!opened)
        return -1;
    ++packets;
    // The packet is logged and counted, but without power the host only sees receive() time out.
    if (powerPackets == 0)
        return 0;
    if (powerPackets > 0)
        --powerPackets;
    QByteArray reply = execute(report);
    if (wrongKind > 0) {
        --wrongKind;
        // Byte 4 is the data length, and 0 marks a status. A status is turned into data of 4
        // bytes, and data into a status of 0.
        if (reply[4] == 0) {
            reply[3] = char(report[3] | 0x80);
            reply[4] = 4;
        } else {
            reply[3] = 0;
            reply[4] = 0;
        }
    }
    // Only lengths above 1 are cut, since a length of 0 would look like a status.
    if (shortData > 0 && quint8(reply[4]) > 1) {
        --shortData;
        reply[4] = char(quint8(reply[4]) - 1);
    }
    // The command has already been carried out; only its answer is lost.
    if (drops > 0) {
        --drops;
        return 0;
    }
    if (stale > 0) {
        --stale;
        QByteArray old = lastReply;
        // Before anything was received there is no old reply, so this one is copied with the
        // previous sequence number; 0 wraps to FFFF.
        if (old.isEmpty()) {
            old = reply;
            const quint16 seq = quint16(be16(report + 1) - 1);
            old[1] = char(seq >> 8);
            old[2] = char(seq);
        }
        replies.push_back(old);
    }
    replies.push_back(reply);
    return 0;
}

int SimulatedCardWriter::receive(unsigned char* report, int timeoutMs)
{
    if (!opened)
        return -1;
    // The repeating starts once one real reply has been received, and then ignores the queue.
    const bool staleForever = stale < 0 && !lastReply.isEmpty();
    if (replies.empty() && !staleForever) {
        entries.append({false, QByteArray(), timeoutMs});
        // The whole wait passes on the simulated clock at once, so deadlines measured with
        // clockMs() still expire.
        clock += std::max(timeoutMs, 0);
        return TimedOut;
    }
    QByteArray reply;
    if (staleForever) {
        reply = lastReply;
    } else {
        reply = replies.front();
        replies.pop_front();
    }
    clock += 1;
    entries.append({false, reply, timeoutMs});
    lastReply = reply;
    std::memcpy(report + 1, reply.constData() + 1, ReportSize - 1);
    return Received;
}
