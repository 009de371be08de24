// Vector groups: the data swap with its undo and the record of magic 30311.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"

#include "core/Fio.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Region data that writes one marker byte.
class TestData : public CarvingVectorGroupData {
public:
    // Counts the instances alive in the whole process, so a test can compare two readings to tell
    // a leak from a full release.
    static inline int live = 0;
    TestData() { ++live; }
    ~TestData() override { --live; }
    bool save(Fio* fio) const override { return fio->writeByte(0x5A); }
    // Remembers the group it is handed, so a test can check that a loaded group bound its data to
    // itself.
    void bind(CarvingVectorGroup* g) override { group = g; }
    bool init(CarvingVectorGroup*, const QList<CarvingNode*>&) override { return true; }
    CarvingVectorGroup* group = nullptr;
};

CarvingVectorGroupData* makeData()
{
    return new TestData;
}

// Accepts the one byte TestData::save writes, 0x5A; a short read or another value sets an error
// and yields null.
CarvingVectorGroupData* loadData(Fio* fio, CarvingBoard*)
{
    unsigned int marker = 0;
    if (!fio->readByte(&marker) || marker != 0x5A) {
        fio->setError(QStringLiteral("bad test data"));
        return nullptr;
    }
    return new TestData;
}

// Test members: one byte of carving type, then a closed flag.
CarvingNode* readMember(Fio* fio, CarvingBoard* board, int face, bool)
{
    // The bytes 05 01 give a closed carving of type 5 named member5; a record cut short gives
    // null.
    unsigned int type = 0;
    bool closed = false;
    if (!fio->readByte(&type) || !fio->readByte(&closed))
        return nullptr;
    auto* c = new Carving(nullptr, face, Carving::Type(type));
    c->setBoard(board);
    c->closed = closed;
    c->name = QStringLiteral("member%1").arg(type);
    return c;
}

class VectorGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These hooks are static and supply the groups' data and members, so they must be in place
        // before a test creates or loads its first group.
        CarvingVectorGroupData::setMaker(makeData);
        CarvingVectorGroupData::setLoader(loadData);
        CarvingVectorGroup::setMemberReader(readMember);
    }
    void TearDown() override
    {
        // Nodes go while the hooks and the board still stand, last added first, so members added
        // after their group are deleted before it.
        while (!owned.empty())
            owned.pop_back();
        CarvingVectorGroupData::setMaker(nullptr);
        CarvingVectorGroupData::setLoader(nullptr);
        CarvingVectorGroup::setMemberReader(nullptr);
    }
    static QByteArray write(const std::function<bool(Fio*)>& body)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        // A failing body marks the test as failed but does not stop it, so the bytes written so
        // far are still returned.
        EXPECT_TRUE(body(&fio));
        fio.close();
        return bytes;
    }
    // Takes magic and version off the front, then leaves the rest of the record to load. The
    // result is null on failure; otherwise the fixture owns the group and callers must not delete
    // it. The bytes come by value because QBuffer needs an array it may modify.
    CarvingVectorGroup* read(QByteArray bytes, QString* error = nullptr)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Fio fio(buffer, Fio::Read);
        unsigned short magic = 0, version = 0;
        CarvingVectorGroup* g = nullptr;
        if (fio.readMagic(&magic, &version))
            g = CarvingVectorGroup::load(&fio, magic, version, &board, 0);
        // Copied after a success too, so a string reused between reads does not keep an earlier
        // error.
        if (error)
            *error = fio.errorText;
        if (g)
            owned.emplace_back(g);
        return g;
    }

    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

TEST_F(VectorGroups, AFreshGroupsRecordHasNameAndExpandedFlags)
{
    auto* g = new CarvingVectorGroup(&board, 0, nullptr);
    owned.emplace_back(g);
    EXPECT_FALSE(g->conform);
    EXPECT_TRUE(g->expanded);
    const QByteArray bytes = write([&](Fio* f) { return g->save(f); });
    // magic, version, tag 0, flags 0x3, merge type 1, count 0, name, data.
    const QByteArray expected = QByteArray::fromHex("7667000200000000000000030100000000") +
                                QByteArray::fromHex("000B") + "VectorGroup" + QByteArray::fromHex("5A");
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    CarvingVectorGroup* back = read(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, g->name);
    EXPECT_TRUE(back->expanded);
    EXPECT_EQ(back->mergeType, g->mergeType);
    EXPECT_NE(back->vectorGroupData, nullptr);
    // The cast holds because loadData makes nothing but TestData.
    EXPECT_EQ(static_cast<TestData*>(back->vectorGroupData)->group, back);
}

TEST_F(VectorGroups, WrittenTwiceTheSecondIsTheTagAlone)
{
    auto* g = new CarvingVectorGroup(&board, 0, nullptr);
    owned.emplace_back(g);
    QByteArray once = write([&](Fio* f) { return g->save(f); });
    // Each write call has its own Fio and starts with a full record again, so it is the Fio that
    // remembers what was written, not the group. The repeat takes 8 bytes: magic 7667, version
    // 0002 and the four-byte tag 0.
    QByteArray twice = write([&](Fio* f) { return g->save(f) && g->save(f); });
    EXPECT_EQ(twice.size(), once.size() + 8);
    EXPECT_EQ(twice.right(8).toHex(), QByteArray("7667000200000000"));
}

