// Node records: the dispatcher, group and carving records, older versions,
// shared nodes, digests and damaged input.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingRecordScope.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"

#include "core/Fio.h"
#include "core/Md5.h"
#include "core/RecordChecksumTrailer.h"

#include "bits/Bit.h"
#include "support/LogCapture.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace noderecordtest {

namespace {

Pattern flatPattern(int w, int h, float rise)
{
    std::vector<float> cells(size_t(w) * h, 1000.0f);
    Pattern p(QStringLiteral("Relief"), w, h, cells.data(), 1048576, 0, 0, 0, 0);
    p.body->rise = rise;
    return p;
}

QByteArray be32(qint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

QByteArray be16(qint16 v)
{
    QByteArray b(2, 0);
    qToBigEndian(v, b.data());
    return b;
}

// Bytes written after `tagsBefore` shared objects already took their ids,
// so a nested record can be pasted into a hand-built stream.
QByteArray writtenAfterTags(int tagsBefore, const std::function<bool(Fio*)>& body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Fio fio(buffer, Fio::Write);
    // Each placeholder is a separate int, so each takes an id of its own and writes a four-byte
    // tag, which is cut off again at the end. The vector has to live until body has run, or a
    // later object could reuse an address that already has an id.
    std::vector<int> dummies(size_t(tagsBefore) + 1);
    for (int i = 0; i < tagsBefore; ++i) {
        bool written = false;
        fio.writeTag(1, &dummies[size_t(i)], &written);
    }
    EXPECT_TRUE(body(&fio)) << fio.errorText.toStdString();
    fio.close();
    return bytes.mid(4 * tagsBefore);
}

class NodeRecords : public ::testing::Test {
protected:
    // Frees both the nodes made by reading and those still on the six faces of the board, so tests
    // create nodes without deleting them. A node listed twice in read would be freed twice; a test
    // that reads one object through two records must drop the extra entry.
    void TearDown() override
    {
        CarvingNode::destroyNodes(read);
        QList<CarvingNode*> mine;
        for (int f = 0; f < 6; ++f)
            mine += board.root(f);
        CarvingNode::destroyNodes(mine);
    }

    static QByteArray write(const std::function<bool(Fio*)>& body)
    {
        return writtenAfterTags(0, body);
    }

    // Reads root records until the bytes end; the first error text.
    QString readAll(QByteArray bytes, QList<CarvingNode*>* nodes = nullptr, bool* atEnd = nullptr)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Fio fio(buffer, Fio::Read);
        // Stops at the first error, at a null node or at the end of the bytes. Nodes read before
        // an error stay in the list and are freed in TearDown. The atEnd result is worth checking
        // apart from the error, as it shows that a reader took exactly the bytes of its records.
        while (fio.errorText.isEmpty() && fio.tell() < bytes.size()) {
            CarvingNode* n = CarvingNode::load(&fio, &readBoard, 0, true);
            if (!n)
                break;
            read.append(n);
            if (nodes)
                nodes->append(n);
        }
        if (atEnd)
            *atEnd = fio.tell() == bytes.size();
        return fio.errorText;
    }

    // Null means that the first record failed, with the reason in error. A node that is returned
    // belongs to the fixture and must not be deleted by the caller.
    CarvingNode* readOne(const QByteArray& bytes, QString* error = nullptr)
    {
        QList<CarvingNode*> nodes;
        const QString e = readAll(bytes, &nodes);
        if (error)
            *error = e;
        return nodes.isEmpty() ? nullptr : nodes.first();
    }

    // Builds the shape on face 0 of the board, where TearDown frees it. Vertices are appended by
    // hand and so need inList set as well. The closing flags come before updateVertices, which
    // then works on the finished shape.
    Carving* outline(std::initializer_list<QPointF> points, bool closedShape)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            v->inList = true;
        }
        c->autoClose = closedShape;
        c->closed = closedShape;
        c->updateVertices(false);
        return c;
    }

    // A hand-built carving record up to and with its default cut: type 2,
    // flags as given, no vertices, no zones, a fresh cut of the depth.
    QByteArray carvingHead(unsigned short version, unsigned int flags, unsigned int flags2, int zones = 0,
                           double depth = 0, unsigned char type = 2, unsigned char mode = 2)
    {
        QByteArray b = QByteArray::fromHex("637D") + be16(qint16(version)) + be32(0);
        b += QByteArray(1, char(type)) + be32(qint32(flags)) + be32(qint32(flags2)) + be16(0);
        b += QByteArray(1, char(mode)) + QByteArray::fromHex("0100") + be32(0) + be32(zones);
        Carving scratch(nullptr, 0, Carving::VectorOutline);
        // The carving being built holds id 0, so its cut is written as the second shared object
        // and gets id 1. Written on its own, the cut would repeat the carving's id. Whatever is
        // pasted in after the cut starts at id 2.
        b += writtenAfterTags(1, [&](Fio* f) {
            Cut cut(&scratch, nullptr, depth, 0, 0, 0);
            return cut.save(f);
        });
        return b;
    }

    TestBoard board;
    // Records are loaded onto a board of their own, so the nodes read never mix with the originals
    // they are compared to.
    TestBoard readBoard;
    QList<CarvingNode*> read;
};

