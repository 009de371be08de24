// Ids and codes: an unsigned integer of any size written in a 32-letter
// alphabet without the easily confused 0, 1, I and O.
#pragma once

#include <QString>

#include <tommath.h>

class QUuid;

class Base32 {
public:
    // The conversions' code for an invalid character or an empty text; the
    // arbitrary-precision library's own codes pass through unchanged.
    static constexpr int InvalidText = -15;

    Base32() = default;
    explicit Base32(const QString& text);

    int fromString(const QString& text);
    int fromUInt(unsigned int value);
    int fromUuid(const QUuid& uuid);
    static Base32 createUuid();

    int toUInt(unsigned int* value) const;
    int toUuid(QUuid* uuid) const;

    bool operator==(const Base32& other) const;
    bool operator!=(const Base32& other) const { return !(*this == other); }

    int toMp(mp_int* value) const;
    int fromMp(const mp_int* value);

    // The digit value of one character, either case; -1 when it is not a digit.
    static int convertChar2Val(char c);

    // The shortest text of the value; empty when there is no value.
    QString toString() const { return text; }
    bool isEmpty() const { return text.isEmpty(); }

private:
    QString text;
};
