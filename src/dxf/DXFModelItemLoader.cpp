#include "dxf/DXFModelItemLoader.h"

#include "core/Fio.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFEntityLoader.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFList.h"
#include "dxf/DXFShape.h"
#include "dxf/DxfSharedMagic.h"

#include <QHash>
#include <QSet>

#include <vector>

// What one outermost load or one batch has made so far. Records refer to items by tag, so a
// damaged record can list an item twice or make it its own ancestor: until the checks pass, the
// children lists are not trusted to own anything.
struct DXFItemLoadSession {
    std::vector<DXFModelItem*> made;
    QSet<DXFModelItem*> madeSet;
    int nesting = 0;
};

namespace {

// Nested records (a child inside a parent inside a child ...) recurse; a hostile stream must
// not exhaust the stack before the checks run.
constexpr int kMaxNesting = 2 * DXFModelItemLoader::kMaxDepth + 16;

thread_local QHash<Fio*, DXFItemLoadSession*> s_sessions;

unsigned short magicOf(DXFModelItem* item)
{
    if (dynamic_cast<DXFBoard*>(item))
        return DXFBoard::kMagic;
    if (dynamic_cast<DXFList*>(item))
        return DXFList::kMagic;
    if (dynamic_cast<DXFGroup*>(item))
        return DXFGroup::kMagic;
    return DXFShape::kMagic;
}

void freeItems(Fio* fio, DXFItemLoadSession& s)
{
    // Shapes give their entities back to the entity loader's tag space; each is destroyed once
    // with its shape (a shape takes only entities new to the stream).
    for (DXFModelItem* item : s.made) {
        fio->forgetTag(magicOf(item), item);
        if (auto* c = dynamic_cast<DXFContainer*>(item))
            c->releaseChildItems();
        else if (auto* shape = dynamic_cast<DXFShape*>(item))
            for (DXFEntity* e : shape->entities())
                DXFEntityLoader::forget(fio, e);
    }
    for (DXFModelItem* item : s.made)
        delete item;
}

// The root the caller will own; every other new item must be listed once, by its parent.
bool sound(const DXFItemLoadSession& s, DXFModelItem* returned, DXFModelItem** owned)
{
    DXFModelItem* root = returned;
    QSet<DXFModelItem*> seen;
    while (root->parentItem() && s.madeSet.contains(root->parentItem())) {
        root = root->parentItem();
        if (seen.contains(root) || seen.size() > DXFModelItemLoader::kMaxDepth)
            return false;
        seen.insert(root);
    }
    if (!s.madeSet.contains(root))
        return false;
    QHash<DXFModelItem*, int> listed;
    for (DXFModelItem* item : s.made) {
        if (item->parentItem() && !dynamic_cast<DXFContainer*>(item->parentItem()))
            return false;
        if (auto* c = dynamic_cast<DXFContainer*>(item)) {
            for (DXFModelItem* child : c->childItems()) {
                // An item read before already has its owner.
                if (!s.madeSet.contains(child) || child->parentItem() != c || ++listed[child] > 1)
                    return false;
            }
        }
    }
    for (DXFModelItem* item : s.made) {
        if (item == root ? listed.contains(item) : !listed.contains(item))
            return false;
        // Listed by its parent, once: so the parent chain inside the new items is the tree's.
        int depth = 0;
        for (DXFModelItem* p = item->parentItem(); p && s.madeSet.contains(p); p = p->parentItem())
            if (++depth > DXFModelItemLoader::kMaxDepth)
                return false;
    }
    *owned = root;
    return true;
}

DXFModelItem* loadOne(Fio* fio, DXFItemLoadSession& s)
{
    unsigned short magic = 0, version = 0;
    if (!fio->readMagic(&magic, &version))
        return nullptr;
    switch (magic) {
    case DXFBoard::kMagic:
    case DXFGroup::kMagic:
    case DXFList::kMagic:
    case DXFShape::kMagic: break;
    default:
        qWarning("DXFModelItemLoader::load() Unhandled magic %x", magic);
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    void* previous = nullptr;
    if (!fio->readTag(magic, &previous))
        return nullptr;
    if (previous) {
        // A line's tag shares the list's magic.
        if (magic == DXFList::kMagic && !DxfSharedMagic::isList(fio, previous)) {
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            return nullptr;
        }
        return static_cast<DXFModelItem*>(previous);
    }
    DXFModelItem* item = nullptr;
    switch (magic) {
    case DXFBoard::kMagic: item = new DXFBoard(nullptr, QString(), DoubleRect(), 0, 0); break;
    case DXFGroup::kMagic: item = new DXFGroup(nullptr, QString()); break;
    case DXFList::kMagic: item = new DXFList(nullptr, QString()); break;
    default: item = DXFShape::makeEmpty(); break;
    }
    s.made.push_back(item);
    s.madeSet.insert(item);
    if (!fio->setTag(magic, item))
        return nullptr;
    if (magic == DXFList::kMagic)
        DxfSharedMagic::note(fio, item, true);
    if (!item->load(fio))
        return nullptr;
    return item;
}

} // namespace

DXFModelItem* DXFModelItemLoader::load(Fio* fio, DXFModelItem** owned)
{
    DXFModelItem* root = nullptr;
    if (owned)
        *owned = nullptr;
    if (DXFItemLoadSession* s = s_sessions.value(fio)) {
        if (++s->nesting > kMaxNesting) {
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            return nullptr;
        }
        DXFModelItem* item = loadOne(fio, *s);
        --s->nesting;
        return item;
    }
    DXFItemLoadSession s;
    s_sessions.insert(fio, &s);
    DXFModelItem* item = loadOne(fio, s);
    s_sessions.remove(fio);
    if (item && s.made.empty())
        return item; // read before: nothing new to check
    if (item && !sound(s, item, &root)) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        item = nullptr;
    }
    if (!item)
        freeItems(fio, s);
    else if (owned)
        *owned = root;
    return item;
}

DXFModelItemLoader::Batch::Batch(Fio* fio) : _fio(fio), _pSession(new DXFItemLoadSession)
{
    s_sessions.insert(fio, _pSession);
}

DXFModelItemLoader::Batch::~Batch()
{
    s_sessions.remove(_fio);
    delete _pSession;
}

const std::vector<DXFModelItem*>& DXFModelItemLoader::Batch::made() const
{
    return _pSession->made;
}

void DXFModelItemLoader::Batch::freeAll()
{
    freeItems(_fio, *_pSession);
    _pSession->made.clear();
    _pSession->madeSet.clear();
}

bool DXFModelItemLoader::inBatch(Fio* fio)
{
    return s_sessions.contains(fio);
}