const QString corrupted = QString::fromLatin1(Fio::corruptedText());

TEST_F(NodeRecords, AnEmptyGroupHasTheBytesWorkedByHand)
{
    auto* g = new CarvingGroup(&board, 0, nullptr);
    const QByteArray bytes = write([&](Fio* f) { return g->save(f); });
    // In order: head 7722, version 1, tag 0, flags 3, merge type 1, child count 0, then the name
    // with its 16-bit length. The name stands after the children, which matters to the tests that
    // insert a child by hand.
    const QByteArray expected = QByteArray::fromHex("7722000100000000000000030100000000") + be16(5) + "Group";
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    auto* back = dynamic_cast<CarvingGroup*>(readOne(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, QStringLiteral("Group"));
    EXPECT_TRUE(back->expanded);
    EXPECT_FALSE(back->selected);
    EXPECT_EQ(back->mergeType, int(CarvingNode::MergeNone));
    EXPECT_TRUE(back->children.isEmpty());
    EXPECT_EQ(back->board(), &readBoard);
}

TEST_F(NodeRecords, AStrayByteBeforeAChildIsSkippedOnceAndOnlyZeroOrOne)
{
    auto* g = new CarvingGroup(&board, 0, nullptr);
    Carving* c = outline({{0, 0}, {10, 0}}, false);
    c->moveTo(g, nullptr);
    const QByteArray bytes = write([&](Fio* f) { return g->save(f); });
    // The child record starts after head, tag, flags, merge type and count.
    const int child = 4 + 4 + 4 + 1 + 4;
    ASSERT_EQ(bytes.mid(child, 2).toHex(), QByteArray("637d"));
    struct Case {
        char stray;
        bool reads;
    };
    // The extra byte sits where the child's head, starting with 63, is expected. A 0 or a 1 there
    // is skipped and the child is read as usual, with no bytes left over. Any other value, such as
    // 5, makes the group corrupted.
    for (const Case& k : {Case{0, true}, Case{1, true}, Case{5, false}}) {
        QByteArray patched = bytes;
        patched.insert(child, k.stray);
        QList<CarvingNode*> nodes;
        bool atEnd = false;
        const QString error = readAll(patched, &nodes, &atEnd);
        if (k.reads) {
            ASSERT_EQ(nodes.size(), 1) << error.toStdString();
            auto* back = static_cast<CarvingGroup*>(nodes.first());
            ASSERT_EQ(back->children.size(), 1);
            EXPECT_EQ(back->children.first()->parent, back);
            EXPECT_TRUE(atEnd);
        } else {
            EXPECT_TRUE(nodes.isEmpty());
            EXPECT_EQ(error, corrupted);
        }
    }
}

TEST_F(NodeRecords, NewerRecordsAreRefusedWithTheNewerVersionText)
{
    // The versions are one above the newest known, 1 for groups and 11 for carvings. The forty
    // zero bytes behind them make sure that the refusal comes from the version and not from
    // running out of input.
    for (const QByteArray& head : {QByteArray::fromHex("77220002"), QByteArray::fromHex("637D000C")}) {
        QString error;
        EXPECT_EQ(readOne(head + QByteArray(40, 0), &error), nullptr);
        EXPECT_EQ(error, QString::fromLatin1(Fio::newerVersionText()));
    }
}

TEST_F(NodeRecords, ACarvingRecordStartsWithItsHeadAndTag)
{
    Carving* c = outline({{0, 0}, {10, 0}}, false);
    const QByteArray bytes = write([&](Fio* f) { return c->save(f); });
    EXPECT_EQ(bytes.left(8).toHex(), QByteArray("637d000b00000000"));
    // Written twice in one stream: the second is the head and the tag.
    const QByteArray twice = write([&](Fio* f) { return c->save(f) && c->save(f); });
    EXPECT_EQ(twice.size(), bytes.size() + 8);
    QList<CarvingNode*> nodes;
    EXPECT_TRUE(readAll(twice, &nodes).isEmpty());
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0], nodes[1]);
    // Both records gave the same object, so it is in the list twice. One entry is dropped, or
    // TearDown would free it twice.
    read.removeLast();
}

