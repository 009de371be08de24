/*
 * Checks how Fio stores shared objects once and refers to them by number afterwards. writeTag
 * gives each new pair of magic and address the next number and reports whether the pair was known;
 * readTag turns a number back into an object, or into null when a new one follows. The reader must
 * then call setTag in the order the writer numbered its objects. The table lasts from one open to
 * the next.
 */
#include "core/Fio.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace fiotagtest {

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A shareable record for the tests: a head, a tag, then a name and the
// references it holds, written depth first.
struct Node {
    static constexpr unsigned short magic = 0x4E44;
    QString name;
    // Borrowed pointers: `pool` owns the nodes when loading, the test's local variables when
    // saving.
    std::vector<Node*> children;

    // The count goes out as one byte, so a node can have at most 255 children. A node already
    // written ends after its head and tag, 8 bytes in all.
    bool save(Fio* fio)
    {
        bool alreadyWritten = false;
        if (!fio->writeMagic(magic, 1) || !fio->writeTag(magic, this, &alreadyWritten))
            return false;
        if (alreadyWritten)
            return true;
        if (!fio->writeString(name) || !fio->writeByte(static_cast<unsigned char>(children.size())))
            return false;
        for (Node* child : children)
            if (!child->save(fio))
                return false;
        return true;
    }

    // Builds a node or returns the one already read; owned by `pool`.
    static Node* load(Fio* fio, std::vector<std::unique_ptr<Node>>& pool)
    {
        // Zero stands for failure here, with the reason kept in the stream.
        if (fio->readVerifyMagic(magic, 1) == 0)
            return nullptr;
        void* object = nullptr;
        if (!fio->readTag(magic, &object))
            return nullptr;
        if (object)
            return static_cast<Node*>(object);
        // The pool may move its unique_ptrs as it grows, but the nodes keep their addresses, which
        // the tag table and the children lists depend on.
        pool.push_back(std::make_unique<Node>());
        Node* node = pool.back().get();
        // The node must have its number before its children are loaded, since save() numbered it
        // first. With root registered late, the first child would become number 0.
        fio->setTag(magic, node);
        unsigned char count;
        if (!fio->readString(&node->name) || !fio->readByte(&count))
            return nullptr;
        for (int i = 0; i < count; ++i) {
            Node* child = load(fio, pool);
            if (!child)
                return nullptr;
            node->children.push_back(child);
        }
        return node;
    }
};

} // namespace

TEST(FioTag, SharedObjectIsWrittenOnceByHand)
{
    Node shared{QStringLiteral("v"), {}};
    Node root{QStringLiteral("r"), {&shared, &shared}};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(root.save(&fio));
    }
    // root: head, tag 0, "r", 2 children; shared: head, tag 1, "v", 0
    // children; then the second reference: head and tag 1 alone.
    EXPECT_EQ(bytes, hex("4e440001"
                         "00000000"
                         "000172"
                         "02"
                         "4e440001"
                         "00000001"
                         "000176"
                         "00"
                         "4e440001"
                         "00000001"));

    Fio fio(buffer, Fio::Read);
    std::vector<std::unique_ptr<Node>> pool;
    Node* back = Node::load(&fio, pool);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(fio.assertEOF());
    ASSERT_EQ(back->children.size(), 2u);
    // Compares addresses: both references must lead to one object, not to two equal copies. The
    // pool size of 2, root and shared, confirms it.
    EXPECT_EQ(back->children[0], back->children[1]);
    EXPECT_EQ(back->children[0]->name, QStringLiteral("v"));
    EXPECT_EQ(pool.size(), 2u);
}

TEST(FioTag, OneObjectUnderTwoMagicsGetsTwoIds)
{
    int object = 0;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    // Starts as true so that writeTag has to store the false itself.
    bool again = true;
    EXPECT_FALSE(fio.findTag(1, &object));
    EXPECT_TRUE(fio.writeTag(1, &object, &again));
    EXPECT_FALSE(again);
    EXPECT_TRUE(fio.findTag(1, &object));
    // Asking with findTag assigns nothing, and a known address under another magic is still
    // unknown.
    EXPECT_FALSE(fio.findTag(2, &object));
    EXPECT_TRUE(fio.writeTag(2, &object, &again));
    EXPECT_FALSE(again);
    EXPECT_TRUE(fio.writeTag(1, &object, &again));
    EXPECT_TRUE(again);
    fio.close();
    // One counter serves all magics: the object is 0 under magic 1 and 1 under magic 2, and the
    // third write repeats the 0.
    EXPECT_EQ(bytes, hex("00000000"
                         "00000001"
                         "00000000"));
}

