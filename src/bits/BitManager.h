// The process-wide library of bits: the stock bits the program ships, the
// user's own bits and the bits that open projects bring. It owns every bit it
// holds; everyone else keeps plain pointers to them.
#pragma once

#include "bits/Bit.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <map>

class Board;

class BitManager {
public:
    static BitManager* getInstance();

    // Reloads the library from the two files. Bits that open boards use stay
    // the same objects: they take the reloaded values of their id, or stay
    // as project bits when the files no longer hold them.
    void revert();
    // Writes the user bits to "userbits.xml"; false (with lastError) when the
    // file was not replaced.
    bool save();

    Bit* addBit(Bit* bit, Board* board = nullptr);
    bool deleteBit(const QString& name);
    bool deleteBit(Bit* bit);
    bool removeUserBit(Bit* bit);
    void deleteBits(Board* board);
    Bit* renameBit(const QString& oldName, const QString& newName);

    Bit* getBit(const QString& name) const;
    Bit* getBit(unsigned int id) const;
    Bit* getBit(Bit::Archetype archetype, float minDiameter, float maxDiameter, float depth) const;
    Bit* nextBit(Bit* bit, Board* board) const;
    QList<Bit*> getBitList() const;
    QList<Bit*> getBitList(Bit::ToolType toolType) const;
    QList<Bit*> getBitList(Bit::Archetype archetype, float minDiameter, float maxDiameter, float depth) const;

    bool holds(const Bit* bit) const;
    // Whether an open board uses the bit.
    bool inUse(const Bit* bit) const;

    // The first problem met by the last load or save, empty when none.
    QString lastError() const { return _lastError; }

    static QString userLibraryPath();
    static QString stockLibraryPath() { return QStringLiteral("hbbits.xml"); }

    bool _load(const QString& path, bool optional);
    bool _save(const QString& path);
    void _clear();

private:
    BitManager() = default;
    void _forget(Bit* bit);
    std::multimap<QString, Bit*>::const_iterator _firstNamed(const QString& name) const;
    void _take(Bit* bit, Board* board);
    void _setError(const QString& text);

    static BitManager* _instance;
    std::multimap<QString, Bit*> _nameMap;
    std::map<quint32, Bit*> _idMap;
    std::map<Board*, QList<Bit*>> _boardMap;
    // Files that were read only in part in this run: saving over them would
    // lose the bits that were not read.
    QSet<QString> _partlyRead;
    QString _lastError;
};