TEST_F(NodeRecords, AVersionTwoRecordEndsAfterTheTabValues)
{
    // The 0x40000 flag says that a name follows the cut. The atEnd check below shows that the
    // reader looks for neither an id nor a digest in a record this old.
    QByteArray bytes = carvingHead(2, 0x40000, 0) + be16(4) + "Line";
    bool atEnd = false;
    QList<CarvingNode*> nodes;
    EXPECT_TRUE(readAll(bytes, &nodes, &atEnd).isEmpty());
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_TRUE(atEnd);
    auto* c = static_cast<Carving*>(nodes.first());
    EXPECT_EQ(c->name, QStringLiteral("Line"));
    EXPECT_EQ(c->tabProfile(), int(Carving::TabNone));
    // No tab values: the tab depth is the board's thickness.
    EXPECT_DOUBLE_EQ(c->tabDepth, 96);
    EXPECT_TRUE(c->carvingId.isEmpty());
}

TEST_F(NodeRecords, AVersionFourRecordHasTheIdButNoTiltAngles)
{
    // After the tab values: the id text, then flag-word-2 items (none), then
    // the digest of the bytes after the tag.
    QByteArray bytes = carvingHead(4, 0, 0) + be16(3) + "XYZ";
    Md5 md5;
    // The first 8 bytes are the head, the version and the tag. They are left out because the
    // digest does not cover them. It also has to be computed before the trailer is appended, as it
    // does not cover itself.
    md5.addBlock(reinterpret_cast<const unsigned char*>(bytes.constData()) + 8,
                 static_cast<unsigned int>(bytes.size() - 8));
    const QString digest = RecordChecksumTrailer::fromDigest(md5.finish());
    bytes += be16(qint16(digest.size())) + digest.toLatin1();
    bool atEnd = false;
    QList<CarvingNode*> nodes;
    const QString error = readAll(bytes, &nodes, &atEnd);
    ASSERT_EQ(nodes.size(), 1) << error.toStdString();
    EXPECT_TRUE(atEnd);
    auto* c = static_cast<Carving*>(nodes.first());
    EXPECT_EQ(c->carvingId.toString(), QStringLiteral("XYZ"));
    EXPECT_FLOAT_EQ(c->hTiltAngle, 0);
}

TEST_F(NodeRecords, TheDepthWarningIsShownOncePerStream)
{
    // Two regions cut 50 units deep with a bit that reaches 0.1 inch.
    Bit shallow;
    // At 128 units per inch 0.1 inch is 12.8 units, so both cuts of 50 are too deep. The bit is
    // set on readBoard because the warning is raised while reading.
    shallow.description.maxDepth = 0.1f;
    readBoard.bit = &shallow;
    const QByteArray two = write([&](Fio* f) {
        for (int i = 0; i < 2; ++i) {
            Carving c(nullptr, 0, Carving::VectorOutline);
            c.region = true;
            c.defaultCut = c.currentCut = new Cut(&c, nullptr, 50, 0, 0, 0);
            if (!c.save(f))
                return false;
        }
        return true;
    });
    LogCapture log;
    QList<CarvingNode*> nodes;
    EXPECT_TRUE(readAll(two, &nodes).isEmpty());
    ASSERT_EQ(nodes.size(), 2);
    // Both carvings go past the limit and come from one Fio, so a count of 2 would mean a warning
    // for each carving and 0 a lost one.
    int shown = 0;
    for (const QString& line : log.lines())
        if (line.contains(QStringLiteral("Maximum Depth Exceeded")))
            ++shown;
    EXPECT_EQ(shown, 1);
    // The bit is a local variable, and TearDown still works with the board after it is gone.
    readBoard.bit = nullptr;
}

