// The machine settings record: 128 bytes (version, sequence, tagged fields,
// checksum) as it lies in a slot of the machine's EEPROM, multi-byte values
// little-endian. A table of tags says where each field lies, its type, its
// fixed-point scale and its raw range.
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/firmware/SettingsTags.h"

#include <cstdint>

class SettingsData {
public:
    static constexpr int SIZE = 128;
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr uint8_t FIRST_VERSION = 1;
    static constexpr int SEQUENCE_OFFSET = 1;
    static constexpr int CHECKSUM_OFFSET = 126;

    // Field type codes.
    enum : int {
        TYPE_8 = 1,
        TYPE_16 = 2,
        TYPE_32 = 3,
        TYPE_FLOAT = 4,
        TYPE_BITS = 5, // bits of the 32-bit word at the offset
        TYPE_BASE_MASK = 0x0F,
        TYPE_FIXED = 0x20, // only in getType(): the field has fraction bits
        TYPE_UNSIGNED = 0x40,
        TYPE_PER_AXIS = 0x80, // four values, W X Y Z
    };

    struct Field {
        int32_t offset;
        int32_t type;
        int32_t fractionBits; // raw = value * 2^fractionBits
        int32_t min;          // raw range; for bit fields the first bit
        int32_t max;          // for bit fields the bit count
    };
    static const Field settingsFieldTable[SETTINGS_TAG_COUNT];

    SettingsData() = default;
    SettingsData& operator=(const SettingsData& other) = default;

    // The table's defaults, version 1 and the sequence; all else 0.
    void setDefaults(unsigned char sequence);

    // A bit field takes the value masked to its width; an integer field
    // refuses a value outside its raw range; a float field takes the float
    // form. The axis only picks the value of a per-axis field.
    bool set(tagSettingsEnum tag, int value, Axis axis);
    // A fixed-point field is rounded to its scale. Refuses what is outside
    // the range, storing nothing.
    bool set(tagSettingsEnum tag, float value, Axis axis);
    // The raw value of an integer field (signed fields sign-extended), the
    // value of a bit field, 0 for a float field.
    int getInt(tagSettingsEnum tag, Axis axis) const;
    // A float field, or a fixed-point field scaled; 0 for other fields.
    float getFloat(tagSettingsEnum tag, Axis axis) const;
    static int getType(tagSettingsEnum tag);

    // Encoder counts per inch of the axis; X with its adjustment.
    int encPerIn(Axis axis) const;
    float auxEncPerIn() const;

    uint16_t checkSum() const;
    void updateCheckSum();
    bool validateCheckSum() const;
    bool ok() const;

    uint8_t version() const { return _data[0]; }
    uint8_t sequence() const { return _data[1]; }
    void setSequence(uint8_t sequence) { _data[1] = sequence; }
    unsigned char* bytes() { return _data; }
    const unsigned char* bytes() const { return _data; }

    static bool _setVal(float value, signed char& target, int bits);
    static bool _setVal(float value, short& target, int bits);

private:
    unsigned char* _at(const Field& f, Axis axis);
    const unsigned char* _at(const Field& f, Axis axis) const;
    void _storeRaw(const Field& f, Axis axis, int64_t raw);

    unsigned char _data[SIZE] = {};
};
