// The node record dispatcher, the group record, and what a failed read leaves
// behind (nothing).
#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingRecordScope.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "constraints/FigureEdit.h"
#include "core/Fio.h"
#include "core/Undo.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Reads and writes group records and finds the loader for a node record of any kind. While a read
// runs, per-thread lists note which nodes were made, which are still being read and which carvings
// use another's cut. Each record opens a CarvingRecordScope that remembers where its part of the
// list of made nodes begins; on failure it deletes everything from there on, nested records
// included, and a successful scope leaves its nodes for the enclosing one to answer for. Groups
// are registered under their tag before their members are read, so that a member can refer back to
// them.
constexpr unsigned short GroupMagic = 30498;
constexpr unsigned short GroupVersion = 1;

namespace NodeRecordFlag {
// These bits are stored in the file, so their positions must not change. Vector groups share part
// of them through sharedRecordFlags().
enum GroupFlag : unsigned int {
    HasName = 1u << 0,
    Expanded = 1u << 1,
    Selected = 1u << 2,
    // Older writers: clip type 1 without a clip-type byte.
    OldClipInclusive = 1u << 3,
    HasClipType = 1u << 4,
    Locked = 1u << 5,
    OperationGroup = 1u << 6,
    // The kind takes bits 7 and 8, so it ranges from 0 to 3; kind 2 is stored as 2 << 7 = 256.
    OperationKindShift = 7,
    OperationKindMask = 3u << OperationKindShift,
    HasLaser = 1u << 9,
};
} // namespace NodeRecordFlag

// The magic is kept with the node because a tag is forgotten by both together.
struct Made {
    CarvingNode* node;
    unsigned short magic;
};

// In order of creation, so the nodes of a nested read always lie behind those its enclosing read
// had made before it.
thread_local std::vector<Made> t_made;
// Nodes whose scope is still open. isPlaced() counts them as placed, which stops a record from
// containing itself.
thread_local std::vector<const CarvingNode*> t_reading;
thread_local int t_depth = 0;
// Carvings paired with a cut that belongs to another carving, waiting for settleBorrowers() to
// accept or refuse them.
thread_local std::vector<std::pair<CarvingNode*, Cut*>> t_borrowers;

void setCorrupted(Fio* fio)
{
    // The first error stays, as it is closer to the cause than the general text.
    if (fio->errorText.isEmpty())
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
}

} // namespace

// False after a record that was only a reference to a known node, true after a group record read
// to its end.
bool CarvingRecordScope::lastFresh = false;

CarvingRecordScope::CarvingRecordScope()
{
    // Only the outermost scope clears the lists. They are not cleared when it closes, so
    // takeMadeSince() can still collect the nodes of a finished read.
    if (t_depth == 0) {
        t_made.clear();
        t_reading.clear();
        t_borrowers.clear();
    }
    ++t_depth;
    // Everything from this index on was made by this scope or by one nested in it.
    mark = static_cast<int>(t_made.size());
}

CarvingRecordScope::~CarvingRecordScope()
{
    // The node stops counting as being read but stays in t_made, so an enclosing read that fails
    // later still frees it.
    if (own) {
        auto it = std::find(t_reading.begin(), t_reading.end(), own);
        if (it != t_reading.end())
            t_reading.erase(it);
    }
    --t_depth;
}

bool CarvingRecordScope::tooDeep() const
{
    // The depth includes this scope, so MaxNesting levels are allowed and the next one is refused.
    // This bounds the recursion a damaged file can cause.
    return t_depth > MaxNesting;
}

bool CarvingRecordScope::readTag(Fio* fio, unsigned short magic, void** known) const
{
    if (tooDeep()) {
        setCorrupted(fio);
        return false;
    }
    if (!fio->readTag(magic, known))
        return false;
    // True with a node in `known` means the record is a mere reference and no fields follow; true
    // with null means the caller has to read a new record.
    if (*known)
        lastFresh = false;
    return true;
}

