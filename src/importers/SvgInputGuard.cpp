// The gate every SVG file from outside passes before a reader sees it.
#include "importers/SvgInputGuard.h"

#include "importers/SvgNumberScanner.h"

#include <QFile>
#include <QSet>
#include <QStringConverter>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

QString refused(const char* rule)
{
    return QStringLiteral("SVG file refused: ") + QLatin1String(rule);
}

// The text of the file in the encoding the XML reader will use: the byte
// order mark or the first character '<' tells UTF-16 and UTF-32 apart from
// the ASCII-compatible encodings, whose markup bytes can be scanned as they are.
QString decodedText(const QByteArray& bytes)
{
    const std::optional<QStringConverter::Encoding> e = QStringConverter::encodingForData(bytes, u'<');
    QStringDecoder decoder(e.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u':' || c == u'-' || c == u'.' || c.unicode() >= 0x80;
}

// Parameter entities are expanded while the document type is being read,
// before the reader hands it over, so they are looked for in the text itself.
bool declaresParameterEntity(QStringView text)
{
    const QLatin1StringView tag("<!ENTITY");
    for (qsizetype at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, at + 1)) {
        qsizetype i = at + tag.size();
        while (i < text.size() && SvgNumberScanner::isSpace(text[i]))
            ++i;
        if (i < text.size() && text[i] == u'%')
            return true;
    }
    return false;
}

// An entity value that holds a reference other than a character reference
// refers to another entity.
bool refersToEntity(QStringView value)
{
    for (qsizetype i = value.indexOf(u'&'); i >= 0; i = value.indexOf(u'&', i + 1))
        if (i + 1 >= value.size() || value[i + 1] != u'#')
            return true;
    return false;
}

// The references to the declared entities anywhere in the text, counted up
// to one past the limit.
int countReferences(QStringView text, const QSet<QString>& names)
{
    int count = 0;
    for (qsizetype i = text.indexOf(u'&'); i >= 0; i = text.indexOf(u'&', i + 1)) {
        qsizetype j = i + 1;
        while (j < text.size() && isNameChar(text[j]))
            ++j;
        if (j < text.size() && text[j] == u';' && j > i + 1 && names.contains(text.mid(i + 1, j - i - 1).toString()))
            if (++count > SvgInputGuard::MaxEntityReferences)
                break;
    }
    return count;
}

qint64 countNumbers(QStringView text)
{
    SvgNumberScanner scan(text);
    qint64 count = 0;
    while (!scan.atEnd()) {
        const qsizetype len = scan.numberLength();
        if (len > 0) {
            ++count;
            scan.setPosition(scan.position() + len);
        } else {
            scan.advance();
        }
    }
    return count;
}

} // namespace

SvgInputGuard::Result SvgInputGuard::read(const QString& path, QByteArray* bytes, QString* error)
{
    bytes->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OpenFailed;
    // One byte past the limit tells a file that is too large, also one that
    // grows while it is read or reports no size (a pipe).
    if (file.size() > MaxFileBytes) {
        *error = refused("larger than 64 MiB");
        return Refused;
    }
    *bytes = file.read(MaxFileBytes + 1);
    if (bytes->size() > MaxFileBytes) {
        bytes->clear();
        *error = refused("larger than 64 MiB");
        return Refused;
    }
    if (file.error() != QFileDevice::NoError) {
        bytes->clear();
        return OpenFailed;
    }
    const Result r = check(*bytes, error);
    if (r != Accepted)
        bytes->clear();
    return r;
}

SvgInputGuard::Result SvgInputGuard::check(const QByteArray& bytes, QString* error)
{
    if (bytes.size() > MaxFileBytes) {
        *error = refused("larger than 64 MiB");
        return Refused;
    }
    // Only a file that declares entities needs its text looked at before the
    // reader runs.
    if (bytes.contains("<!ENTITY") || bytes.contains('\0')) {
        if (declaresParameterEntity(decodedText(bytes))) {
            *error = refused("it declares a parameter entity");
            return Refused;
        }
    }

    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    qint64 elements = 0;
    qint64 numbers = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: {
            // The document type arrives whole before any content, so nothing
            // has been expanded yet.
            QSet<QString> names;
            for (const QXmlStreamEntityDeclaration& e : reader.entityDeclarations()) {
                if (!e.systemId().isEmpty() || !e.publicId().isEmpty() || !e.notationName().isEmpty()) {
                    *error = refused("it declares an external entity");
                    return Refused;
                }
                if (e.value().size() > MaxEntityBytes) {
                    *error = refused("an entity is larger than 1 KiB");
                    return Refused;
                }
                if (refersToEntity(e.value())) {
                    *error = refused("an entity refers to another entity");
                    return Refused;
                }
                names.insert(e.name().toString());
            }
            if (declaresParameterEntity(reader.text())) {
                *error = refused("it declares a parameter entity");
                return Refused;
            }
            if (!names.isEmpty() && countReferences(decodedText(bytes), names) > MaxEntityReferences) {
                *error = refused("more than 10,000 entity references");
                return Refused;
            }
            break;
        }
        case QXmlStreamReader::StartElement: {
            if (++depth > MaxDepth) {
                *error = refused("elements nested deeper than 256");
                return Refused;
            }
            if (++elements > MaxElements) {
                *error = refused("more than 2,000,000 elements");
                return Refused;
            }
            const QStringView name = reader.name();
            const QXmlStreamAttributes attributes = reader.attributes();
            QStringView data;
            if (name == u"path")
                data = attributes.value(QLatin1StringView("d"));
            else if (name == u"polygon" || name == u"polyline")
                data = attributes.value(QLatin1StringView("points"));
            if (!data.isEmpty()) {
                numbers += countNumbers(data);
                if (numbers > MaxNumbers) {
                    *error = refused("more than 4,000,000 numbers in path data and point lists");
                    return Refused;
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    // A reader error is left to the reader that follows (see the header).
    return Accepted;
}
