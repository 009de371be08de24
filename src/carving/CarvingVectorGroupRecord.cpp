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

namespace GroupRecordFlag {
enum Flag : unsigned int {
    HasName = 1u << 0,
    Expanded = 1u << 1,
    Selected = 1u << 2,
    // Older writers: clip type 1 without a clip-type byte.
    OldClipInclusive = 1u << 3,
    HasClipType = 1u << 4,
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
    unsigned int flags = 0;
    if (!name.isEmpty())
        flags |= GroupRecordFlag::HasName;
    if (expanded)
        flags |= GroupRecordFlag::Expanded;
    if (selected)
        flags |= GroupRecordFlag::Selected;
    if (clipType != ClipNone)
        flags |= GroupRecordFlag::HasClipType;
    if (conform)
        flags |= GroupRecordFlag::Conform;
    if (laserSettings.op != LaserSettings::None)
        flags |= GroupRecordFlag::HasLaser;
    if (!fio->writeInt(static_cast<int>(flags)) || !fio->writeByte(static_cast<unsigned char>(mergeType)) ||
        !fio->writeInt(static_cast<int>(children.size())))
        return false;
    for (const CarvingNode* member : children)
        if (!member->save(fio))
            return false;
    if ((flags & GroupRecordFlag::HasName) && !fio->writeString(name))
        return false;
    if ((flags & GroupRecordFlag::HasClipType) && !fio->writeByte(static_cast<unsigned char>(clipType)))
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
    group->expanded = (flags & GroupRecordFlag::Expanded) != 0;
    group->selected = (flags & GroupRecordFlag::Selected) != 0;
    group->conform = (flags & GroupRecordFlag::Conform) != 0;
    if (flags & GroupRecordFlag::OldClipInclusive)
        group->clipType = ClipInclusive;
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
        member->parent = group;
        if (!group->addNode(member, static_cast<int>(group->children.size()), false)) {
            // Kept on the face beside the group rather than lost with the
            // next save.
            member->parent = nullptr;
            qWarning().noquote() << "vector group: kept" << member->name << "outside the group";
            group->refusedMembers.append(member);
        }
    }
    if (flags & GroupRecordFlag::HasName) {
        if (!fio->readString(&group->name))
            return fail();
    } else {
        group->name.clear();
    }
    if (flags & GroupRecordFlag::HasClipType) {
        unsigned int clip = 0;
        if (!fio->readByte(&clip))
            return fail();
        group->clipType = clip <= ClipExclusive ? static_cast<ClipType>(clip) : ClipNone;
    }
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
