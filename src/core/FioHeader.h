// The header that opens every file of the program's own kinds: "TYK", a kind
// letter, a version and named text properties ended by a zero byte.
#pragma once

#include "core/Fio.h"

#include <QList>

class Fio::Header {
public:
    Header() = default;
    Header(Fio::FileType type, int version);

    bool save(Fio* fio) const;
    bool load(Fio* fio);

    Fio::Property* findProperty(Fio::PropertyId id);
    QString getProperty(Fio::PropertyId id) const;
    // An empty text removes the property; id 0 ends the list on disk and is ignored.
    void setProperty(Fio::PropertyId id, const QString& text);
    bool delProperty(Fio::PropertyId id);

    Fio::FileType type = Fio::FileTypeProject;
    int version = 1;
    QList<Fio::Property> properties;
};
