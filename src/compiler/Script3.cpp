#include "compiler/Script3.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

// ---- Chunk ----

void Script3::Chunk::grow(int extra)
{
    if (_length + extra > _buffer.size())
        _buffer.resize(_length + extra + 500);
}

void Script3::Chunk::append8(unsigned v)
{
    if (_length < 0)
        return;
    grow(1);
    _buffer[_length++] = char(v & 0xFF);
}

void Script3::Chunk::appendBytes(std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        append8(b);
}

void Script3::Chunk::appendRaw(const QByteArray& bytes)
{
    if (_length < 0)
        return;
    grow(int(bytes.size()));
    memcpy(_buffer.data() + _length, bytes.constData(), size_t(bytes.size()));
    _length += int(bytes.size());
}

void Script3::Chunk::append16u(long long v)
{
    if (v < 0 || v > 0xFFFF)
        _overflow = true;
    append8(unsigned(v >> 8));
    append8(unsigned(v));
}

void Script3::Chunk::append16(long long v)
{
    if (v < -32768 || v > 32767)
        _overflow = true;
    append8(unsigned(v >> 8));
    append8(unsigned(v));
}

void Script3::Chunk::append24u(long long v)
{
    if (v < 0 || v > 0xFFFFFF)
        _overflow = true;
    append8(unsigned(v >> 16));
    append8(unsigned(v >> 8));
    append8(unsigned(v));
}

void Script3::Chunk::append24(long long v)
{
    if (v < -8388608 || v > 8388607)
        _overflow = true;
    append8(unsigned(v >> 16));
    append8(unsigned(v >> 8));
    append8(unsigned(v));
}

void Script3::Chunk::append32(uint32_t v)
{
    append8(v >> 24);
    append8(v >> 16);
    append8(v >> 8);
    append8(v);
}

void Script3::Chunk::put16(int at, unsigned v)
{
    if (at < 0 || at + 2 > _length)
        return;
    _buffer[at] = char((v >> 8) & 0xFF);
    _buffer[at + 1] = char(v & 0xFF);
}

