// An SVG document as a tree of elements.
#include "importers/SvgTree.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Turns an XML stream into one flat vector of nodes. Elements refer to their children by index,
// not by pointer, because the vector moves its nodes as it grows. While reading, a stack of open
// element indices tells which parent a new node belongs to. write and target then work with these
// indices, which hold until the next read clears the tree.
SvgTree::Result SvgTree::read(QXmlStreamReader& reader, bool keepText, QString* error)
{
    nodes.clear();
    ids.clear();
    root = -1;
    std::vector<int> open;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const int index = int(nodes.size());
            Node n;
            n.name = reader.name().toString();
            n.prefix = reader.prefix().toString();
            n.qualifiedName = reader.qualifiedName().toString();
            n.attributes = reader.attributes();
            if (open.empty()) {
                if (root >= 0)
                    break;
                root = index;
                // The root alone decides: whatever follows a root that is
                // not an SVG is not read.
                if (n.name != u"svg")
                    return NotSvg;
            } else {
                // The parent gets the index before the node is stored. It is the vector's size at
                // this moment, so with 5 nodes present the new one lands in nodes[5].
                nodes[size_t(open.back())].children.append(index);
            }
            const QStringView id = n.attributes.value(QLatin1StringView("id"));
            // When two elements share an id, the first in document order keeps it.
            if (!id.isEmpty() && !ids.contains(id.toString()))
                ids.insert(id.toString(), index);
            nodes.push_back(std::move(n));
            open.push_back(index);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!open.empty())
                open.pop_back();
            // The root has closed, so reading stops and errors in what trails it go unreported.
            if (open.empty())
                break;
        } else if (token == QXmlStreamReader::Characters && keepText && !open.empty()) {
            Node n;
            n.text = reader.text().toString();
            n.cdata = reader.isCDATA();
            nodes[size_t(open.back())].children.append(int(nodes.size()));
            nodes.push_back(std::move(n));
        }
    }
    // An error before any start element leaves root at -1 and comes out as NotSvg, with error
    // untouched.
    if (reader.hasError() && root >= 0) {
        *error = reader.errorString();
        return XmlError;
    }
    return root < 0 ? NotSvg : Read;
}

void SvgTree::write(QXmlStreamWriter& writer, int node) const
{
    const Node& n = nodes[size_t(node)];
    if (n.isText()) {
        if (n.cdata)
            writer.writeCDATA(n.text);
        else
            writer.writeCharacters(n.text);
        return;
    }
    writer.writeStartElement(n.qualifiedName);
    writer.writeAttributes(n.attributes);
    for (int c : n.children)
        write(writer, c);
    writer.writeEndElement();
}

int SvgTree::target(QStringView href) const
{
    // Both "#a" and "a" look up "a"; a bare "#" or an empty href gives -1.
    const QStringView id = href.startsWith(u'#') ? href.mid(1) : href;
    return id.isEmpty() ? -1 : ids.value(id.toString(), -1);
}

QStringView SvgTree::href(const QXmlStreamAttributes& attributes)
{
    const QStringView plain = attributes.value(QLatin1StringView("href"));
    return plain.isEmpty() ? attributes.value(QLatin1StringView("xlink:href")) : plain;
}