TEST_F(VectorGroups, VersionsAndOldClipBits)
{
    QString error;
    // Just a header of version 3, one above the version that save writes.
    EXPECT_EQ(read(QByteArray::fromHex("76670003"), &error), nullptr);
    EXPECT_EQ(error, QString::fromLatin1(Fio::newerVersionText()));

    // Version 1, flags bit 3 without bit 4: clip type 1 and no clip byte.
    const QByteArray v1 = QByteArray::fromHex("76670001000000000000000A0400000000") + QByteArray::fromHex("5A");
    // Flags 0xA are bits 1 and 3. Bit 1 means expanded, and with bit 0 clear no name is stored, so
    // the data byte follows the count directly.
    CarvingVectorGroup* g = read(v1, &error);
    ASSERT_NE(g, nullptr) << error.toStdString();
    EXPECT_EQ(g->clipType, CarvingNode::ClipInclusive);
    EXPECT_EQ(g->mergeType, 4);
    EXPECT_TRUE(g->expanded);
    EXPECT_TRUE(g->name.isEmpty());
    // A count of FFFFFFFF with no members behind it must end in null, not in a group.
    EXPECT_EQ(read(QByteArray::fromHex("76670002000000000000000A04FFFFFFFF")), nullptr);
}

TEST_F(VectorGroups, ConformClipAndLaserSettingsRoundTrip)
{
    auto* g = new CarvingVectorGroup(&board, 0, nullptr);
    owned.emplace_back(g);
    // A new group has this off, so a flag lost on the way would show.
    g->conform = true;
    // Not ClipInclusive, which the old record implies by a flag bit alone, so the type itself has
    // to survive the file.
    g->setClipType(CarvingNode::ClipExclusive);
    LaserSettings etch;
    etch.op = LaserSettings::Etch;
    etch.etch.power = 35;
    g->setLaserSettings(etch, false);
    CarvingVectorGroup* back = read(write([&](Fio* f) { return g->save(f); }));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->conform);
    EXPECT_EQ(back->clipType, CarvingNode::ClipExclusive);
    EXPECT_TRUE(back->laserSettings.identicalTo(etch));
}

TEST_F(VectorGroups, ARefusedMemberStaysOnTheFace)
{
    // Members: a closed outline (joins) and a drill (refused).
    const QByteArray bytes = QByteArray::fromHex("7667000200000000000000020100000002") +
                             QByteArray::fromHex("0201") + QByteArray::fromHex("0501") + QByteArray::fromHex("5A");
    CarvingVectorGroup* g = read(bytes);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->children.size(), 1);
    ASSERT_EQ(g->refusedMembers.size(), 1);
    CarvingNode* drill = g->refusedMembers.first();
    // read() has already put the group in owned; adding both members after it makes TearDown
    // delete them first.
    owned.emplace_back(g->children.first());
    owned.emplace_back(drill);
    ASSERT_TRUE(board.addNode(g, 0, false));
    g->placeRefusedMembers();
    EXPECT_EQ(board.root(), (QList<CarvingNode*>{g, drill}));
    EXPECT_EQ(drill->parent, nullptr);
    // owned deletes both nodes later, so they leave the board here. The drill at place 1 goes
    // first, while the group still holds place 0.
    board.takeNode(drill, 1, false);
    board.takeNode(g, 0, false);
}

TEST_F(VectorGroups, SetDataUndoesAndRedoes)
{
    auto* g = new CarvingVectorGroup(&board, 0, nullptr);
    owned.emplace_back(g);
    CarvingVectorGroupData* old = g->vectorGroupData;
    auto* fresh = new TestData;
    // The two checkpoints enclose the swap, so one undo reverts it and one redo repeats it. Both
    // must bring back the same objects, hence the pointer comparisons.
    board.history->checkPoint(QStringLiteral("before"));
    g->setData(fresh);
    board.history->checkPoint(QStringLiteral("data"));
    EXPECT_EQ(g->vectorGroupData, fresh);
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_EQ(g->vectorGroupData, old);
    EXPECT_TRUE(board.needsRender);
    ASSERT_TRUE(board.history->redo(nullptr));
    EXPECT_EQ(g->vectorGroupData, fresh);
}

// Data replaced through setData is released when the group dies before the
// history drops the event, whether the replacement was undone or not.
TEST_F(VectorGroups, DestroyedGroupReleasesDataHeldByItsEvents)
{
    for (bool undoFirst : {false, true}) {
        SCOPED_TRACE(undoFirst);
        // The count is static and carries over between passes, so it is compared with a reading
        // and not with zero.
        const int before = TestData::live;
        auto* g = new CarvingVectorGroup(&board, 0, nullptr);
        board.history->checkPoint(QStringLiteral("before"));
        g->setData(new TestData);
        // Three data objects now exist: the maker's and two replacements. Without an undo the
        // group holds the last one; after it, the first.
        g->setData(new TestData);
        board.history->checkPoint(QStringLiteral("data"));
        if (undoFirst) {
            ASSERT_TRUE(board.history->undo(nullptr, false));
        }
        // Deleted by hand and kept out of owned, because the group has to die while the history
        // still holds its events.
        delete g;
        EXPECT_EQ(TestData::live, before);
        // Dropping the events must not release the data again, which would push the count below
        // its starting value.
        board.history->clear();
        EXPECT_EQ(TestData::live, before);
    }
}

} // namespace
