// Name tables of the machine-side bit enumerations.
#include "bits/BitEnums.h"

#include <strings.h>

namespace {

// Pairs an enumerator's text with its value. The lookups deduce E from both the table and the
// value, so passing a value of another enum does not compile.
template <typename E> struct NameEntry {
    const char* name;
    E value;
};

const NameEntry<BitCarveTypeEnum> gs_BitCarveTypeEnum[] = {
    {"BIT_CARVE_NONE", BIT_CARVE_NONE},
    {"BIT_CARVE_RASTER", BIT_CARVE_RASTER},
    {"BIT_CARVE_VECTOR", BIT_CARVE_VECTOR},
    {"BIT_CARVE_COUNT", BIT_CARVE_COUNT},
};

// Lookups compare whole values, not bits: DRILLING is 10, which is also CUTTING | BALLNOSE (2 +
// 8), and a combination without an entry, such as 3, has no name here.
const NameEntry<BitTypeEnum> gs_BitTypeEnum[] = {
    {"BIT_TYPE_NONE", BIT_TYPE_NONE},           {"BIT_TYPE_CARVING", BIT_TYPE_CARVING},
    {"BIT_TYPE_CUTTING", BIT_TYPE_CUTTING},     {"BIT_TYPE_EDGEROUT", BIT_TYPE_EDGEROUT},
    {"BIT_TYPE_BALLNOSE", BIT_TYPE_BALLNOSE},   {"BIT_TYPE_VGROOVE", BIT_TYPE_VGROOVE},
    {"BIT_TYPE_JOINTING", BIT_TYPE_JOINTING},   {"BIT_TYPE_BEVELING", BIT_TYPE_BEVELING},
    {"BIT_TYPE_SLOTTING", BIT_TYPE_SLOTTING},   {"BIT_TYPE_KEYHOLE", BIT_TYPE_KEYHOLE},
    {"BIT_TYPE_SANDING", BIT_TYPE_SANDING},     {"BIT_TYPE_DRILLING", BIT_TYPE_DRILLING},
    {"BIT_TYPE_VECTORING", BIT_TYPE_VECTORING}, {"BIT_TYPE_STRAIGHT", BIT_TYPE_STRAIGHT},
    {"BIT_TYPE_USER", BIT_TYPE_USER},           {"BIT_TYPE_ANY", BIT_TYPE_ANY},
};

// CUT and MITER share the value 2, so the order matters: 2 prints as BIT_INTENT_CUT, while the
// text BIT_INTENT_MITER still reads back as 2.
const NameEntry<BitIntentEnum> gs_BitIntentEnum[] = {
    {"BIT_INTENT_NONE", BIT_INTENT_NONE},   {"BIT_INTENT_CARVE", BIT_INTENT_CARVE},
    {"BIT_INTENT_CUT", BIT_INTENT_CUT},     {"BIT_INTENT_EDGEROUT", BIT_INTENT_EDGEROUT},
    {"BIT_INTENT_ROUT", BIT_INTENT_ROUT},   {"BIT_INTENT_JOINT", BIT_INTENT_JOINT},
    {"BIT_INTENT_SLOT", BIT_INTENT_SLOT},   {"BIT_INTENT_DRILL", BIT_INTENT_DRILL},
    {"BIT_INTENT_BEVEL", BIT_INTENT_BEVEL}, {"BIT_INTENT_MITER", BIT_INTENT_MITER},
    {"BIT_INTENT_KEY", BIT_INTENT_KEY},     {"BIT_INTENT_SAND", BIT_INTENT_SAND},
    {"BIT_INTENT_ANY", BIT_INTENT_ANY},
};

// N comes from the array itself, so a table can grow without a separate count. The result points
// to a string literal and must not be freed.
template <typename E, size_t N> const char* nameOf(const NameEntry<E> (&table)[N], E value)
{
    for (const auto& e : table)
        if (e.value == value)
            return e.name;
    return "Unknown enum value";
}

template <typename E, size_t N> E valueOf(const NameEntry<E> (&table)[N], const char* name)
{
    // strcasecmp needs a real string, so a null name leaves here with the same result as an
    // unknown one.
    if (!name)
        return E(0);
    for (const auto& e : table)
        if (strcasecmp(e.name, name) == 0)
            return e.value;
    return E(0);
}

} // namespace

const char* GetStringBitCarveTypeEnum(BitCarveTypeEnum value)
{
    return nameOf(gs_BitCarveTypeEnum, value);
}

const char* GetStringBitTypeEnum(BitTypeEnum value)
{
    return nameOf(gs_BitTypeEnum, value);
}

const char* GetStringBitIntentEnum(BitIntentEnum value)
{
    return nameOf(gs_BitIntentEnum, value);
}

// Zero is BIT_CARVE_RASTER in this enum, since NONE is 255, so a null or unknown name comes back
// as raster.
BitCarveTypeEnum GetEnumBitCarveTypeEnum(const char* name)
{
    return valueOf(gs_BitCarveTypeEnum, name);
}

BitTypeEnum GetEnumBitTypeEnum(const char* name)
{
    return valueOf(gs_BitTypeEnum, name);
}

BitIntentEnum GetEnumBitIntentEnum(const char* name)
{
    return valueOf(gs_BitIntentEnum, name);
}