void CarvingRecordScope::made(CarvingNode* node, unsigned short magic)
{
    // Done for the scope's first node only: historyAt has to be the position before anything of
    // this record was recorded.
    if (!own) {
        // Where the node's vertices record their changes.
        history = FigureEdit::activeHistory();
        if (!history && node->board())
            history = node->board()->undoHistory();
        historyAt = history ? history->position : 0;
    }
    own = node;
    t_made.push_back(Made{node, magic});
    t_reading.push_back(node);
}

void CarvingRecordScope::fail(Fio* fio)
{
    setCorrupted(fio);
    // Undone before any node is deleted, since the recorded events may concern the nodes that go
    // below.
    undoRecorded();
    // A carving frees only the default cut it made: one it shares with the
    // carving that made it is left to that one.
    for (size_t i = static_cast<size_t>(mark); i < t_made.size(); ++i)
        if (t_made[i].node->type == CarvingNode::CarvingNodeType) {
            auto* c = static_cast<Carving*>(t_made[i].node);
            if (c->defaultCut && c->defaultCut->carving != c)
                c->defaultCut = c->currentCut = nullptr;
        }
    // The latest first: children leave their group, copies their master,
    // before those go.
    while (static_cast<int>(t_made.size()) > mark) {
        const Made m = t_made.back();
        t_made.pop_back();
        // Without this a later reference to the tag would resolve to a deleted node.
        fio->forgetTag(m.magic, m.node);
        auto it = std::find(t_reading.begin(), t_reading.end(), m.node);
        if (it != t_reading.end())
            t_reading.erase(it);
        if (m.node == own)
            own = nullptr;
        // Goes by the borrower's address, so the entry has to leave before the node does.
        for (auto b = t_borrowers.begin(); b != t_borrowers.end();)
            b = b->first == m.node ? t_borrowers.erase(b) : b + 1;
        delete m.node;
    }
}

void CarvingRecordScope::undoRecorded()
{
    // Goes back just to where this scope began; what enclosing reads recorded earlier stays.
    if (history && history->position > historyAt)
        history->undoTo(historyAt, true);
}

bool CarvingRecordScope::madeHere(const CarvingNode* node) const
{
    // Starts at the mark, so nodes of nested reads count and those of enclosing reads do not.
    for (size_t i = static_cast<size_t>(mark); i < t_made.size(); ++i)
        if (t_made[i].node == node)
            return true;
    return false;
}

void CarvingRecordScope::borrow(CarvingNode* borrower, Cut* cut)
{
    t_borrowers.emplace_back(borrower, cut);
}

// Handles the entries whose cut belongs to the owner or to its mirror source and leaves the others
// waiting. Only the mirror source itself may borrow such a cut; another borrower makes the result
// false. Handled entries are dropped either way.
bool CarvingRecordScope::settleBorrowers(Carving* owner)
{
    bool ok = true;
    for (auto b = t_borrowers.begin(); b != t_borrowers.end();) {
        if (b->second->carving != owner && b->second->carving != owner->mirrorSource()) {
            ++b;
            continue;
        }
        if (b->first != owner->mirrorSource())
            ok = false;
        b = t_borrowers.erase(b);
    }
    return ok;
}

bool CarvingRecordScope::isReading(const CarvingNode* node)
{
    return std::find(t_reading.begin(), t_reading.end(), node) != t_reading.end();
}

int CarvingRecordScope::madeCount()
{
    // Outside every read what an earlier read left here is stale (its nodes
    // may be freed by now): drop it, so that a read failing before it starts
    // its bookkeeping gives back nothing of it.
    if (t_depth == 0) {
        t_made.clear();
        t_reading.clear();
        t_borrowers.clear();
        return 0;
    }
    // The value is meant as the starting point for a later takeMadeSince().
    return static_cast<int>(t_made.size());
}

