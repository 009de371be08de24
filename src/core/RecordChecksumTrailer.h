// The digest string that closes the board, carving and pattern-data records:
// the record's digest read as Base32 digits, stored as that value's text.
#pragma once

#include <QString>

class Fio;

class RecordChecksumTrailer {
public:
    // How a reader compares the stored trailer with the computed one: the
    // board compares the texts, the carving and the pattern data the values.
    enum class Compare { Text, Value };

    // The trailer text for a digest text of 32 hexadecimal digits.
    static QString fromDigest(const QString& digest);

    // Ends the innermost running digest of the stream and gives its trailer.
    static QString finish(Fio* fio);

    // Ends the innermost digest and writes its trailer after the record.
    static bool write(Fio* fio);

    // Ends the innermost digest, reads the stored trailer and sets *matches.
    // False only when the read fails; a mismatch is the owner's to report.
    static bool read(Fio* fio, Compare compare, bool* matches);

    // Whether a stored trailer matches a computed one under the given rule.
    static bool matches(const QString& stored, const QString& computed, Compare compare);
};
