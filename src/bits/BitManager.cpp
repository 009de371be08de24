// The process-wide library of bits.
#include "bits/BitManager.h"

#include "bits/BitReader.h"
#include "core/TykSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

// Files each bit under three indexes at once: by name (duplicates allowed), by id (one bit per id)
// and by board, where the null board stands for the library itself. The first getInstance() call
// runs revert(), which reads both files through _load(); addBit() decides whether a bit is new and
// _take() files it. _forget() strips a bit from all three indexes and has to run before the object
// is deleted. Deletion first asks inUse(), because a bit that an open board needs must outlive its
// place in the library.
BitManager* BitManager::_instance = nullptr;

namespace {

struct AltEnding {
    const char* ending;
    const char* replacement;
};

// Old and shop names of bits and the names the library gives them.
const AltEnding altEndings[] = {
    {"long ballnose", "Deep Carve"}, {"ballnose", "Carving"}, {"straight", "Cutting"},
    {"V-Groove", "Degree V"},        {"Roman Ogee", "Ogee"},  {"3/8\" Keyhole", "Keyhole"},
};

QString alternativeName(const QString& name)
{
    // The first matching row wins, so a longer ending must stand before a shorter one that it
    // contains. "1/4 long ballnose" becomes "1/4 Deep Carve"; with the rows swapped, "ballnose"
    // would match first and give "1/4 long Carving".
    for (const AltEnding& alt : altEndings) {
        const QString ending = QString::fromUtf8(alt.ending);
        if (name.endsWith(ending, Qt::CaseInsensitive)) {
            QString copy = name;
            return copy.replace(ending, QString::fromUtf8(alt.replacement), Qt::CaseInsensitive);
        }
    }
    return name;
}

// Both diameter bounds are inclusive, so a minimum and maximum of 0.25 accept exactly 0.25. The
// depth is the least the bit must reach, not an exact value.
bool matches(const Bit* bit, Bit::Archetype archetype, float minDiameter, float maxDiameter, float depth)
{
    const float d = bit->description.diameter;
    return bit->isArchetype(archetype) && minDiameter <= d && d <= maxDiameter &&
           bit->description.maxDepth >= depth;
}

} // namespace

BitManager* BitManager::getInstance()
{
    if (!_instance) {
        // The pointer is set before the load starts, so a getInstance() call made during revert()
        // gets this object instead of starting a second one.
        _instance = new BitManager();
        _instance->revert();
    }
    return _instance;
}

QString BitManager::userLibraryPath()
{
    return TykSettings::libraryDir() + QStringLiteral("/userbits.xml");
}

void BitManager::_setError(const QString& text)
{
    qWarning("BitManager: %s", qPrintable(text));
    // Every message goes to the log, but only the first is kept, so a follow-up failure doesn't
    // hide its cause. revert() and _save() empty the text before they start.
    if (_lastError.isEmpty())
        _lastError = text;
}

// Compares pointers without reading the bit, which is why deleteBit() asks this before it calls
// anything on the bit.
bool BitManager::holds(const Bit* bit) const
{
    if (!bit)
        return false;
    for (const auto& [name, held] : _nameMap)
        if (held == bit)
            return true;
    return false;
}

bool BitManager::inUse(const Bit* bit) const
{
    if (bit->inBoard(nullptr))
        return true;
    // The null key is skipped because it lists library bits; counting it would make every one of
    // them look in use. The bit must not be null.
    for (const auto& [board, list] : _boardMap)
        if (board && list.contains(bit))
            return true;
    return false;
}

void BitManager::_clear()
{
    QList<Bit*> all;
    for (const auto& [name, bit] : _nameMap)
        if (!all.contains(bit))
            all.append(bit);
    _nameMap.clear();
    _idMap.clear();
    _boardMap.clear();
    qDeleteAll(all);
}