// Hands the nodes over to the caller: once out of t_made they are no longer freed by a failing
// scope. With 5 nodes made and a count of 3 it returns the last two and keeps three.
QList<CarvingNode*> CarvingRecordScope::takeMadeSince(int count)
{
    QList<CarvingNode*> taken;
    if (count < 0)
        count = 0;
    for (size_t i = static_cast<size_t>(count); i < t_made.size(); ++i)
        taken.append(t_made[i].node);
    if (static_cast<size_t>(count) < t_made.size())
        t_made.resize(static_cast<size_t>(count));
    for (CarvingNode* node : std::as_const(taken))
        for (auto b = t_borrowers.begin(); b != t_borrowers.end();)
            b = b->first == node ? t_borrowers.erase(b) : b + 1;
    return taken;
}

void CarvingRecordScope::hold(QList<CarvingNode*>* holder, const QList<CarvingNode*> nodes)
{
    // By value: the nodes may be those of the list they leave.
    for (CarvingNode* node : nodes) {
        // A node has one holder at most, so it leaves the old one before heldBy is overwritten.
        if (node->heldBy && node->heldBy != holder)
            node->heldBy->removeAll(node);
        node->heldBy = holder;
        if (!holder->contains(node))
            holder->append(node);
    }
}

void CarvingRecordScope::place(CarvingNode* node, CarvingBoard* board)
{
    if (!node || !node->heldBy)
        return;
    // Ends the outside ownership as the node joins the tree; otherwise the holder and the tree
    // would both count it as theirs. A node without a holder is left as it is.
    node->heldBy->removeAll(node);
    node->heldBy = nullptr;
    if (!node->board())
        node->setBoard(board);
}

void CarvingRecordScope::destroyTaken(const QList<CarvingNode*>& list, Fio* fio)
{
    // A copy: each node leaves its owner's list as it goes.
    const QList<CarvingNode*> nodes = list;
    // With heldBy cleared, the node destructor does not search the holder's list while the loop
    // below deletes.
    for (CarvingNode* node : nodes)
        node->heldBy = nullptr;
    for (CarvingNode* node : nodes)
        if (node->type == CarvingNode::CarvingNodeType) {
            auto* c = static_cast<Carving*>(node);
            // A cut that belongs to another carving is let go first, so that it is not freed along
            // with this one.
            if (c->defaultCut && c->defaultCut->carving != c)
                c->defaultCut = c->currentCut = nullptr;
        }
    // Backwards, as in fail(): nodes made later may depend on earlier ones. The stream may be
    // null, and then there are no tags to forget.
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        CarvingNode* node = nodes[i];
        if (fio)
            fio->forgetTag(node->type == CarvingNode::CarvingNodeType ? Carving::RecordMagic : GroupMagic, node);
        delete node;
    }
}

// ---- Dispatch ----

CarvingNode* CarvingNode::load(Fio* fio, CarvingBoard* board, int face, bool allowGroups)
{
    if (!fio->errorText.isEmpty())
        return nullptr;
    // Remembered for the one retry below, which has to read the magic again from one byte further
    // on.
    const long start = fio->tell();
    unsigned short magic = 0, version = 0;
    if (!fio->readMagic(&magic, &version)) {
        setCorrupted(fio);
        return nullptr;
    }
    bool retried = false;
    for (;;) {
        // Null without an error means that the magic belongs to another kind, so the next loader
        // is tried. Null with an error ends the search.
        CarvingNode* node = Carving::load(fio, magic, version, board, face);
        if (!node && allowGroups && fio->errorText.isEmpty()) {
            node = CarvingGroup::load(fio, magic, version, board, face);
            if (!node && fio->errorText.isEmpty())
                node = CarvingVectorGroup::load(fio, magic, version, board, face);
        }
        if (node)
            return node;
        if (!fio->errorText.isEmpty())
            return nullptr;
        // Reached when no kind knows the magic. A second miss, or a caller that accepts only
        // carvings, makes it an error.
        if (!allowGroups || retried) {
            setCorrupted(fio);
            return nullptr;
        }
        // Older writers sometimes left one byte of 0 or 1 ahead of a node
        // record.
        retried = true;
        if (start < 0 || !fio->seek(start))
            return nullptr;
        unsigned char stray = 0;
        if (!fio->readByte(&stray) || stray > 1 || !fio->readMagic(&magic, &version)) {
            // Whatever the failed attempt reported is replaced, so the user gets the
            // corrupted-file text.
            fio->errorText.clear();
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            return nullptr;
        }
    }
}

