// The gate every SVG file from outside passes before a reader sees it.
#include "importers/SvgInputGuard.h"

#include "importers/SvgNumberScanner.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringConverter>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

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

QByteArray SvgInputGuard::readAtMost(QFile& file, qint64 limit)
{
    // The size the file reports, then on in steps to one past the limit.
    QByteArray bytes = file.read(std::min(file.size(), limit) + 1);
    while (bytes.size() <= limit) {
        const QByteArray more = file.read(std::min<qint64>(limit + 1 - bytes.size(), qint64(1) << 20));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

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
    *bytes = readAtMost(file, MaxFileBytes);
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

namespace {

// The name without its prefix, whether or not the reader split it off.
QStringView localName(QStringView qualified)
{
    return qualified.mid(qualified.lastIndexOf(u':') + 1);
}

// True when every "url(" in the text refers to an element of the file.
bool urlsAreLocal(QStringView text)
{
    for (qsizetype i = text.indexOf(QLatin1StringView("url(")); i >= 0;
         i = text.indexOf(QLatin1StringView("url("), i + 1)) {
        qsizetype j = i + 4;
        while (j < text.size() && (SvgNumberScanner::isSpace(text[j]) || text[j] == u'"' || text[j] == u'\''))
            ++j;
        if (j >= text.size() || text[j] != u'#')
            return false;
    }
    return true;
}

// The element tree of the copy, enough to count what its uses expand to.
struct UseGraph {
    struct Node {
        int firstChild = -1;
        int lastChild = -1;
        int next = -1;
        QString target; // a use's "#id", without the '#'
    };
    std::vector<Node> nodes;
    QHash<QString, int> ids;

    int add(int parent)
    {
        nodes.emplace_back();
        const int n = int(nodes.size()) - 1;
        if (parent >= 0) {
            Node& p = nodes[size_t(parent)];
            if (p.lastChild >= 0)
                nodes[size_t(p.lastChild)].next = n;
            else
                p.firstChild = n;
            p.lastChild = n;
        }
        return n;
    }

    // The elements the root stands for once every use is expanded, counted
    // up to one past the limit; -1 for a use that reaches itself.
    qint64 expanded() const
    {
        if (nodes.empty())
            return 0;
        const qint64 cap = SvgInputGuard::MaxElements + 1;
        std::vector<qint64> total(nodes.size(), 0);
        std::vector<char> state(nodes.size(), 0); // 0 new, 1 open, 2 done
        struct Frame {
            int node;
            int child; // the next child to visit; -2 once the use target is next
        };
        std::vector<Frame> stack{{0, nodes[0].firstChild}};
        state[0] = 1;
        total[0] = 1;
        while (!stack.empty()) {
            Frame& f = stack.back();
            int dep = -1;
            if (f.child >= 0) {
                dep = f.child;
                f.child = nodes[size_t(dep)].next;
                if (f.child < 0)
                    f.child = -2;
            } else if (f.child == -1 || f.child == -2) {
                const QString& t = nodes[size_t(f.node)].target;
                f.child = -3;
                if (!t.isEmpty())
                    dep = ids.value(t, -1);
            } else {
                state[size_t(f.node)] = 2;
                const int done = f.node;
                stack.pop_back();
                if (!stack.empty()) {
                    qint64& t = total[size_t(stack.back().node)];
                    t = std::min(cap, t + total[size_t(done)]);
                }
                continue;
            }
            if (dep < 0)
                continue;
            if (state[size_t(dep)] == 1)
                return -1;
            if (state[size_t(dep)] == 2) {
                qint64& t = total[size_t(f.node)];
                t = std::min(cap, t + total[size_t(dep)]);
                continue;
            }
            state[size_t(dep)] = 1;
            total[size_t(dep)] = 1;
            stack.push_back({dep, nodes[size_t(dep)].firstChild});
        }
        return total[0];
    }
};

} // namespace

SvgInputGuard::Result SvgInputGuard::cleanCopy(const QByteArray& bytes, bool dropText, QByteArray* out,
                                               QString* error)
{
    QByteArray copy;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.writeStartDocument();
    UseGraph graph;
    std::vector<int> open;
    std::vector<bool> styleOpen;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = localName(reader.qualifiedName());
            if (name == u"image" || name == u"script" || name == u"foreignObject" ||
                (dropText && name == u"text")) {
                reader.skipCurrentElement();
                break;
            }
            const int node = graph.add(open.empty() ? -1 : open.back());
            open.push_back(node);
            styleOpen.push_back(name == u"style");
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                const QStringView value = a.value();
                const bool href = localName(a.qualifiedName()) == u"href";
                if (href && !value.startsWith(u'#'))
                    continue;
                if (!urlsAreLocal(value))
                    continue;
                if (href && name == u"use")
                    graph.nodes[size_t(node)].target = value.mid(1).toString();
                if (a.qualifiedName() == u"id")
                    graph.ids.insert(value.toString(), node);
                writer.writeAttribute(a.qualifiedName().toString(), value.toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                open.pop_back();
                styleOpen.pop_back();
            }
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (open.empty())
                break;
            // A style sheet that fetches or points outside the file is left out whole.
            if (styleOpen.back() && (!urlsAreLocal(reader.text()) || reader.text().contains(u'@')))
                break;
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default: break;
        }
    }
    if (reader.hasError()) {
        out->clear();
        *error = refused("it is not well-formed XML");
        return Refused;
    }
    const qint64 n = graph.expanded();
    if (n < 0) {
        out->clear();
        *error = refused("an element uses itself");
        return Refused;
    }
    if (n > MaxElements) {
        out->clear();
        *error = refused("more than 2,000,000 elements once uses are expanded");
        return Refused;
    }
    writer.writeEndDocument();
    buffer.close();
    *out = std::move(copy);
    return Accepted;
}