void BitManager::revert()
{
    // Cuts, boards, dialogs and the selected bit keep plain pointers to held
    // bits, so a bit that the files still hold keeps its object and takes the
    // reloaded values; a bit that they no longer hold lives on while an open
    // board uses it. Only the others are deleted.
    QList<Bit*> old;
    // Renaming and refiling work on entries, not objects, so each pointer is collected once; the
    // loop below must settle each old object a single time.
    for (const auto& [name, bit] : _nameMap)
        if (!old.contains(bit))
            old.append(bit);
    _nameMap.clear();
    _idMap.clear();
    // Only the library's own list goes. The lists of open boards stay, because inUse() reads them
    // below to decide which old bits survive.
    _boardMap.erase(nullptr);
    _partlyRead.clear();
    _lastError.clear();

    // The order decides clashes: addBit() keeps the first bit of an id, so a user bit with the id
    // of a stock bit is turned away. The maps are empty of old bits here, so whatever gets filed
    // is a fresh object.
    _load(stockLibraryPath(), false);
    _load(userLibraryPath(), true);

    // Fresh bits that no old object has claimed yet. If two old bits share id 7, the first takes
    // over the fresh one and the entry for 7 then points to that old bit, which is not in this
    // list; the second therefore falls through to the inUse() test.
    QList<Bit*> reloaded;
    for (const auto& [id, bit] : _idMap)
        reloaded.append(bit);
    QList<Bit*> unused;
    for (Bit* bit : std::as_const(old)) {
        const auto it = _idMap.find(quint32(bit->description.id));
        Bit* fresh = it != _idMap.end() ? it->second : nullptr;
        if (fresh && reloaded.contains(fresh)) {
            reloaded.removeOne(fresh);
            bit->reload(*fresh);
            // Names, id and board lists must all be pointed at the old object before the fresh one
            // is deleted, or an index would keep a dangling pointer.
            for (auto& [name, held] : _nameMap)
                if (held == fresh)
                    held = bit;
            it->second = bit;
            for (auto& [board, list] : _boardMap)
                for (Bit*& entry : list)
                    if (entry == fresh)
                        entry = bit;
            delete fresh;
        } else if (inUse(bit)) {
            // The files no longer hold it; it lives on with its boards only.
            if (Bit::isUserId(bit->description.id))
                bit->projectBit = true;
            _nameMap.insert(_nameMap.lower_bound(bit->description.name), {bit->description.name, bit});
            // Unlike an assignment, emplace leaves a reloaded bit that already owns this id in
            // place; the surviving bit is then found by name only.
            _idMap.emplace(quint32(bit->description.id), bit);
        } else {
            unused.append(bit);
        }
    }
    for (Bit* bit : std::as_const(unused))
        for (auto& [board, list] : _boardMap)
            list.removeAll(bit);
    qDeleteAll(unused);
}

bool BitManager::_load(const QString& path, bool optional)
{
    BitReader reader;
    if (!reader.open(path)) {
        if (QFileInfo::exists(path)) {
            // There but not readable as a library: keep it as it is.
            _partlyRead.insert(QFileInfo(path).absoluteFilePath());
            _setError(reader.errorString());
        }
        reader.close();
        return !optional;
    }
    while (Bit* bit = reader.readNext()) {
        // A different pointer back means that the id was already taken, so the library did not
        // adopt this bit and it has to be freed here.
        if (addBit(bit, nullptr) != bit)
            delete bit;
    }
    if (reader.stoppedEarly()) {
        _partlyRead.insert(QFileInfo(path).absoluteFilePath());
        _setError(QStringLiteral("%1 was read only in part (%2); it will not be saved over")
                      .arg(path, reader.errorString()));
    }
    reader.close();
    return false;
}

bool BitManager::save()
{
    return _save(userLibraryPath());
}

bool BitManager::_save(const QString& path)
{
    _lastError.clear();
    const QFileInfo info(path);
    // The key is the absolute path, the same form that _load() stores, so both must build it the
    // same way.
    if (_partlyRead.contains(info.absoluteFilePath())) {
        _setError(QStringLiteral("%1 was read only in part; saving over it would lose bits").arg(path));
        return false;
    }
    QDir().mkpath(info.absolutePath());
    BitReader writer;
    if (!writer.create(path)) {
        _setError(writer.errorString());
        return false;
    }
    bool ok = true;
    // writeNext() stands left of the && so that the remaining bits are still written after one has
    // failed.
    for (const auto& [name, bit] : _nameMap)
        if (bit->isUserBit())
            ok = writer.writeNext(bit, bit->description.id) && ok;
    // close() comes first in the test so that it runs even when a write has failed.
    if (!writer.close() || !ok) {
        _setError(writer.errorString().isEmpty() ? QStringLiteral("cannot write %1").arg(path)
                                                 : writer.errorString());
        return false;
    }
    return true;
}

