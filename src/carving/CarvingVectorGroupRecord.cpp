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

// The one flag of its own beside those every group record shares (CarvingGroup's).
constexpr unsigned int VectorGroupConform = 1u << 5;

CarvingVectorGroup::MemberReader s_memberReader = nullptr;

} // namespace

void CarvingVectorGroup::setMemberReader(MemberReader reader)
{
    s_memberReader = reader;
}

bool CarvingVectorGroup::save(Fio* fio) const
{
    unsigned int flags = sharedRecordFlags();
    if (conform)
        flags |= VectorGroupConform;
    return saveRecord(fio, Magic, Version, flags, children, [this, fio] {
        if (!vectorGroupData) {
            fio->setError(QStringLiteral("Vector group has no region data"));
            return false;
        }
        return vectorGroupData->save(fio);
    });
}

bool CarvingVectorGroup::save(Fio* fio, const QList<CarvingNode*>* filter) const
{
    if (!filter)
        return save(fio);
    // There is no filtered vector group record: the group's fields and all
    // its members go as a plain group.
    return CarvingGroup::save(fio, nullptr);
}

CarvingVectorGroup* CarvingVectorGroup::load(
    Fio* fio, unsigned short magic, unsigned short version, CarvingBoard* board, int face)
{
    const auto body = [&](CarvingVectorGroup* group, CarvingRecordScope& scope) -> CarvingVectorGroup* {
        // The maker's data is replaced by the record's.
        delete group->vectorGroupData;
        group->vectorGroupData = nullptr;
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
        int count = 0;
        if (!group->readRecordFields(fio, &flags, &count))
            return fail();
        group->conform = (flags & VectorGroupConform) != 0;
        const MemberReader reader = s_memberReader ? s_memberReader : &CarvingNode::load;
        for (int i = 0; i < count; ++i) {
            CarvingNode* member = group->readRecordMember(fio, board, face, reader);
            if (!member)
                return fail();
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
        return group->finishRecord(fio, flags) ? group : fail();
    };
    return loadRecord<CarvingVectorGroup>(fio, magic, version, Magic, Version, board, face, body);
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
