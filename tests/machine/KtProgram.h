// Writes small older-line programs for the tests: framed commands
// (E3 3E type ~type) with big-endian payloads, built field by field.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <initializer_list>

class KtProgram {
public:
    KtProgram& cmd(uint8_t type)
    {
        return raw({0xE3, 0x3E, type, uint8_t(type ^ 0xFF)});
    }
    KtProgram& raw(std::initializer_list<uint8_t> b)
    {
        for (uint8_t v : b)
            bytes.append(char(v));
        return *this;
    }
    KtProgram& u8(uint32_t v) { return be(v, 1); }
    KtProgram& u16(uint32_t v) { return be(v, 2); }
    KtProgram& u24(uint32_t v) { return be(v, 3); }
    KtProgram& u32(uint32_t v) { return be(v, 4); }
    KtProgram& s16(int32_t v) { return be(uint32_t(v), 2); }
    KtProgram& s24(int32_t v) { return be(uint32_t(v), 3); }
    KtProgram& text(const char* s, int width)
    {
        QByteArray t(s);
        t.resize(width, '\0');
        bytes.append(t);
        return *this;
    }

    // Project information of the given format version, then its quality.
    KtProgram& info(uint16_t version = 8, uint16_t pieces = 1)
    {
        cmd(7).u16(version);
        if (version != 0)
            u16(0);
        u16(pieces);
        if (version >= 5) {
            u32(0).u32(0).u32(0);
            text("", 16);
        }
        return *this;
    }
    KtProgram& quality(uint8_t q) { return cmd(8).u8(q); }
    // Board header: sizes in inches at `upi` units per inch (width before length).
    KtProgram& board(uint16_t upi, double thickness, double width, double length, uint16_t flags = 0,
                     uint16_t faceFlags = 0x2000, double extra1 = 0, double extra2 = 0)
    {
        return cmd(13)
            .u16(upi)
            .u16(units(thickness, upi))
            .u24(units(width, upi))
            .u24(units(length, upi))
            .u16(flags)
            .u16(faceFlags)
            .u16(units(extra1, upi))
            .u16(units(extra2, upi));
    }
    // Load command of a program of version 5 or later.
    KtProgram& load(const char* name = "board", bool flipped = false)
    {
        return cmd(2).text(name, 20).u16(flipped ? 0x8000 : 0);
    }
    KtProgram& end() { return cmd(255); }

    // Writes a 32-bit value over the bytes at `at` (a data offset written before its target was known).
    void patch32(int at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * (3 - i))) & 0xFF);
    }
    int size() const { return int(bytes.size()); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(bytes.constData()); }

    static uint32_t units(double inches, uint16_t upi) { return uint32_t(inches * upi + 0.5); }

    QByteArray bytes;

private:
    KtProgram& be(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
};