// The caller must have checked that the id is free, since the assignment to _idMap replaces
// whatever is there.
void BitManager::_take(Bit* bit, Board* board)
{
    // The lower_bound hint puts the new entry in front of equal names. With "Ogee" already held by
    // A, adding B under "Ogee" makes _firstNamed() answer B.
    _nameMap.insert(_nameMap.lower_bound(bit->description.name), {bit->description.name, bit});
    _idMap[quint32(bit->description.id)] = bit;
    _boardMap[board].append(bit);
    if (bit->description.id >= Bit::StockIdLimit)
        bit->setBoard(board);
    // A user-numbered bit that arrives with a project belongs to that project.
    if (board && Bit::isUserId(bit->description.id) && !bit->projectBit)
        bit->projectBit = true;
}

// The result tells who owns the bit. The same pointer means the library holds it; another pointer
// is the bit that already has this id, and the one passed in stays with the caller.
Bit* BitManager::addBit(Bit* bit, Board* board)
{
    if (!bit)
        return nullptr;
    bool held = false;
    // Searches by pointer because the bit's id may have changed since it was filed: a bit stored
    // under 7 that now says 9 loses entry 7 and is filed again under 9.
    for (auto it = _idMap.begin(); it != _idMap.end(); ++it) {
        if (it->first != 0 && it->second == bit) {
            _idMap.erase(it);
            held = true;
            break;
        }
    }
    if (held) {
        _idMap[quint32(bit->description.id)] = bit;
        // A library bit that a board takes up is recorded for that board too,
        // so that removing or reverting it can tell that the board needs it.
        if (bit->isUserBit() && !board)
            return bit;
        QList<Bit*>& list = _boardMap[board];
        if (!list.contains(bit)) {
            list.append(bit);
            bit->setBoard(board);
        }
        return bit;
    }
    const auto it = _idMap.find(quint32(bit->description.id));
    if (it != _idMap.end())
        return it->second;
    _take(bit, board);
    return bit;
}

std::multimap<QString, Bit*>::const_iterator BitManager::_firstNamed(const QString& name) const
{
    // The first entry of the name: the bit most recently filed under it
    // (find() may answer any entry of an equal range).
    const auto it = _nameMap.lower_bound(name);
    return it != _nameMap.end() && it->first == name ? it : _nameMap.end();
}

// Sweeps whole maps by pointer instead of looking up the current name and id, which may differ
// from the keys. It frees nothing, and it erases board lists that become empty, so iterators into
// _boardMap may not survive the call.
void BitManager::_forget(Bit* bit)
{
    for (auto it = _nameMap.begin(); it != _nameMap.end();)
        it = it->second == bit ? _nameMap.erase(it) : std::next(it);
    for (auto it = _idMap.begin(); it != _idMap.end();)
        it = it->second == bit ? _idMap.erase(it) : std::next(it);
    for (auto it = _boardMap.begin(); it != _boardMap.end();) {
        it->second.removeAll(bit);
        it = it->second.isEmpty() ? _boardMap.erase(it) : std::next(it);
    }
}

bool BitManager::deleteBit(const QString& name)
{
    const auto it = _firstNamed(name);
    if (it == _nameMap.end())
        return false;
    return deleteBit(it->second);
}

bool BitManager::deleteBit(Bit* bit)
{
    if (!bit || !holds(bit) || bit->isStockBit())
        return false;
    if (inUse(bit)) {
        // An open board still cuts with it: it leaves the user library but
        // lives on as a bit of the boards that use it.
        if (bit->isProjectBit())
            return false;
        bit->projectBit = true;
        auto lib = _boardMap.find(nullptr);
        if (lib != _boardMap.end()) {
            lib->second.removeAll(bit);
            if (lib->second.isEmpty())
                _boardMap.erase(lib);
        }
        // True here means that the bit left the user library; the object still exists, unlike
        // after the return below.
        return true;
    }
    _forget(bit);
    delete bit;
    return true;
}

bool BitManager::removeUserBit(Bit* bit)
{
    if (!deleteBit(bit))
        return false;
    // The result reports the deletion alone; a failed save shows in lastError().
    save();
    return true;
}

