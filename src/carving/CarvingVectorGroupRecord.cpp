// The vector group record: its flags, members, region data and laser settings.
#include "carving/CarvingVectorGroup.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingRecordScope.h"
#include "carving/CarvingVectorGroupData.h"

#include "core/Fio.h"

#include <QDebug>

#include <memory>

namespace {

constexpr unsigned short Magic = 30311;
constexpr unsigned short Version = 2;

// Beside the flags every group record shares (CarvingGroup's).
namespace GroupRecordFlag {
enum Flag : unsigned int {
    Conform = 1u << 5,
    HasLaser = 1u << 9,
};
} // namespace GroupRecordFlag

CarvingVectorGroup::MemberReader s_memberReader = nullptr;

} // namespace

void CarvingVectorGroup::setMemberReader(MemberReader reader)
{
    s_memberReader = reader;
}

bool CarvingVectorGroup::save(Fio* fio) const
{
    bool written = false;
    if (!fio->writeMagic(Magic, Version) ||
        !fio->writeTag(Magic, const_cast<CarvingVectorGroup*>(this), &written))
        return false;
    if (written)
        return true;
    unsigned int flags = sharedRecordFlags();
    if (conform)
        flags |= GroupRecordFlag::Conform;
    if (!fio->writeInt(static_cast<int>(flags)) || !fio->writeByte(static_cast<unsigned char>(mergeType)) ||
        !fio->writeInt(static_cast<int>(children.size())))
        return false;
    for (const CarvingNode* member : children)
        if (!member->save(fio))
            return false;
    if (!writeNameAndClip(fio, flags))
        return false;
    if (!vectorGroupData) {
        fio->setError(QStringLiteral("Vector group has no region data"));
        return false;
    }
    if (!vectorGroupData->save(fio))
        return false;
    if ((flags & GroupRecordFlag::HasLaser) && !laserSettings.saveTo(fio))
        return false;
    return fio->errorText.isEmpty();
}

bool CarvingVectorGroup::save(Fio* fio, const QList<CarvingNode*>* filter) const
{
    if (!filter)
        return save(fio);
    // There is no filtered vector group record: the group's fields and all
    // its members go as a plain group.
    return CarvingGroup::save(fio, nullptr);
}

CarvingVectorGroup* CarvingVectorGroup::load(Fio* fio, unsigned short magic, unsigned short version,
                                             CarvingBoard* board, int face)
{
    if (magic != Magic)
        return nullptr;
    if (version > Version) {
        fio->setError(QString::fromLatin1(Fio::newerVersionText()));
        return nullptr;
    }
    CarvingRecordScope scope;
    if (scope.tooDeep()) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    void* known = nullptr;
    if (!fio->readTag(Magic, &known))
        return nullptr;
    if (known) {
        CarvingRecordScope::lastFresh = false;
        return static_cast<CarvingVectorGroup*>(known);
    }

    auto* group = new CarvingVectorGroup(nullptr, face, nullptr);
    group->setBoard(board);
    // The maker's data is replaced by the record's.
    delete group->vectorGroupData;
    group->vectorGroupData = nullptr;
    fio->setTag(Magic, group);
    scope.made(group, Magic);
    // A failed record takes the members read so far with it: those another
    // member reader made first, then everything this read made.
    auto fail = [&]() -> CarvingVectorGroup* {
        const QList<CarvingNode*> read = group->children + group->refusedMembers;
        group->refusedMembers.clear();
        scope.undoRecorded();
        for (CarvingNode* member : read)
            if (!scope.madeHere(member))
                delete member;
        scope.fail(fio);
        return nullptr;
    };

    unsigned int flags = 0;
    unsigned int merge = 0;
    int count = 0;
    if (!fio->readInt(&flags) || !fio->readByte(&merge) || !fio->readInt(&count))
        return fail();
    group->mergeType = int(merge);
    group->takeSharedRecordFlags(flags);
    group->conform = (flags & GroupRecordFlag::Conform) != 0;
    if (count < 0) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return fail();
    }
    const MemberReader reader = s_memberReader ? s_memberReader : &CarvingNode::load;
    for (int i = 0; i < count; ++i) {
        CarvingNode* member = reader(fio, board, face, true);
        if (!member)
            return fail();
        // A member found by its tag that already sits somewhere would be in
        // two lists at once.
        if (isPlaced(member))
            return fail();
        CarvingRecordScope::place(member, board);
        member->parent = group;
        if (!group->addNode(member, static_cast<int>(group->children.size()), false)) {
            // Kept on the face beside the group rather than lost with the
            // next save.
            member->parent = nullptr;
            qWarning().noquote() << "vector group: kept" << member->name << "outside the group";
            group->refusedMembers.append(member);
        }
    }
    if (!group->readNameAndClip(fio, flags))
        return fail();
    CarvingVectorGroupData* data = CarvingVectorGroupData::load(fio, board);
    if (!data)
        return fail();
    group->vectorGroupData = data;
    data->bind(group);
    if ((flags & GroupRecordFlag::HasLaser) && !group->laserSettings.loadFrom(fio))
        return fail();
    CarvingRecordScope::lastFresh = true;
    return group;
}

void CarvingVectorGroup::placeRefusedMembers()
{
    if (!_board)
        return;
    int at = parent ? parent->findNode(this) : _board->findNode(this);
    if (at < 0)
        return;
    for (CarvingNode* member : std::as_const(refusedMembers)) {
        ++at;
        member->parent = parent;
        if (parent)
            parent->addNode(member, at, false);
        else
            _board->addNode(member, at, false);
    }
    refusedMembers.clear();
}