bool CarvingNode::isPlaced(const CarvingNode* node)
{
    if (!node)
        return false;
    // A node that only an outside list holds is not placed by this test, so a group may still take
    // it in.
    if (node->parent || CarvingRecordScope::isReading(node))
        return true;
    CarvingBoard* b = node->board();
    return b && b->findNode(node) >= 0;
}

void CarvingNode::destroyNodes(const QList<CarvingNode*>& nodes)
{
    // Collect first: destroying a node changes the links walked here.
    QList<CarvingNode*> order;
    QSet<CarvingNode*> seen;
    // Filled in reverse, so nodes are popped in the order they were given.
    std::vector<CarvingNode*> stack(nodes.rbegin(), nodes.rend());
    while (!stack.empty()) {
        CarvingNode* n = stack.back();
        stack.pop_back();
        // Links can lead back to a node already found, and the same node may be given twice; this
        // ends such loops and keeps each node from being deleted twice.
        if (!n || seen.contains(n))
            continue;
        seen.insert(n);
        order.append(n);
        if (n->type == GroupNodeType) {
            auto* g = static_cast<CarvingGroup*>(n);
            for (CarvingNode* child : std::as_const(g->children))
                stack.push_back(child);
            if (auto* vg = dynamic_cast<CarvingVectorGroup*>(g))
                for (CarvingNode* refused : std::as_const(vg->refusedMembers))
                    stack.push_back(refused);
        } else {
            auto* c = static_cast<Carving*>(n);
            // Masters and sweep mates read inside a record but never placed
            // belong to nobody else (unless a surface holds them).
            for (Carving* linked : {c->mirrorSource(), c->sweepMate})
                if (linked && !linked->parent && !linked->heldBy &&
                    !(linked->board() && linked->board()->findNode(linked) >= 0))
                    stack.push_back(linked);
        }
    }
    // The refused members are in `order` by now and are deleted from there, so the groups give up
    // their pointers first.
    for (CarvingNode* n : std::as_const(order))
        if (n->type == GroupNodeType)
            if (auto* vg = dynamic_cast<CarvingVectorGroup*>(n))
                vg->refusedMembers.clear();
    // Leaves first (each takes itself out of its group and family), then
    // the groups, innermost last-found first. The kinds are sorted before
    // anything is deleted: a deleted leaf's type can no longer be read.
    QList<CarvingNode*> leaves;
    QList<CarvingNode*> groups;
    for (CarvingNode* n : std::as_const(order))
        (n->type == GroupNodeType ? groups : leaves).append(n);
    for (CarvingNode* n : std::as_const(leaves))
        delete n;
    for (auto it = groups.crbegin(); it != groups.crend(); ++it)
        delete *it;
}

// ---- Group record ----

unsigned int CarvingGroup::sharedRecordFlags() const
{
    // Optional parts are written only when their bit is set, and the reader asks the same bits. An
    // unset part takes no bytes in the file.
    unsigned int flags = 0;
    if (!name.isEmpty())
        flags |= NodeRecordFlag::HasName;
    if (expanded)
        flags |= NodeRecordFlag::Expanded;
    if (selected)
        flags |= NodeRecordFlag::Selected;
    if (clipType != ClipNone)
        flags |= NodeRecordFlag::HasClipType;
    if (laserSettings.op != LaserSettings::None)
        flags |= NodeRecordFlag::HasLaser;
    return flags;
}

