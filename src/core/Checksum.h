// The code that turns a record digest's text into the value whose Base32 text
// closes the record.
#pragma once

#include "core/Base32.h"

class Checksum {
public:
    // Reads the text as Base32 digits; a text that is not valid Base32 (it
    // holds a 0 or a 1, say, or is empty) gives the value 0.
    explicit Checksum(const QString& text);

    // Field 0 is the value in its shortest text; there are no other fields.
    Base32 getField32(unsigned int index) const;

private:
    Base32 value;
};
