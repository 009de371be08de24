// An ordered list of DXF entity pointers, as the reader fills it and the workspace takes its
// shapes from it; it does not own its entities (deleteEntities destroys them).
#pragma once

#include "curves/DoubleRect.h"

#include <QList>
#include <QString>

class DXFEntity;
class Fio;

class DXFEntityList {
public:
    static constexpr unsigned short kMagic = 0x4554; // "ET"
    static constexpr unsigned short kVersion = 1;

    DXFEntityList() = default;
    virtual ~DXFEntityList() = default;

    void append(DXFEntity* e) { _list.append(e); }
    qsizetype count() const { return _list.size(); }
    bool isEmpty() const { return _list.isEmpty(); }
    DXFEntity* at(qsizetype i) const { return _list.at(i); }
    void clear() { _list.clear(); }
    QList<DXFEntity*>::const_iterator begin() const { return _list.cbegin(); }
    QList<DXFEntity*>::const_iterator end() const { return _list.cend(); }

    // Names each entity by its current name and a counter per kind: "Line1", "Line2", ...
    void numberEntities();
    // Destroys every entity (each once, however often it is listed) and empties the list.
    void deleteEntities();
    // Mirrors the drawing top to bottom and moves its box's minimum corner to (0, 0).
    void flipAndTranslate();
    DoubleRect getBoundingBox() const;
    void removeInvalidEntities();
    bool save(Fio* fio) const;
    // A new list, or the one read before under the same tag; null on failure.
    static DXFEntityList* load(Fio* fio);
    void _dump(QString title) const;

private:
    // The record after its head and tag.
    static DXFEntityList* _loadBody(Fio* fio);

    QList<DXFEntity*> _list;
};