void CarvingGroup::takeSharedRecordFlags(unsigned int flags)
{
    expanded = (flags & NodeRecordFlag::Expanded) != 0;
    selected = (flags & NodeRecordFlag::Selected) != 0;
    // Only a provisional value: a clip-type byte read later by readNameAndClip() replaces it.
    if (flags & NodeRecordFlag::OldClipInclusive)
        clipType = ClipInclusive;
}

bool CarvingGroup::writeNameAndClip(Fio* fio, unsigned int flags) const
{
    if ((flags & NodeRecordFlag::HasName) && !fio->writeString(name))
        return false;
    return !(flags & NodeRecordFlag::HasClipType) || fio->writeByte(static_cast<unsigned char>(clipType));
}

bool CarvingGroup::readNameAndClip(Fio* fio, unsigned int flags)
{
    if (flags & NodeRecordFlag::HasName) {
        if (!fio->readString(&name))
            return false;
    } else {
        // A new node is called "Unnamed", so without this a group saved with an empty name would
        // come back with that one.
        name.clear();
    }
    if (flags & NodeRecordFlag::HasClipType) {
        unsigned int clip = 0;
        if (!fio->readByte(&clip))
            return false;
        // Values above 2 have no meaning as a clip type and are read as ClipNone.
        clipType = clip <= ClipExclusive ? static_cast<ClipType>(clip) : ClipNone;
    }
    return true;
}

bool CarvingGroup::saveRecord(Fio* fio, unsigned short magic, unsigned short version, unsigned int flags,
    const QList<CarvingNode*>& members, const std::function<bool()>& kindData) const
{
    bool written = false;
    // The tag lets a group that is reached twice be written once: `written` comes back true the
    // second time and the reference alone is enough.
    if (!fio->writeMagic(magic, version) || !fio->writeTag(magic, const_cast<CarvingGroup*>(this), &written))
        return false;
    if (written)
        return true;
    // Flags, merge type and member count go in the order readRecordFields() reads them; changing
    // one side alone breaks every file.
    if (!fio->writeInt(static_cast<int>(flags)) || !fio->writeByte(static_cast<unsigned char>(mergeType)) ||
        !fio->writeInt(static_cast<int>(members.size())))
        return false;
    // Members are saved without a filter, so a nested group is written with all its children.
    for (const CarvingNode* member : members)
        if (!member->save(fio))
            return false;
    if (!writeNameAndClip(fio, flags) || (kindData && !kindData()))
        return false;
    if ((flags & NodeRecordFlag::HasLaser) && !laserSettings.saveTo(fio))
        return false;
    return fio->errorText.isEmpty();
}

// Returns null without an error when the magic is of another kind, which lets the dispatcher try
// the next loader. A version above the newest known is an error instead.
template <class G>
G* CarvingGroup::loadRecord(Fio* fio, unsigned short magic, unsigned short version, unsigned short kind,
    unsigned short newest, CarvingBoard* board, int face,
    const std::function<G*(G* group, CarvingRecordScope& scope)>& body)
{
    if (magic != kind)
        return nullptr;
    if (version > newest) {
        fio->setError(QString::fromLatin1(Fio::newerVersionText()));
        return nullptr;
    }
    CarvingRecordScope scope;
    void* known = nullptr;
    if (!scope.readTag(fio, kind, &known))
        return nullptr;
    // The known group may still be in the middle of its own read; readRecordMember() refuses it in
    // that case.
    if (known)
        return static_cast<G*>(known);
    auto* group = new G(nullptr, face, nullptr);
    group->setBoard(board);
    // Tag and scope entry both come before the body: members can then refer to this group, and a
    // failure inside the body frees it.
    fio->setTag(kind, group);
    scope.made(group, kind);
    return body(group, scope);
}

// The template's body is visible only in this source file, so other files can link just to the
// kinds instantiated here.
template CarvingGroup* CarvingGroup::loadRecord<CarvingGroup>(Fio*, unsigned short, unsigned short, unsigned short,
    unsigned short, CarvingBoard*, int, const std::function<CarvingGroup*(CarvingGroup*, CarvingRecordScope&)>&);