TEST_F(NodeRecords, AVersionOnePatternCarvingMigratesItsDepth)
{
    // Type 1 carries a pattern, announced by flag 0x20. Its bytes are written as if two ids were
    // taken, for the carving and its cut. The depth of 50 is read as a percentage: half of 64 is
    // 32 and half of 32 is 16, and both expected depths are half a unit more.
    QByteArray bytes = carvingHead(1, 0x20, 0, 0, 50, 1, 1);
    bytes += writtenAfterTags(2, [](Fio* f) { return flatPattern(4, 4, 0.5f).save(f, nullptr); });
    auto* c = static_cast<Carving*>(readOne(bytes));
    ASSERT_NE(c, nullptr);
    // The stored percentage of 64 units (0.5 inch at 128 per inch).
    EXPECT_DOUBLE_EQ(c->defaultCut->depth.value(), 32.5);
    // Without a pattern the rise is a quarter inch: 32 units.
    auto* d = static_cast<Carving*>(readOne(carvingHead(1, 0, 0, 0, 50, 1, 1)));
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->defaultCut->depth.value(), 16.5);
}

TEST_F(NodeRecords, DamagedCarvingFieldsAreRefused)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString error;
    };
    // A version 3 record reaches the crop count before its digest.
    const QByteArray v3 = carvingHead(3, 0, 0x1000) + be16(0);
    const Case cases[] = {
        {"zone count 1", carvingHead(2, 0, 0, 1), QStringLiteral("Zone data no longer supported")},
        {"crop count 4097", v3 + be32(4097), corrupted},
        {"crop count -1", v3 + be32(-1), corrupted},
        {"type 0", carvingHead(2, 0, 0, 0, 0, 0), corrupted},
        {"type 9", carvingHead(2, 0, 0, 0, 0, 9), corrupted},
        // A master that is the carving itself (its own tag).
        {"self master", carvingHead(2, 0x100, 0) + QByteArray::fromHex("637D000B00000000"), corrupted},
        // A sweep mate that is the carving itself.
        {"self sweep mate", carvingHead(2, 0x4000000, 0) + QByteArray::fromHex("637D000B00000000"), corrupted},
        // A group holding itself.
        {"group in itself", QByteArray::fromHex("77220001000000000000000001000000017722000100000000"), corrupted},
        {"negative child count", QByteArray::fromHex("77220001000000000000000001FFFFFFFF"), corrupted},
        {"truncated", carvingHead(2, 0, 0).left(30), QStringLiteral("Premature end-of-file")},
    };
    // The exact text is compared, so a record refused for another reason than the one intended
    // still fails. The cases with a self reference use tag 0, the id of the object that is still
    // being read. The truncated case keeps 30 bytes, which is all that stands before the default
    // cut.
    for (const Case& k : cases) {
        QString error;
        EXPECT_EQ(readOne(k.bytes, &error), nullptr) << k.what;
        EXPECT_EQ(error, k.error) << k.what;
    }
}

TEST_F(NodeRecords, AChildThatIsAlreadyPlacedIsRefused)
{
    // A group whose second child is its first again, by its tag (ids:
    // group 0, carving 1).
    auto* g = new CarvingGroup(&board, 0, nullptr);
    Carving* c = outline({{0, 0}, {10, 0}}, false);
    c->moveTo(g, nullptr);
    QByteArray bytes = write([&](Fio* f) { return g->save(f); });
    const QByteArray name = be16(5) + "Group";
    ASSERT_TRUE(bytes.endsWith(name));
    // The reference goes in just before the name, where a second child would stand. The count at
    // offset 13, after head, version, tag, flags and merge type, is raised to 2; left at 1, the
    // reader would take the reference for the name.
    bytes.insert(bytes.size() - name.size(), QByteArray::fromHex("637D000B00000001"));
    bytes.replace(13, 4, be32(2));
    QString error;
    EXPECT_EQ(readOne(bytes, &error), nullptr);
    EXPECT_EQ(error, corrupted);
}

