/*
 * Writes and reads the header as a four-byte mark, a 16-bit version and a run of id and text pairs
 * closed by a zero byte. Loading passes each pair through setProperty(), so a loaded list holds no
 * empty text and no id twice. Both directions stop at the first failed transfer and return false.
 */
#include "core/FioHeader.h"

namespace {

// Kind letters by file type, 1 to 6.
constexpr char kindLetters[] = "BJPSWT";

} // namespace

Fio::Header::Header(Fio::FileType type_, int version_) : type(type_), version(version_) {}

bool Fio::Header::save(Fio* fio) const
{
    // The type is a public field and indexes kindLetters below, so its range is checked first;
    // FileTypeSurface, 4, picks 'S' at index 3.
    if (type < 1 || type > 6) {
        fio->setError(QStringLiteral("internal error: unknown FioHeader type"));
        return false;
    }
    const char mark[4] = {'T', 'Y', 'K', kindLetters[type - 1]};
    if (!fio->writeData(mark, 4) || !fio->writeShort(static_cast<short>(version & 0xFFFF)))
        return false;
    for (const Fio::Property& p : properties)
        if (!fio->writeByte(p.id) || !fio->writeString(p.text))
            return false;
    return fio->writeByte(0);
}

bool Fio::Header::load(Fio* fio)
{
    char mark[4];
    short storedVersion;
    if (!fio->readData(mark, 4) || !fio->readShort(&storedVersion))
        return false;
    version = storedVersion;
    // Types start at 1, so 0 can stand for no match; a wrong mark and an unknown letter end in the
    // same error.
    int found = 0;
    if (mark[0] == 'T' && mark[1] == 'Y' && mark[2] == 'K')
        for (int i = 0; i < 6; ++i)
            if (mark[3] == kindLetters[i])
                found = i + 1;
    if (!found) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return false;
    }
    type = static_cast<Fio::FileType>(found);
    // Cleared only once the mark has passed; a failure further on leaves the properties read so
    // far.
    properties.clear();
    for (;;) {
        unsigned char id;
        if (!fio->readByte(&id))
            return false;
        if (id == 0)
            return true;
        QString text;
        if (!fio->readString(&text))
            return false;
        // A repeated id replaces the earlier text, and an empty text removes it.
        setProperty(id, text);
    }
}

// The pointer reaches into the list, so it must not be kept across an append or a removal.
Fio::Property* Fio::Header::findProperty(Fio::PropertyId id)
{
    for (Fio::Property& p : properties)
        if (p.id == id)
            return &p;
    return nullptr;
}

QString Fio::Header::getProperty(Fio::PropertyId id) const
{
    for (const Fio::Property& p : properties)
        if (p.id == id)
            return p.text;
    return QString();
}

void Fio::Header::setProperty(Fio::PropertyId id, const QString& text)
{
    if (id == 0)
        return;
    if (text.isEmpty()) {
        delProperty(id);
        return;
    }
    if (Fio::Property* p = findProperty(id)) {
        p->text = text;
        return;
    }
    properties.append(Fio::Property{id, text});
}

bool Fio::Header::delProperty(Fio::PropertyId id)
{
    for (qsizetype i = 0; i < properties.size(); ++i)
        if (properties[i].id == id) {
            properties.removeAt(i);
            return true;
        }
    return false;
}
