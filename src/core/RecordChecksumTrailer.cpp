/*
 * Ends the stream's digest and turns it into the trailer text, which write() stores and read()
 * compares with the stored one. Both go through finish(), so the two sides derive the text the
 * same way.
 */
#include "core/RecordChecksumTrailer.h"

#include "core/Checksum.h"
#include "core/Fio.h"

QString RecordChecksumTrailer::fromDigest(const QString& digest)
{
    return Checksum(digest).getField32(0).toString();
}

QString RecordChecksumTrailer::finish(Fio* fio)
{
    return fromDigest(fio->getMd5());
}

bool RecordChecksumTrailer::write(Fio* fio)
{
    // The digest ends before the trailer, so its own bytes are not in it.
    return fio->writeString(finish(fio));
}

bool RecordChecksumTrailer::read(Fio* fio, Compare compare, bool* match)
{
    // Ended before the stored string is read, so that the trailer's bytes stay out of the digest
    // here too.
    const QString computed = finish(fio);
    QString stored;
    if (!fio->readString(&stored)) {
        *match = false;
        return false;
    }
    *match = matches(stored, computed, compare);
    return true;
}

bool RecordChecksumTrailer::matches(const QString& stored, const QString& computed, Compare compare)
{
    if (compare == Compare::Text)
        return stored == computed;
    return Base32(stored) == Base32(computed);
}