void BitManager::deleteBits(Board* board)
{
    const auto entry = _boardMap.find(board);
    if (entry == _boardMap.end())
        return;
    // The list is copied and its entry erased before the loop, since _forget() changes _boardMap
    // and inUse() would otherwise still count the board being closed.
    const QList<Bit*> list = entry->second;
    _boardMap.erase(entry);
    for (Bit* bit : list) {
        bit->clrBoard(board);
        if (bit->boardList().isEmpty() && bit->isProjectBit() && !inUse(bit)) {
            _forget(bit);
            delete bit;
        }
    }
}

Bit* BitManager::renameBit(const QString& oldName, const QString& newName)
{
    const auto it = _firstNamed(oldName);
    if (it == _nameMap.end())
        return nullptr;
    Bit* bit = it->second;
    // A bit that isn't editable comes back unchanged, so a non-null result does not prove the
    // rename. Map key and description.name change together to keep name lookups true.
    if (bit->editable) {
        _nameMap.erase(it);
        _nameMap.insert(_nameMap.lower_bound(newName), {newName, bit});
        bit->description.name = newName;
    }
    return bit;
}

// Tries the exact name, then any letter case, then the library's name for a shop name: "1/4
// Ballnose" is finally sought as "1/4 Carving". Exact goes first so that names differing only in
// case stay distinct.
Bit* BitManager::getBit(const QString& name) const
{
    const auto exact = _firstNamed(name);
    if (exact != _nameMap.end())
        return exact->second;
    for (const auto& [held, bit] : _nameMap)
        if (held.compare(name, Qt::CaseInsensitive) == 0)
            return bit;
    const QString alt = alternativeName(name);
    for (const auto& [held, bit] : _nameMap)
        if (held.compare(alt, Qt::CaseInsensitive) == 0)
            return bit;
    return nullptr;
}

Bit* BitManager::getBit(unsigned int id) const
{
    const auto it = _idMap.find(quint32(id));
    if (it == _idMap.end())
        return nullptr;
    qDebug("BitManager::getBit(): Found 0x%08x:%s", id, qPrintable(it->second->description.name));
    return it->second;
}

Bit* BitManager::getBit(Bit::Archetype archetype, float minDiameter, float maxDiameter, float depth) const
{
    Bit* first = nullptr;
    for (const auto& [name, bit] : _nameMap) {
        if (!matches(bit, archetype, minDiameter, maxDiameter, depth))
            continue;
        // A bit marked used wins at once over earlier unused matches. With A unused and B used,
        // the answer is B; with neither used, it is A, the first by name.
        if (bit->used)
            return bit;
        if (!first)
            first = bit;
    }
    return first;
}

// Walks the library in ascending id order: start with null, pass each result back in, and stop at
// null. The bit passed in is read for its id, so it must still exist.
Bit* BitManager::nextBit(Bit* bit, Board* board) const
{
    if (!bit)
        return _idMap.empty() ? nullptr : _idMap.begin()->second;
    auto it = _idMap.find(quint32(bit->description.id));
    if (it == _idMap.end())
        return nullptr;
    for (++it; it != _idMap.end(); ++it) {
        Bit* next = it->second;
        if (!board || next->isStockBit() || next->isUserBit() || next->inBoard(board))
            return next;
    }
    return nullptr;
}

QList<Bit*> BitManager::getBitList() const
{
    return Bit::bits();
}

QList<Bit*> BitManager::getBitList(Bit::ToolType toolType) const
{
    QList<Bit*> list;
    for (const auto& [name, bit] : _nameMap)
        if (bit->description.toolType == toolType)
            list.append(bit);
    return list;
}

QList<Bit*> BitManager::getBitList(Bit::Archetype archetype, float minDiameter, float maxDiameter,
                                   float depth) const
{
    QList<Bit*> list;
    for (const auto& [name, bit] : _nameMap) {
        if (!matches(bit, archetype, minDiameter, maxDiameter, depth))
            continue;
        // Prepending puts used bits ahead of the rest but turns their name order around: used A
        // and B with unused C give B, A, C.
        if (bit->used)
            list.prepend(bit);
        else
            list.append(bit);
    }
    return list;
}
