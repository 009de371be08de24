/*
 * Converts between Base32 text and integers of any size, with the text as the only stored state.
 * Text, numbers and UUIDs first become an mp_int and then pass through fromMp(), which writes the
 * shortest digits, so equal values end up with equal text. The reading methods go back through
 * toMp(). A failed conversion into the object leaves its text empty and returns a non-zero code.
 */
#include "core/Base32.h"

#include <QUuid>

namespace {

constexpr char alphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

// An mp_int that clears itself, so that every early return frees it.
struct BigInt {
    mp_int v;
    mp_err initError;
    BigInt() : initError(mp_init(&v)) {}
    ~BigInt()
    {
        if (initError == MP_OKAY)
            mp_clear(&v);
    }
    BigInt(const BigInt&) = delete;
    BigInt& operator=(const BigInt&) = delete;
};

} // namespace

Base32::Base32(const QString& text_)
{
    // The code is dropped here, so a caller recognises a bad text by isEmpty().
    fromString(text_);
}

int Base32::convertChar2Val(char c)
{
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    for (int i = 0; i < 32; ++i)
        if (alphabet[i] == c)
            return i;
    return -1;
}

int Base32::toMp(mp_int* value) const
{
    // On failure the value keeps the digits read so far, or 0 for an empty text; toUInt() and
    // toUuid() still hand that out beside the error code.
    mp_zero(value);
    if (text.isEmpty())
        return InvalidText;
    for (const QChar ch : text) {
        // Wide characters are refused before the narrowing, which would otherwise turn U+0132 into
        // '2'.
        const int digit = ch.unicode() > 255 ? -1 : convertChar2Val(char(ch.unicode()));
        if (digit < 0)
            return InvalidText;
        // Each digit shifts the value by five bits: "32" has digits 1 and 0 and gives 1 * 32 + 0 =
        // 32.
        if (const mp_err rc = mp_mul_d(value, 32, value); rc != MP_OKAY)
            return rc;
        if (const mp_err rc = mp_add_d(value, mp_digit(digit), value); rc != MP_OKAY)
            return rc;
    }
    return MP_OKAY;
}

int Base32::fromMp(const mp_int* value)
{
    text.clear();
    if (mp_isneg(value))
        return MP_VAL;
    if (mp_iszero(value)) {
        // The loop below would write nothing for zero, and '2' is the digit 0.
        text = QStringLiteral("2");
        return MP_OKAY;
    }
    BigInt rest;
    if (rest.initError != MP_OKAY)
        return rest.initError;
    if (const mp_err rc = mp_copy(value, &rest.v); rc != MP_OKAY)
        return rc;
    QString digits;
    while (!mp_iszero(&rest.v)) {
        mp_digit d = 0;
        if (const mp_err rc = mp_div_d(&rest.v, 32, &rest.v, &d); rc != MP_OKAY)
            return rc;
        // Remainders come lowest digit first, hence the prepend: 33 leaves 1, then 1, and becomes
        // "33".
        digits.prepend(QLatin1Char(alphabet[d]));
    }
    text = digits;
    return MP_OKAY;
}

int Base32::fromString(const QString& text_)
{
    // The round trip through the number drops leading zero digits: "223" is stored as "3".
    text = text_.toUpper();
    BigInt value;
    int rc = value.initError;
    if (rc == MP_OKAY)
        rc = toMp(&value.v);
    if (rc == MP_OKAY)
        return fromMp(&value.v);
    text.clear();
    return rc;
}

int Base32::fromUInt(unsigned int number)
{
    BigInt value;
    if (value.initError != MP_OKAY) {
        text.clear();
        return value.initError;
    }
    mp_set_u32(&value.v, number);
    return fromMp(&value.v);
}

int Base32::fromUuid(const QUuid& uuid)
{
    // The 16 bytes in the order of the UUID's text form, most significant first.
    const QByteArray bytes = uuid.toRfc4122();
    BigInt value;
    int rc = value.initError;
    if (rc == MP_OKAY)
        rc = mp_from_ubin(&value.v, reinterpret_cast<const unsigned char*>(bytes.constData()),
                          size_t(bytes.size()));
    if (rc != MP_OKAY) {
        text.clear();
        return rc;
    }
    return fromMp(&value.v);
}

Base32 Base32::createUuid()
{
    Base32 id;
    id.fromUuid(QUuid::createUuid());
    return id;
}

int Base32::toUInt(unsigned int* number) const
{
    BigInt value;
    if (value.initError != MP_OKAY)
        return value.initError;
    const int rc = toMp(&value.v);
    *number = mp_get_mag_u32(&value.v); // the low 32 bits, no range check
    return rc;
}

int Base32::toUuid(QUuid* uuid) const
{
    BigInt value;
    if (value.initError != MP_OKAY)
        return value.initError;
    const int parsed = toMp(&value.v);
    // Peel the low 128 bits from the low end: data4 bytes 7 to 0, then data3,
    // data2 and data1, whatever the parse left in the value.
    unsigned char bytes[16];
    for (int i = 15; i >= 0; --i) {
        mp_digit d = 0;
        if (const mp_err rc = mp_div_d(&value.v, 256, &value.v, &d); rc != MP_OKAY)
            return rc;
        bytes[i] = static_cast<unsigned char>(d);
    }
    *uuid = QUuid::fromRfc4122(QByteArrayView(bytes, 16));
    return parsed;
}

bool Base32::operator==(const Base32& other) const
{
    BigInt a, b;
    if (a.initError != MP_OKAY || b.initError != MP_OKAY)
        return false;
    // Empty or invalid texts equal nothing, not even themselves, so operator!= is true for two
    // empty objects.
    if (toMp(&a.v) != MP_OKAY || other.toMp(&b.v) != MP_OKAY)
        return false;
    return mp_cmp(&a.v, &b.v) == MP_EQ;
}