template CarvingVectorGroup* CarvingGroup::loadRecord<CarvingVectorGroup>(Fio*, unsigned short, unsigned short,
    unsigned short, unsigned short, CarvingBoard*, int,
    const std::function<CarvingVectorGroup*(CarvingVectorGroup*, CarvingRecordScope&)>&);

bool CarvingGroup::readRecordFields(Fio* fio, unsigned int* flags, int* count)
{
    unsigned int merge = 0;
    if (!fio->readInt(flags) || !fio->readByte(&merge) || !fio->readInt(count))
        return false;
    mergeType = static_cast<int>(merge);
    takeSharedRecordFlags(*flags);
    // A negative count can only come from a damaged record. The fields read so far are set, and
    // the caller is expected to fail the scope.
    return *count >= 0;
}

CarvingNode* CarvingGroup::readRecordMember(Fio* fio, CarvingBoard* board, int face, MemberReader reader)
{
    CarvingNode* member = reader(fio, board, face, true);
    // A member found by its tag that already sits somewhere (this group, an
    // ancestor, another list) would be in two lists at once.
    if (!member || isPlaced(member))
        return nullptr;
    CarvingRecordScope::place(member, board);
    // Sets the upward link only; the caller still has to append the member to the list it keeps.
    member->parent = this;
    return member;
}

bool CarvingGroup::finishRecord(Fio* fio, unsigned int flags)
{
    if ((flags & NodeRecordFlag::HasLaser) && !laserSettings.loadFrom(fio))
        return false;
    // Set at the very end because reading the members has changed it for their own records.
    CarvingRecordScope::lastFresh = true;
    return true;
}

bool CarvingGroup::save(Fio* fio, const QList<CarvingNode*>* filter) const
{
    unsigned int flags = sharedRecordFlags();
    if (locked)
        flags |= NodeRecordFlag::Locked;
    if (operationGroup)
        flags |= NodeRecordFlag::OperationGroup;
    flags |= (static_cast<unsigned int>(operationKind) << NodeRecordFlag::OperationKindShift) &
             NodeRecordFlag::OperationKindMask;
    QList<CarvingNode*> written;
    // The filter is applied to the direct children, and the count in the record is that of the
    // ones kept.
    for (CarvingNode* child : children)
        if (!filter || filter->contains(child))
            written.append(child);
    return saveRecord(fio, GroupMagic, GroupVersion, flags, written, {});
}

CarvingGroup* CarvingGroup::load(Fio* fio, unsigned short magic, unsigned short version, CarvingBoard* board, int face)
{
    const auto body = [&](CarvingGroup* group, CarvingRecordScope& scope) -> CarvingGroup* {
        unsigned int flags = 0;
        int count = 0;
        bool ok = group->readRecordFields(fio, &flags, &count);
        group->locked = (flags & NodeRecordFlag::Locked) != 0;
        group->operationGroup = (flags & NodeRecordFlag::OperationGroup) != 0;
        group->operationKind =
            static_cast<int>((flags & NodeRecordFlag::OperationKindMask) >> NodeRecordFlag::OperationKindShift);
        // The loop ends at the first member that cannot be read or is already placed, so a huge
        // count in a damaged record costs no more than the members present.
        for (int i = 0; ok && i < count; ++i) {
            CarvingNode* child = group->readRecordMember(fio, board, face, &CarvingNode::load);
            ok = child != nullptr;
            if (ok)
                group->children.append(child);
        }
        if (ok && group->readNameAndClip(fio, flags) && group->finishRecord(fio, flags))
            return group;
        // Deletes the group with every member made under it, so `group` must not be used
        // afterwards. It also sets the corrupted text when no error was reported yet, as for a
        // member placed twice.
        scope.fail(fio);
        return nullptr;
    };
    return loadRecord<CarvingGroup>(fio, magic, version, GroupMagic, GroupVersion, board, face, body);
}