TEST_F(NodeRecords, DeepNestingFailsCleanly)
{
    QByteArray bytes;
    const int depth = 200;
    // Each level is a group with one child, itself a group, and an id of its own, so nothing but
    // the depth is wrong. The names that should follow the children are missing. A reader that
    // went all the way down would run out of bytes, so the corrupted text shows that it stopped
    // because of the nesting.
    for (int i = 0; i < depth; ++i)
        bytes += QByteArray::fromHex("77220001") + be32(i) + be32(0) + QByteArray(1, 1) + be32(1);
    bytes += QByteArray::fromHex("77220001") + be32(depth) + be32(0) + QByteArray(1, 1) + be32(0);
    QString error;
    EXPECT_EQ(readOne(bytes, &error), nullptr);
    EXPECT_EQ(error, corrupted);
}

TEST_F(NodeRecords, AChangedByteFailsTheDigest)
{
    Carving* c = outline({{0, 0}, {10, 0}}, false);
    c->name = QStringLiteral("Checked");
    const QByteArray bytes = write([&](Fio* f) { return c->save(f); });
    // The digest covers the bytes after the tag up to the trailer; its text
    // is that of the MD5 read as Base32 digits, "2" whenever the MD5 holds
    // a 0 or a 1 (no such digits).
    const QByteArray trailer = be16(1) + "2";
    ASSERT_TRUE(bytes.endsWith(trailer));
    const qsizetype at = bytes.indexOf("Checked");
    ASSERT_GT(at, 0);
    // A stored text that is not the computed one.
    QByteArray wrongText = bytes;
    wrongText[wrongText.size() - 1] = '3';
    QString error;
    EXPECT_EQ(readOne(wrongText, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Carving record failed its checksum"));
    // A changed name byte whose MD5 has neither 0 nor 1: the digests differ.
    bool tried = false;
    // Changes the first two letters of the name and keeps its length, so the record still parses
    // and only the digest can object. Changes whose MD5 holds a 0 or a 1 are passed over, since
    // their digest text would be "2" again and match the trailer. About one MD5 in 72 has neither
    // digit, so the 58 by 58 pairs leave plenty to find.
    for (char ch = 'A'; ch <= 'z' && !tried; ++ch) {
        for (char ch2 = 'A'; ch2 <= 'z' && !tried; ++ch2) {
            QByteArray changed = bytes;
            changed[at] = ch;
            changed[at + 1] = ch2;
            const QByteArray covered = changed.mid(8, changed.size() - 8 - trailer.size());
            Md5 digest;
            digest.addBlock(reinterpret_cast<const unsigned char*>(covered.constData()),
                            static_cast<unsigned int>(covered.size()));
            const QString md5 = digest.finish();
            if (md5.contains(QLatin1Char('0')) || md5.contains(QLatin1Char('1')))
                continue;
            tried = true;
            EXPECT_EQ(readOne(changed, &error), nullptr);
            EXPECT_EQ(error, QStringLiteral("Carving record failed its checksum"));
        }
    }
    // Without this the test would pass quietly if the search had found no usable change.
    EXPECT_TRUE(tried);
}

TEST_F(NodeRecords, AMasterInTheTreeIsWrittenOnceAndReadAsOneObject)
{
    Carving* m = outline({{0, 0}, {10, 0}, {10, 10}}, true);
    m->name = QStringLiteral("Master");
    auto* copy = new Carving(m, Carving::MirrorX, D<double>(), nullptr, -1);
    copy->name = QStringLiteral("Copy");
    // The copy stands first: the master is written inside it, then by tag.
    const QList<CarvingNode*> roots = board.root(0);
    ASSERT_EQ(roots.size(), 2);
    ASSERT_EQ(roots[0], copy);
    const QByteArray bytes = write([&](Fio* f) { return roots[0]->save(f) && roots[1]->save(f); });
    // The name occurs once in the bytes of both records, so the second root is only a reference to
    // the master already written inside the copy. Reading must then give the same object for the
    // copy's source and for the second root.
    EXPECT_EQ(bytes.count("Master"), 1);
    QList<CarvingNode*> nodes;
    EXPECT_TRUE(readAll(bytes, &nodes).isEmpty());
    ASSERT_EQ(nodes.size(), 2);
    auto* c0 = static_cast<Carving*>(nodes[0]);
    auto* c1 = static_cast<Carving*>(nodes[1]);
    EXPECT_EQ(c0->name, QStringLiteral("Copy"));
    EXPECT_EQ(c0->mirrorSource(), c1);
    EXPECT_EQ(c0->mirrorType(), int(Carving::MirrorX));
    EXPECT_TRUE(c1->mirrorCopies.contains(c0));
    // A linked family shares the master's cut; it belongs to the master.
    EXPECT_EQ(c1->defaultCut->carving, c1);

    // Written through a filter without the master: no master follows.
    const QList<CarvingNode*> filter{copy};
    const QByteArray alone = write([&](Fio* f) { return copy->save(f, &filter); });
    // The flags stand at offset 9, after head, version, tag and type. Bit 0x100 announces a
    // master, so it has to be clear when none is written, or the reader would take the next bytes
    // for one.
    const quint32 flags = qFromBigEndian<quint32>(alone.constData() + 9);
    EXPECT_EQ(flags & 0x100u, 0u);
    EXPECT_EQ(alone.count("Master"), 0);
}

TEST_F(NodeRecords, AVectorGroupWrittenWithAFilterReadsAsAPlainGroup)
{
    auto* vg = new CarvingVectorGroup(&board, 0, nullptr);
    Carving* a = outline({{0, 0}, {10, 0}, {10, 10}}, true);
    Carving* b = outline({{20, 0}, {30, 0}, {30, 10}}, true);
    a->name = QStringLiteral("A");
    b->name = QStringLiteral("B");
    ASSERT_TRUE(a->moveTo(vg, nullptr));
    ASSERT_TRUE(b->moveTo(vg, a));
    ASSERT_EQ(vg->children.size(), 2);
    // The filter names only the group, yet both children are written and read back in order. The
    // group takes the plain group head, so its own type is lost on reading.
    const QList<CarvingNode*> filter{vg};
    const QByteArray bytes = write([&](Fio* f) { return vg->save(f, &filter); });
    EXPECT_EQ(bytes.left(4).toHex(), QByteArray("77220001"));
    CarvingNode* back = readOne(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dynamic_cast<CarvingVectorGroup*>(back), nullptr);
    auto* g = static_cast<CarvingGroup*>(back);
    ASSERT_EQ(g->children.size(), 2);
    EXPECT_EQ(g->children[0]->name, QStringLiteral("A"));
    EXPECT_EQ(g->children[1]->name, QStringLiteral("B"));
}

TEST_F(NodeRecords, EveryFieldAndFlagRoundTrips)
{
    Carving* c = outline({{0, 0}, {100, 0}, {100, 50}}, true);
    c->name = QStringLiteral("All");
    c->hFlipped = c->vFlipped = c->selected = c->inverted = true;
    c->vCentered = c->hCentered = c->cutOut = c->cutHidden = c->hidden = true;
    c->cutInner = false;
    c->tiltMaskFallThrough = c->featherFlip = c->flattened = c->arcOval = c->locked = true;
    c->floorFeather = false;
    c->feather = 7;
    c->draft = 2;
    c->optLevel = 40;
    c->cutSize = 3;
    c->dither = 2;
    c->angle = -30;
    c->mergeType = CarvingNode::MergeSubtractive;
    c->clipType = CarvingNode::ClipExclusive;
    c->_tabProfile = Carving::TabRound;
    // The three tab lengths have fractions to show that they are cut off and not rounded: 12.9
    // comes back as 12 and 50.7 as 50. The second write at the end can match the first because the
    // values are whole by then.
    c->tabHeight = 12.9;
    c->tabWidth = 40.2;
    c->tabDepth = 50.7;
    c->hTiltAngle = 12.5f;
    c->vTiltAngle = -3.25f;
    c->carvingId = Base32(QStringLiteral("ABC23"));
    c->region = true;
    c->iconImage = QImage(4, 4, QImage::Format_ARGB32);
    c->iconImage.fill(Qt::red);
    c->laserSettings.op = LaserSettings::Cut;
    c->defaultCut->depth = 20;
    const QByteArray bytes = write([&](Fio* f) { return c->save(f); });
    auto* r = static_cast<Carving*>(readOne(bytes));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, c->name);
    EXPECT_EQ(r->carvingType(), int(Carving::VectorOutline));
    EXPECT_EQ(r->vertices().size(), 3);
    EXPECT_TRUE(r->hFlipped && r->vFlipped && r->selected && r->inverted && r->autoClose);
    EXPECT_TRUE(r->vCentered && r->hCentered && r->cutOut && r->cutHidden && r->hidden);
    EXPECT_FALSE(r->cutInner);
    EXPECT_TRUE(r->tiltMaskFallThrough && r->featherFlip && r->flattened && r->arcOval && r->locked);
    EXPECT_FALSE(r->floorFeather);
    EXPECT_EQ(r->feather, 7);
    EXPECT_EQ(r->draft, 2);
    EXPECT_EQ(r->optLevel, 40);
    EXPECT_EQ(r->cutSize, 3);
    EXPECT_EQ(r->dither, 2);
    EXPECT_EQ(r->angle, -30);
    EXPECT_EQ(r->mergeType, int(CarvingNode::MergeSubtractive));
    EXPECT_EQ(r->clipType, CarvingNode::ClipExclusive);
    EXPECT_EQ(r->tabProfile(), int(Carving::TabRound));
    // Tab lengths are kept as whole units.
    EXPECT_DOUBLE_EQ(r->tabHeight, 12);
    EXPECT_DOUBLE_EQ(r->tabWidth, 40);
    EXPECT_DOUBLE_EQ(r->tabDepth, 50);
    EXPECT_FLOAT_EQ(r->hTiltAngle, 12.5f);
    EXPECT_FLOAT_EQ(r->vTiltAngle, -3.25f);
    EXPECT_EQ(r->carvingId, c->carvingId);
    EXPECT_TRUE(r->region);
    EXPECT_EQ(r->iconImage.size(), QSize(4, 4));
    EXPECT_EQ(r->laserSettings.op, int(LaserSettings::Cut));
    EXPECT_DOUBLE_EQ(r->defaultCut->depth.value(), 20);
    EXPECT_EQ(r->currentCut, r->defaultCut);
    // Written again, the record is the same bytes.
    EXPECT_EQ(write([&](Fio* f) { return r->save(f); }).toHex(), bytes.toHex());
}

TEST_F(NodeRecords, TabFieldsFollowOnlyForAProfileOfTwoOrMore)
{
    // The mask covers four flag bits that are set or cleared together. Profile 1 leaves all of
    // them clear and so has no tab fields, while profile 2 sets all four.
    for (int profile : {1, 2}) {
        Carving* c = outline({{0, 0}, {10, 0}}, false);
        c->_tabProfile = profile;
        const QByteArray bytes = write([&](Fio* f) { return c->save(f); });
        const quint32 flags = qFromBigEndian<quint32>(bytes.constData() + 9);
        EXPECT_EQ(flags & 0xB8000000u, profile >= 2 ? 0xB8000000u : 0u) << profile;
    }
}

TEST_F(NodeRecords, CropSourcesAreNumberedOverEveryNodeOfTheFace)
{
    // Depth first, groups counted: 0 A, 1 S1, 2 group, 3 B, 4 S2, 5 P.
    Carving* p = new Carving(&board, 0, flatPattern(10, 10, 0.25f), 0, 0, 10, 10, 0);
    auto* g = new CarvingGroup(&board, 0, nullptr);
    Carving* s2 = outline({{0, 0}, {5, 0}, {5, 5}}, true);
    Carving* b = outline({{0, 0}, {6, 0}, {6, 6}}, true);
    s2->moveTo(g, nullptr);
    b->moveTo(g, nullptr);
    Carving* s1 = outline({{0, 0}, {7, 0}, {7, 7}}, true);
    Carving* a = outline({{0, 0}, {8, 0}, {8, 8}}, true);
    (void)a;
    p->moveToBottom();
    ASSERT_EQ(board.root(0).size(), 4);
    p->_setCropState({s1, s2}, flatPattern(10, 10, 0.25f), false);
    QByteArray bytes;
    bytes = write([&](Fio* f) {
        for (CarvingNode* n : board.root(0))
            if (!n->save(f))
                return false;
        return true;
    });
    QList<CarvingNode*> nodes;
    ASSERT_TRUE(readAll(bytes, &nodes).isEmpty());
    ASSERT_EQ(nodes.size(), 4);
    auto* rp = static_cast<Carving*>(nodes[3]);
    // The sources are stored as positions in a depth-first count of the face. S2 is 4 because the
    // group itself takes 2 and B takes 3; counting carvings alone would give 3 and point to the
    // wrong node.
    EXPECT_EQ(rp->cropSourceIndices, (QList<qint32>{1, 4}));
    EXPECT_TRUE(rp->cropPending);
    // Indices can be turned into pointers only when every root of the face has been read, so the
    // carving stays pending until then. The full list has to be passed in its original order, or
    // the positions would no longer fit.
    Carving::resolveCropSources(nodes);
    EXPECT_FALSE(rp->cropPending);
    ASSERT_EQ(rp->cropSources.size(), 2);
    EXPECT_EQ(rp->cropSources[0], nodes[1]);
    EXPECT_EQ(rp->cropSources[1], static_cast<CarvingGroup*>(nodes[2])->children[1]);
}

} // namespace

} // namespace noderecordtest

