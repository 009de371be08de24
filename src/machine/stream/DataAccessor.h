// The window through which command stream records read and write their bytes:
// a position inside the current record's data, raw transfers and the typed
// big-endian readers the records and operation decoders use.
#pragma once

#include <cstdint>

class DataAccessor {
public:
    enum ModeEnum { MODE_NEW = 0, MODE_OPEN = 1 };

    virtual ~DataAccessor();

    // The position inside the current record's data; -1 when no record is
    // current.
    virtual int dataOffset() const = 0;
    // Moves inside the current record's data; returns the position reached.
    virtual int setDataOffset(int offset) = 0;
    // Both move nothing and return 0 when no record is current.
    virtual int readData(unsigned char* buffer, int count) = 0;
    virtual int writeData(const unsigned char* buffer, int count) = 0;

    // Typed readers, big-endian. A short transfer gives the value noted.
    float readFloat();     // as readU32
    uint32_t readU32();    // whatever arrived, no check
    int32_t readS32();     // as readU32
    uint32_t readU24();    // 0xFFFFFFFF
    int32_t readS24();     // -1
    uint16_t readU16();    // 0xFFFF
    int16_t readS16();     // -1
    uint8_t readU8();      // 0xFF
    bool writeU16(uint16_t value); // false unless both bytes were written

    // Set by the project record's reader when the machine code is not 2; the
    // piece record then has its 96-byte form.
    bool compactPiece = false;
    ModeEnum mode = MODE_NEW;
};