void Script3::Chunk::put32(int at, uint32_t v)
{
    if (at < 0 || at + 4 > _length)
        return;
    for (int i = 0; i < 4; ++i)
        _buffer[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

void Script3::Chunk::clear()
{
    _buffer.clear();
    _length = 0;
    _overflow = false;
}

// ---- The stream ----

Script3::Script3(unsigned, unsigned id2)
{
    writeCommand(CmdProjectInfo);
    main.append16u(ScriptVersion);
    main.append16u(0);
    main.append16u(0); // boards, rewritten at the end
    main.append32(0);
    main.append32(0xDEADBEEF);
    main.append32(id2);
    for (int i = 0; i < 16; ++i)
        main.append8(0);
    writeCommand(CmdSetQuality);
    main.append8(2);
}

void Script3::writeCommand(uint8_t type)
{
    main.appendBytes({0xE3, 0x3E, type, uint8_t(type ^ 0xFF)});
}

void Script3::recordError(const QString& text)
{
    if (_errorText.isEmpty()) {
        _errorText = text;
        qDebug("Script3: %s", qPrintable(text));
    }
}

int Script3::addData(ScriptData* block)
{
    if (block->chunk.overflow())
        recordError(QStringLiteral("Data overflow"));
    block->offset = _dataTotal;
    _dataList.push_back(block);
    _dataTotal += uint32_t(std::max(block->chunk.length(), 0));
    return int(block->offset);
}

void Script3::insertMetaData()
{
    writeCommand(CmdMetaData);
    for (int k = 0; k < 4; ++k) {
        main.appendBytes({0x01, 0x00, 0x00, 0x01, 0x00});
        main.appendBytes({0x02, 0x00, 0x00, 0x04});
        main.append32(0);
    }
    main.appendBytes({0x03, 0x00, 0x00, 0x06, 0, 0, 0, 0, 0, 0});
    main.appendBytes({0x06, 0x00, 0x00, 0x01, 0x00});
    main.append8(0xE3);
    main.append24u(MetaDataLength);
}

void Script3::endScript()
{
    if (!_open)
        return;
    endPiece();
    endBoard();
    main.appendBytes({0xE3, 0x3E, 0xFF, 0x00});
    insertMetaData();
    main.put16(6, 0);
    main.put16(8, unsigned(_boardCount));
    // The data area follows the main stream directly.
    const uint32_t mainLength = uint32_t(main.length());
    for (Piece* p : _pieces)
        for (Cut* c : p->cuts)
            if (c->dataPosition > 0 && c->data)
                main.put32(c->dataPosition, c->data->offset + mainLength);
    _open = false;
}

QByteArray Script3::data()
{
    if (_finished)
        return _program;
    _finished = true;
    endScript();
    const int mainLength = main.length();
    uint32_t metaOffset = uint32_t(mainLength);
    uint32_t metaLength = 0;
    if (mainLength >= 4 && main.at(mainLength - 4) == 0xE3) {
        metaLength = (uint32_t(main.at(mainLength - 3)) << 16) | (uint32_t(main.at(mainLength - 2)) << 8) |
                     main.at(mainLength - 1);
        metaOffset = uint32_t(mainLength) - metaLength;
    }
    for (ScriptData* block : _dataList)
        main.appendRaw(block->chunk.data());
    main.appendBytes({0xE3, 0x3E, 0x0F, 0xF0});
    main.append32(metaOffset);
    main.append24u(metaLength);
    if (main.overflow() || !_errorText.isEmpty()) {
        if (_errorText.isEmpty())
            _errorText = QStringLiteral("Code overflow");
        main.clear();
        return {};
    }
    _program = main.data();
    return _program;
}

// ---- Raster data ----

void Script3::encodeLine(Chunk& out, const std::vector<int>& levels)
{
    int h = 0;
    int run = 0;
    auto flush = [&] {
        if (run == 1)
            out.append8(0x00);
        else if (run > 1)
            out.append8(unsigned((run + 126) | 0x80));
        run = 0;
    };
    uint16_t xorCheck = 0x500A;
    uint16_t rotCheck = 0x3C3C;
    for (int l : levels) {
        xorCheck ^= uint16_t(l);
        rotCheck = uint16_t(((rotCheck << 1) | (rotCheck >> 15)) ^ uint16_t(l));
        if (l == h) {
            if (++run == 65) {
                out.append8(0xBF);
                run = 0;
            }
            continue;
        }
        flush();
        const int d = l - h;
        if (d >= -64 && d <= 63) {
            out.append8(unsigned(d) & 0x7F);
        } else {
            out.append8(0xC0 | ((unsigned(l) >> 8) & 0x0F));
            out.append8(unsigned(l) & 0xFF);
        }
        h = l;
    }
    flush();
    out.append16u(xorCheck);
    out.append16u(rotCheck);
}

QByteArray Script3::encodeRaster(const std::vector<std::vector<int>>& lines, int levels, bool* overflow)
{
    Chunk c;
    c.append16u(lines.empty() ? 0 : (long long)lines.front().size());
    c.append16u((long long)lines.size());
    c.append16u(levels);
    for (const auto& line : lines)
        encodeLine(c, line);
    if (overflow)
        *overflow = c.overflow();
    return c.data();
}

// ---- Patches of a finished program ----

namespace {

uint32_t readBE(const QByteArray& b, qsizetype at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

void writeBE(QByteArray& b, qsizetype at, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + i] = char((v >> (8 * (n - 1 - i))) & 0xFF);
}

} // namespace

int Script3::getMetaDataOffset(const QByteArray& program)
{
    const qsizetype n = program.size();
    if (n < TrailerLength)
        return -1;
    if (uint8_t(program[n - 11]) != 0xE3 || uint8_t(program[n - 10]) != 0x3E || uint8_t(program[n - 9]) != 0x0F)
        return -1;
    const uint32_t offset = readBE(program, n - 7, 4);
    // The block must lie wholly before the trailer.
    if (offset > uint32_t(n - TrailerLength) || n - TrailerLength - qsizetype(offset) < 4)
        return -1;
    return int(offset);
}

bool Script3::setMetaData(QByteArray& program, const int* times, int timeCount, int value)
{
    const int offset = getMetaDataOffset(program);
    if (offset < 0 || !times || timeCount < 4)
        return false;
    const qsizetype end = program.size() - TrailerLength;
    if (uint8_t(program[offset]) != 0xE3 || uint8_t(program[offset + 1]) != 0x3E ||
        uint8_t(program[offset + 2]) != 0x0E)
        return false;
    // Work on a copy: a damaged block fails with the program unchanged.
    QByteArray patched = program;
    qsizetype at = offset + 4;
    int k = -1;
    while (true) {
        if (at >= end)
            return false;
        const uint8_t tag = uint8_t(patched[at]);
        if (tag == 0xE3)
            break;
        if (tag < 1 || tag > 6 || at + 4 > end)
            return false;
        const uint32_t length = readBE(patched, at + 1, 3);
        const qsizetype value0 = at + 4;
        if (qsizetype(length) > end - value0)
            return false;
        static constexpr int expected[7] = {0, 1, 4, 6, -1, -1, 1};
        if (expected[tag] >= 0 && length != uint32_t(expected[tag]))
            return false;
        switch (tag) {
        case 1:
            if (++k >= 4)
                return false;
            patched[value0] = char(k);
            break;
        case 2:
            if (k < 0)
                return false;
            writeBE(patched, value0, uint32_t(times[k]), 4);
            break;
        case 3: {
            static const char version[6] = {'6', '.', '0', '0', '0', 0};
            for (int i = 0; i < 6; ++i)
                patched[value0 + i] = version[i];
            break;
        }
        case 6: patched[value0] = char(value); break;
        default: break;
        }
        at = value0 + qsizetype(length);
    }
    program = patched;
    return true;
}

bool Script3::resetQuality(QByteArray& program, int value)
{
    if (program.size() <= QualityOffset || uint8_t(program[38]) != 0xE3 || uint8_t(program[39]) != 0x3E ||
        uint8_t(program[40]) != 0x08)
        return false;
    program[QualityOffset] = char(value);
    return true;
}
