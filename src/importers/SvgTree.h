// An SVG document read once into a tree of elements, so that a reader can walk
// it with the transform of every ancestor in hand and follow a `use` to any
// element of the file, before or after it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

class SvgTree {
public:
    struct Node {
        // The element's name without its prefix, and the prefix ("" for
        // none); empty for character data.
        QString name;
        QString prefix;
        QString qualifiedName;
        QXmlStreamAttributes attributes;
        QList<int> children;
        // Character data (only kept when the tree is read with text).
        QString text;
        bool cdata = false;
        bool isText() const { return name.isEmpty(); }
    };

    enum Result { Read, NotSvg, XmlError };

    // Reads the document from the reader's position. NotSvg when there is no
    // start element or the first one is not "svg"; XmlError with the
    // reader's text in `error`. With `keepText` the character data of
    // elements is kept as nodes of its own.
    Result read(QXmlStreamReader& reader, bool keepText, QString* error);

    // Writes the element and all it holds.
    void write(QXmlStreamWriter& writer, int node) const;

    // The element an href ("#id") names, or -1.
    int target(QStringView href) const;
    // The "href" attribute of the element, or "xlink:href" when that is empty.
    static QStringView href(const QXmlStreamAttributes& attributes);

    std::vector<Node> nodes;
    QHash<QString, int> ids;
    int root = -1;
};