TEST(FioTag, NullObjectAbandonsTheSave)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    bool again = false;
    // Refused before any byte goes out, so the buffer stays empty. The message pads the magic to
    // four hex digits.
    EXPECT_FALSE(fio.writeTag(0x0abc, nullptr, &again));
    EXPECT_EQ(fio.errorText, QStringLiteral("internal error: getRef null ref (magic 0x0abc)"));
    fio.close();
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(FioTag, ReadingIds)
{
    int a = 0, b = 0, c = 0;
    // With a and b registered as 0 and 1 under magic 7 and c as 2 under magic 8, the next free
    // number is 3. Number 5 skips ahead and is corrupt, while number 1 asked for under magic 8
    // exists but belongs to the other magic.
    struct Case {
        const char* id;
        unsigned short magic;
        bool ok;
        void* object;
        QString error;
    } cases[] = {
        {"00000003", 7, true, nullptr, QString()}, // the next id: a new object follows
        {"00000000", 7, true, &a, QString()},
        {"00000002", 8, true, &c, QString()},
        {"00000005", 7, false, &b, QStringLiteral("Corrupted or not a recognized format.")},
        {"ffffffff", 7, false, &b, QStringLiteral("Corrupted or not a recognized format.")},
        {"00000001", 8, false, &b, QStringLiteral("internal error: missing reference")},
        {"0000", 7, false, &b, QStringLiteral("I/O Error")},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.id);
        QByteArray bytes = hex(t.id);
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        int id = -1;
        fio.setTag(7, &a, &id);
        EXPECT_EQ(id, 0);
        fio.setTag(7, &b);
        fio.setTag(8, &c, &id);
        EXPECT_EQ(id, 2);
        // Starts at b so that a new object must visibly set null, while a failed read must leave
        // the pointer alone.
        void* object = &b;
        EXPECT_EQ(fio.readTag(t.magic, &object), t.ok);
        EXPECT_EQ(object, t.object);
        EXPECT_EQ(fio.errorText, t.error);
    }
}

TEST(FioTag, TableIsEmptiedOnOpen)
{
    int a = 0;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    bool again;
    fio.writeTag(1, &a, &again);
    fio.close();
    // If the table survived, an address from the earlier stream would pass as already written, and
    // the new stream would hold a number without its object.
    fio.open(buffer, Fio::Write);
    EXPECT_FALSE(fio.findTag(1, &a));
    EXPECT_TRUE(fio.writeTag(1, &a, &again));
    EXPECT_FALSE(again);
}

TEST(FioTag, KeptObjectsLiveUntilTheNextOpenOrTheStreamsEnd)
{
    QByteArray bytes = hex("00000000");
    QBuffer buffer(&bytes);
    // Weak pointers watch the objects without keeping them alive, so they tell when the stream
    // lets go.
    std::weak_ptr<int> first;
    std::weak_ptr<int> second;
    {
        Fio fio(buffer, Fio::Read);
        auto object = std::make_shared<int>(1);
        first = object;
        // The table takes a plain address, so it is read before the move below empties `object`.
        // keepTagObject then keeps that address valid.
        fio.setTag(7, object.get());
        fio.keepTagObject(std::move(object));
        void* found = nullptr;
        ASSERT_TRUE(fio.readTag(7, &found));
        EXPECT_EQ(found, first.lock().get());
        fio.close();
        // Closing does not release kept objects, so pointers obtained from tags can still be used
        // after it. The next open or the destructor drops them.
        EXPECT_FALSE(first.expired());

        fio.open(buffer, Fio::Read);
        EXPECT_TRUE(first.expired());
        auto other = std::make_shared<int>(2);
        second = other;
        fio.keepTagObject(std::move(other));
        EXPECT_FALSE(second.expired());
    }
    EXPECT_TRUE(second.expired());
}

} // namespace fiotagtest
