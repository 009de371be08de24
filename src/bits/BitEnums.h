// The machine-side names of bit kinds, carving modes and bit intents, with
// their text forms for logs and diagnostics.
#pragma once

#include <cstdint>

enum BitCarveTypeEnum : uint8_t {
    BIT_CARVE_NONE = 255,
    BIT_CARVE_RASTER = 0,
    BIT_CARVE_VECTOR = 1,
    BIT_CARVE_COUNT = 2,
};

enum BitTypeEnum : uint16_t {
    BIT_TYPE_NONE = 0,
    BIT_TYPE_CARVING = 1,
    BIT_TYPE_CUTTING = 2,
    BIT_TYPE_EDGEROUT = 4,
    BIT_TYPE_BALLNOSE = 8,
    BIT_TYPE_VGROOVE = 16,
    BIT_TYPE_JOINTING = 32,
    BIT_TYPE_BEVELING = 64,
    BIT_TYPE_SLOTTING = 128,
    BIT_TYPE_KEYHOLE = 256,
    BIT_TYPE_SANDING = 512,
    BIT_TYPE_DRILLING = 10,
    BIT_TYPE_VECTORING = 95,
    BIT_TYPE_STRAIGHT = 42,
    BIT_TYPE_USER = 32768,
    BIT_TYPE_ANY = 65535,
};

enum BitIntentEnum : uint16_t {
    BIT_INTENT_NONE = 0,
    BIT_INTENT_CARVE = 1,
    BIT_INTENT_CUT = 2,
    BIT_INTENT_EDGEROUT = 60,
    BIT_INTENT_ROUT = 63,
    BIT_INTENT_JOINT = 32,
    BIT_INTENT_SLOT = 128,
    BIT_INTENT_DRILL = 10,
    BIT_INTENT_BEVEL = 8,
    BIT_INTENT_MITER = 2,
    BIT_INTENT_KEY = 256,
    BIT_INTENT_SAND = 512,
    BIT_INTENT_ANY = 65535,
};

// The name of the first table entry with the value, else "Unknown enum value".
const char* GetStringBitCarveTypeEnum(BitCarveTypeEnum value);
const char* GetStringBitTypeEnum(BitTypeEnum value);
const char* GetStringBitIntentEnum(BitIntentEnum value);

// The value of the first entry whose name matches ignoring case, else 0.
BitCarveTypeEnum GetEnumBitCarveTypeEnum(const char* name);
BitTypeEnum GetEnumBitTypeEnum(const char* name);
BitIntentEnum GetEnumBitIntentEnum(const char* name);