namespace noderecordtest {

// Carvings without a cut of their own (the profile carvings of a surface) are
// written with a stand-in cut each; stand-ins made one after another must not
// be taken for one object, or the second carving reads back the first's cut.
TEST(NodeRecord, CarvingsWithoutCutsEachGetTheirOwnStandIn)
{
    std::vector<std::unique_ptr<Carving>> drawn;
    std::vector<std::unique_ptr<Cut>> taken;
    for (int i = 0; i < 3; ++i) {
        drawn.push_back(std::make_unique<Carving>(nullptr, 0, Carving::VectorOutline));
        drawn.back()->addVertex(0, 0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        drawn.back()->addVertex(10 + i, 5, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        // Ownership of the cut moves to taken before the carving's pointers are cleared. The cut
        // is still freed once, and the carving is left with none to write.
        taken.emplace_back(drawn.back()->defaultCut);
        drawn.back()->defaultCut = drawn.back()->currentCut = nullptr;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        for (const auto& c : drawn)
            ASSERT_TRUE(c->save(&fio)) << qPrintable(fio.errorText);
    }
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    std::vector<std::unique_ptr<CarvingNode>> read;
    for (int i = 0; i < 3; ++i) {
        // Loaded without a board, the node is not placed in a tree, so the caller has to own it.
        CarvingNode* node = CarvingNode::load(&fio, nullptr, 0, false);
        ASSERT_TRUE(node) << i << " " << qPrintable(fio.errorText);
        read.emplace_back(node);
        auto* c = static_cast<Carving*>(node);
        ASSERT_TRUE(c->defaultCut);
        EXPECT_EQ(c->defaultCut->carving, c) << i;
    }
}

// An owner outside the node tree counts what reads made, reads, and takes
// what the read made. A read that fails before its record starts makes
// nothing; it must not give back the nodes of an earlier read, which their
// reader has freed since (a surface's profile read cut at its first byte
// held such a freed node and crashed).
TEST(NodeRecord, AReadFailingAtItsFirstByteGivesBackNothingOfAnEarlierRead)
{
    Carving drawn(nullptr, 0, Carving::VectorOutline);
    drawn.addVertex(0, 0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    drawn.addVertex(10, 5, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(drawn.save(&fio)) << qPrintable(fio.errorText);
    }
    {
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        // The node is freed at the end of this block, before the mark is taken, so giving it back
        // later would hand out a dangling pointer.
        std::unique_ptr<CarvingNode> earlier(CarvingNode::load(&fio, nullptr, 0, false));
        ASSERT_TRUE(earlier) << qPrintable(fio.errorText);
    }
    QByteArray none;
    QBuffer buffer(&none);
    Fio fio(buffer, Fio::Read);
    // The mark has to be taken before the load. The stream is empty, so the load fails at its
    // first byte and nothing may be counted after the mark.
    const int mark = CarvingRecordScope::madeCount();
    EXPECT_FALSE(CarvingNode::load(&fio, nullptr, 0, false));
    EXPECT_TRUE(CarvingRecordScope::takeMadeSince(mark).isEmpty());
}

} // namespace noderecordtest
