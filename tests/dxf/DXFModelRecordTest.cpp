// The workspace record: bytes worked out by hand, a round trip with its history, old and unknown
// event versions, and damaged or hostile records, each refused without a crash or a leak.
#include "WorkspaceFixtures.h"

#include "dxf/DXFEditEvents.h"
#include "dxf/DXFDummyEvent.h"
#include "dxf/DXFEntityLoader.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFModelItemLoader.h"
#include "dxf/DXFUndo.h"
#include "dxf/DXFUndoEventLoader.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

QByteArray realText(const char* text)
{
    // The length has one hex digit, so the text may hold 1 to 15 characters: "nan" is headed 0003
    // and "Board1" 0006. Names are stored the same way, so this serves for them too.
    return QByteArray::fromHex("000" + QByteArray::number(int(qstrlen(text)), 16)) + text;
}

TEST(DXFModelRecord, HeadAfterTwoBoardsByHand)
{
    auto m = modelOfSegments({{0, 0, 1, 1}});
    m->addBoard(DoublePoint(2, 2), false, 0, 0);
    m->addBoard(DoublePoint(2, 2), false, 0, 0);
    const QByteArray bytes = savedModel(*m);
    QByteArray expected = QByteArray::fromHex("44580001"
                                              "00000000"
                                              "FFFF"
                                              "00000000");
    // The extent of the one segment, from (0, 0) to (1, 1).
    expected += realText("0") + realText("0") + realText("1") + realText("1");
    expected += QByteArray::fromHex("00000000"
                                    "00000003"
                                    "00000001"
                                    "00000002");
    // Then the first board's record.
    expected += QByteArray::fromHex("42440001"
                                    "00000001"
                                    "4D490001") +
                realText("Board1");
    // Checked first so that a record cut short is reported as such, not as a difference in bytes.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(bytes.left(expected.size()).toHex(), expected.toHex());
}

// A model of a few edits: two boards, a group, a deletion, an undone creation, a scale step.
std::unique_ptr<DXFModel> editedModel()
{
    auto m = modelOfSegments({{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {6, 0, 7, 1}});
    const QList<DXFShape*> s = shapesOf(*m);
    s[0]->setSelected(true);
    s[1]->setSelected(true);
    m->groupSelectedItems();
    // Clears the selection so that the first board is added with the third shape alone selected.
    m->selectAll(false);
    s[2]->setSelected(true);
    m->addBoard(DoublePoint(4, 4), true, 0.25, 0.5);
    m->selectAll(false);
    m->addBoard(DoublePoint(3, 3), false, 0, 0);
    s[3]->setSelected(true);
    m->deleteSelectedItems();
    m->scale(2, true);
    auto* made = new DXFShape(QList<DXFEntity*>{new DXFLine(DxfLineData{9, 9, 0, 10, 10, 0})}, nullptr,
                              QStringLiteral("Made"));
    // Names the list as parent without listing the shape there; a parent given to the constructor
    // would do both.
    made->setParentItem(m->unassignedList());
    m->createShape(made, m->unassignedList());
    m->undoHistory()->push(new DXFCreateShapeEvent(m.get(), made, false));
    m->undoHistory()->push(new DXFDummyEvent);
    // One undo takes back the dummy event and the creation pushed before it, which leaves the
    // model with a step to redo and a shape that its event holds.
    m->undo();
    return m;
}

// What a user sees of a workspace: every item with its container, box and flags, the history.
QString describe(DXFModel& m)
{
    QString out;
    QTextStream t(&out);
    for (DXFModelItem* top : m.topLevelItems()) {
        // A std::function, so that the lambda can call itself through the reference it captures.
        // The depth becomes leading spaces, so an item that moved to another container changes the
        // text.
        std::function<void(DXFModelItem*, int)> walk = [&](DXFModelItem* item, int depth) {
            const DoubleRect b = item->getBoundingBox();
            t << QString(depth, QLatin1Char(' ')) << item->name() << ' ' << b.minX << ',' << b.minY << ','
              << b.maxX << ',' << b.maxY << ' ' << item->isSelected() << item->isActive() << '\n';
            if (auto* c = dynamic_cast<DXFContainer*>(item))
                for (DXFModelItem* child : c->childItems())
                    walk(child, depth + 1);
        };
        walk(top, 0);
    }
    // Position and event count stand side by side, so an undone step shows even where the tree
    // looks the same.
    t << m.units() << ' ' << m.undoHistory()->position() << '/' << m.undoHistory()->events().size();
    return out;
}

TEST(DXFModelRecord, RoundTripKeepsTreeAndHistory)
{
    auto m = editedModel();
    auto back = reloaded(*m);
    ASSERT_TRUE(back);
    back->updateUndoState();
    // The undone creation is still there to redo.
    EXPECT_EQ(back->undoHistory()->state(), DXFUndo::CanUndoRedo);
    EXPECT_EQ(describe(*back), describe(*m));
    // One group was made, so the next takes number 2.
    EXPECT_EQ(back->nextGroupNumber(), 2);
    EXPECT_EQ(back->boards().at(0)->horizontalMargin(), 0.25);
    // Saved again, the same bytes.
    EXPECT_EQ(savedModel(*back).toHex(), savedModel(*m).toHex());
    // Every step undone and redone the same way in both.
    for (int i = 0; i < 8; ++i) {
        // Both models step together and are compared each time, because an event that refers to
        // the wrong object after loading shows only when it runs.
        m->undo();
        back->undo();
        EXPECT_EQ(describe(*back), describe(*m)) << "undo " << i;
    }
    // Nine redos against eight undos, since one step was already undone when the model was saved.
    for (int i = 0; i < 9; ++i) {
        m->redo();
        back->redo();
        EXPECT_EQ(describe(*back), describe(*m)) << "redo " << i;
    }
    EXPECT_EQ(back->undoHistory()->state(), DXFUndo::CanUndo);
}

TEST(DXFModelRecord, ABoardCountOfOneWithAShapeFirstIsRefused)
{
    auto m = modelOfSegments({{0, 0, 1, 1}});
    DXFShape* shape = shapesOf(*m).at(0);
    // Lends writeTag() an address to give a tag to; there is no model object behind this record.
    int tagObject = 0;
    QByteArray bytes = written([&](Fio* f) {
        bool already = false;
        // Writes the model's head field by field with the program's own writer, so that the item
        // which follows can be of the wrong class while the fields themselves are well formed.
        return f->writeMagic(DXFModel::kMagic, 1) && f->writeTag(DXFModel::kMagic, &tagObject, &already) &&
               f->writeString(QString()) && f->writeInt(0) && f->writeFloat(0) && f->writeFloat(0) &&
               f->writeFloat(0) && f->writeFloat(0) && f->writeInt(0) && f->writeInt(1) && f->writeInt(1) &&
               f->writeInt(1) && shape->save(f);
    });
    Reader r(bytes);
    EXPECT_EQ(DXFModel::load(&r.fio), nullptr);
    EXPECT_EQ(r.fio.errorText, QString::fromLatin1(Fio::corruptedText()));
}

// Stand-alone event records after a saved model, which they refer to by tag.
struct EventBytes {
    // Must stay above shape, whose initializer reads the model: members are initialized in the
    // order they are declared.
    std::unique_ptr<DXFModel> model = modelOfSegments({{2, 0, 3, 1}});
    DXFShape* shape = shapesOf(*model).at(0);

    QByteArray after(const std::function<bool(Fio*)>& write)
    {
        // One Fio writes both, so a shape saved by the callback is already known and goes out as a
        // reference. If the model fails to save, the callback is not run.
        return written([&](Fio* f) { return model->save(f) && write(f); });
    }
};

// Writes what comes before an event's own fields: the class head with its tag, the part common to
// events, and the class magic again. The version goes into both places. Each event needs its own
// tagObject, since the address is what tells tagged objects apart.
bool eventHead(Fio* f, unsigned short magic, unsigned short version, void* tagObject)
{
    bool already = false;
    return f->writeMagic(magic, version) && f->writeTag(magic, tagObject, &already) &&
           f->writeMagic(DXFUndoEvent::kMagic, 1) && f->writeInt(0) && f->writeInt(1) &&
           f->writeMagic(magic, version);
}

TEST(DXFModelRecord, FlipVersions)
{
    struct Case {
        unsigned short version;
        bool reads;
        const char* label;
    };
    const Case cases[] = {{1, true, "version 1: no axis"}, {2, true, "version 2"}, {3, false, "version 3"}};
    for (const Case& c : cases) {
        EventBytes e;
        int tagObject = 0;
        const QByteArray bytes = e.after([&](Fio* f) {
            // The axis is written from version 2 on. Version 3 gets the same bytes as version 2
            // but for its number, so the number alone causes the refusal.
            return eventHead(f, DXFFlipEvent::kMagic, c.version, &tagObject) && e.shape->save(f) &&
                   f->writeFloat(4) && (c.version < 2 || f->writeInt(0));
        });
        Reader r(bytes);
        std::unique_ptr<DXFModel> m(DXFModel::load(&r.fio));
        // The model has to be read first, because the event names its shape by tag. It is also
        // declared first, so the event is destroyed before the shape it refers to.
        ASSERT_TRUE(m) << c.label;
        std::unique_ptr<DXFUndoEvent> event(DXFUndoEventLoader::load(&r.fio));
        EXPECT_EQ(event != nullptr, c.reads) << c.label;
        if (!event)
            continue;
        // About the vertical line x = 4.
        event->execRedo();
        DXFShape* shape = shapesOf(*m).at(0);
        // The shape spans 2 to 3. Mirrored about 4, an x becomes 8 - x, so the span is 5 to 6.
        EXPECT_DOUBLE_EQ(boxOf(shape).minX, 5) << c.label;
        EXPECT_DOUBLE_EQ(boxOf(shape).maxX, 6) << c.label;
    }
}

TEST(DXFModelRecord, ACreateBoardEventHoldingAShapeFailsTheHistory)
{
    EventBytes e;
    // Two variables because two objects are tagged, the history and its event.
    int history = 0, event = 0;
    const QByteArray bytes = e.after([&](Fio* f) {
        bool already = false;
        return f->writeMagic(DXFUndo::kMagic, 1) && f->writeTag(DXFUndo::kMagic, &history, &already) &&
               f->writeInt(1) && f->writeInt(1) && f->writeInt(1) &&
               eventHead(f, DXFCreateBoardEvent::kMagic, 1, &event) && e.model->save(f) && e.shape->save(f);
    });
    Reader r(bytes);
    std::unique_ptr<DXFModel> m(DXFModel::load(&r.fio));
    // The model itself loads, so the refusal that follows belongs to the history.
    ASSERT_TRUE(m);
    EXPECT_EQ(DXFUndo::load(&r.fio), nullptr);
    EXPECT_EQ(r.fio.errorText, QString::fromLatin1(Fio::corruptedText()));
}

// A tag read under "LI" may name a line or a list: neither reader takes the other's object.
TEST(DXFModelRecord, LinesAndListsShareAMagicNotAnObject)
{
    DXFLine line(DxfLineData{0, 0, 0, 1, 1, 0});
    DXFList list(nullptr, QStringLiteral("L"));
    // A head with tag 0 and nothing after it: a reference to whichever object was saved first in
    // the stream.
    const QByteArray refer = QByteArray::fromHex("4C490001"
                                                 "00000000");
    {
        Reader r(written([&](Fio* f) { return line.save(f); }) + refer);
        std::unique_ptr<DXFEntity> read(DXFEntityLoader::load(&r.fio));
        // The line stays alive while the second loader runs, so the tag still leads to a real
        // object and only its class is wrong.
        ASSERT_TRUE(read);
        EXPECT_EQ(DXFModelItemLoader::load(&r.fio), nullptr);
        EXPECT_EQ(r.fio.errorText, QString::fromLatin1(Fio::corruptedText()));
    }
    {
        Reader r(written([&](Fio* f) { return list.save(f); }) + refer);
        DXFModelItem* owned = nullptr;
        std::unique_ptr<DXFModelItem> read(DXFModelItemLoader::load(&r.fio, &owned));
        ASSERT_TRUE(read);
        EXPECT_EQ(DXFEntityLoader::load(&r.fio), nullptr);
        EXPECT_EQ(r.fio.errorText, QString::fromLatin1(Fio::corruptedText()));
    }
}

TEST(DXFModelRecord, EmptyHistoryKeepsItsStoredPosition)
{
    EventBytes e;
    int history = 0;
    const QByteArray bytes = written([&](Fio* f) {
        bool already = false;
        return f->writeMagic(DXFUndo::kMagic, 1) && f->writeTag(DXFUndo::kMagic, &history, &already) &&
               f->writeInt(0) && f->writeInt(2) && f->writeInt(0);
    });
    Reader r(bytes);
    std::unique_ptr<DXFUndo> undo(DXFUndo::load(&r.fio));
    ASSERT_TRUE(undo);
    // The state is the stored one, taken over as it is. updateState() works it out afresh, and
    // with no events there is nothing to undo or redo.
    EXPECT_EQ(undo->state(), DXFUndo::CanRedo);
    undo->updateState();
    EXPECT_EQ(undo->state(), DXFUndo::NothingToUndo);
}

// ---- Damaged workspaces ------------------------------------------------------------------------

void expectRefused(const QByteArray& bytes, const char* label)
{
    Reader r(bytes);
    std::unique_ptr<DXFModel> m(DXFModel::load(&r.fio));
    // The error text is checked too, because a null result alone would not show that the caller is
    // told why.
    EXPECT_FALSE(m) << label;
    EXPECT_EQ(r.fio.errorText, QString::fromLatin1(Fio::corruptedText())) << label;
}

// Each breach made in memory, written by the program's own writer, and taken back before the
// model is destroyed (the model itself would otherwise free an item twice).
TEST(DXFModelRecord, EachBreachIsRefused)
{
    struct Case {
        // Alters the model and returns the step that restores it. That step may capture items of
        // the model by pointer, so it must run while the model is still alive.
        std::function<std::function<void()>(DXFModel&)> breach; // answers the undoing of it
        const char* label;
    };
    const Case cases[] = {
        {[](DXFModel& m) {
             DXFShape* s = shapesOf(m).at(0);
             m.undoHistory()->push(new DXFDeleteShapeEvent(&m, s, true));
             auto* event = m.undoHistory()->events().last();
             // Marked undone, the event no longer counts as the holder of the shape, and the list
             // frees it alone.
             return std::function<void()>([event] { event->setUndone(true); });
         },
         "a done deletion whose shape the tree holds"},
        {[](DXFModel& m) {
             DXFShape* s = shapesOf(m).at(0);
             m.undoHistory()->push(new DXFCreateShapeEvent(&m, s, true));
             m.undoHistory()->undo();                         // the shape leaves the tree ...
             m.unassignedList()->insertChildItem(s, nullptr); // ... and is put back
             // Here it is the other way round: the shape goes back to the undone event, and the
             // list gives it up.
             return std::function<void()>([&m, s] { m.unassignedList()->takeChildItem(s); });
         },
         "an undone creation whose shape the tree holds"},
        {[](DXFModel& m) {
             DXFShape* s = shapesOf(m).at(0);
             // The shape is now in both lists, and its parent is the deleted list because
             // inserting sets it.
             m.deletedList()->insertChildItem(s, nullptr);
             return std::function<void()>([&m, s] {
                 m.deletedList()->takeChildItem(s);
                 // Needed because taking an item out does not restore its parent; the unassigned
                 // list still lists the shape.
                 s->setParentItem(m.unassignedList());
             });
         },
         "one shape in two lists"},
        {[](DXFModel& m) {
             auto* g = new DXFGroup(m.unassignedList(), QStringLiteral("G"));
             // Only the parent pointer is wrong: the unassigned list still lists the group. A
             // climb to the root from here would never end.
             g->setParentItem(g);
             return std::function<void()>([&m, g] { g->setParentItem(m.unassignedList()); });
         },
         "a group its own parent"},
        {[](DXFModel& m) {
             auto* a = new DXFGroup(m.unassignedList(), QStringLiteral("A"));
             auto* b = new DXFGroup(a, QStringLiteral("B"));
             // A now has two containers, the unassigned list and B, and B sits inside A. Both the
             // listing and A's parent must be put back.
             b->insertChildItem(a, nullptr);
             return std::function<void()>([&m, a, b] {
                 b->takeChildItem(a);
                 a->setParentItem(m.unassignedList());
             });
         },
         "two groups that hold each other"},
        {[](DXFModel& m) {
             DXFModelItem* parent = m.unassignedList();
             // Each group is correctly owned by the one around it, so the depth is the only breach
             // and there is nothing to restore.
             for (int i = 0; i < 300; ++i)
                 parent = new DXFGroup(parent, QStringLiteral("N"));
             return std::function<void()>([] {});
         },
         "groups nested 300 deep"},
        {[](DXFModel& m) {
             m.undoHistory()->push(new DXFDummyEvent);
             // Events before the position are done and those from it on are undone, so this flag
             // contradicts the position.
             m.undoHistory()->events().last()->setUndone(true);
             return std::function<void()>([] {});
         },
         "an undone event before the position"},
        {[](DXFModel& m) {
             // Scaling by 0 has no inverse, so such a step could not be undone.
             m.undoHistory()->push(new DXFScaleEvent(&m, 0, true));
             return std::function<void()>([] {});
         },
         "a scale factor of 0"},
        {[](DXFModel& m) {
             m.undoHistory()->push(new DXFChangeUnitsEvent(&m, 0, 3, true));
             return std::function<void()>([] {});
         },
         "an event's units outside 0 to 2"},
        {[](DXFModel& m) {
             // A nan answers false to every ordering comparison, so a check that only looks for
             // too small or too large would let it through.
             m.undoHistory()->push(new DXFMoveEvent(shapesOf(m).at(0), std::nan(""), 0, true));
             return std::function<void()>([] {});
         },
         "an event's value not a number"},
        {[](DXFModel& m) {
             m.updateMeasurementUnits(0, 5, false);
             return std::function<void()>([] {});
         },
         "model units outside 0 to 2"},
        {[](DXFModel& m) {
             m.addBoard(DoublePoint(2, 2), false, 0, 0);
             m.boards().at(0)->setMargins(std::numeric_limits<double>::infinity(), 0);
             return std::function<void()>([] {});
         },
         "an infinite margin"},
        {[](DXFModel& m) {
             new DXFShape(new DXFLine(DxfLineData{0, 0, 0, std::nan(""), 1, 0}), m.unassignedList());
             return std::function<void()>([] {});
         },
         "an entity's value not a number"},
        {[](DXFModel& m) {
             auto* group = new DXFGroup(nullptr, QStringLiteral("G"));
             new DXFShape(new DXFLine(DxfLineData{0, 0, 0, 1, 1, 0}), group);
             // Names the list as parent without listing the group there, so the deletion event is
             // its one holder.
             group->setParentItem(m.unassignedList());
             m.undoHistory()->push(new DXFDeleteGroupEvent(&m, group, true));
             return std::function<void()>([] {});
         },
         "a removed group that still holds a shape"},
        {[](DXFModel& m) {
             auto* board = new DXFBoard(nullptr, QStringLiteral("B"), DoubleRect{0, 0, 1, 1}, 0, 0);
             // The move is pushed before the creation. The undo below reaches the creation only,
             // so a done step is left acting on a board that the tree does not hold.
             m.undoHistory()->push(new DXFMoveEvent(board, 1, 0, true));
             m.undoHistory()->push(new DXFCreateBoardEvent(&m, board, true));
             m.undoHistory()->undo(); // the creation alone: the board now lives in its event
             return std::function<void()>([] {});
         },
         "a done move of a board whose creation is undone"},
    };
    for (const Case& c : cases) {
        auto m = modelOfSegments({{0, 0, 1, 1}, {2, 0, 3, 1}});
        const std::function<void()> undoBreach = c.breach(*m);
        const QByteArray bytes = savedModel(*m);
        // An empty record would be refused as well, and would prove nothing about the breach.
        ASSERT_FALSE(bytes.isEmpty()) << c.label;
        // Runs after the bytes are taken and before the model goes out of scope, so the record
        // keeps the breach and the destructor does not meet it.
        undoBreach();
        expectRefused(bytes, c.label);
    }
}

TEST(DXFModelRecord, PositionPastTheCountIsRefused)
{
    auto m = editedModel();
    QByteArray bytes = savedModel(*m);
    // Takes the last match, since the history stands behind the items and the same bytes might
    // turn up earlier.
    const qsizetype history = bytes.lastIndexOf(QByteArray::fromHex("554E0001"));
    ASSERT_GT(history, 0);
    const int count = int(m->undoHistory()->events().size());
    QByteArray position = QByteArray::fromHex("00000000");
    // Integers are stored high byte first, so index 3 is the low byte. The check below keeps the
    // value within a signed char. The position itself lies 8 bytes into the history, after 4 for
    // magic and version and 4 for the tag.
    position[3] = char(count + 1);
    ASSERT_LT(count + 1, 128);
    // Position past the count, and each event left as it was.
    bytes.replace(history + 8, 4, position);
    expectRefused(bytes, "position past the count");
}

TEST(DXFModelRecord, ExtentNotANumberIsRefused)
{
    auto m = modelOfSegments({{0, 0, 1, 1}});
    QByteArray bytes = savedModel(*m);
    // The first real of the extent follows the head, the tag, the empty name and the units.
    ASSERT_EQ(bytes.mid(14, 3), realText("0"));
    // The offset is 4 + 4 + 2 + 4 = 14. The new text is two bytes longer, but each real carries
    // its own length, so the rest of the record still reads in step.
    bytes.replace(14, 3, realText("nan"));
    expectRefused(bytes, "extent not a number");
}

TEST(DXFModelRecord, TruncatedAtEveryLengthIsRefused)
{
    auto m = editedModel();
    const QByteArray bytes = savedModel(*m);
    // The full length is left out, as that one loads.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        Reader r(bytes.left(n));
        std::unique_ptr<DXFModel> back(DXFModel::load(&r.fio));
        EXPECT_FALSE(back) << n;
    }
}

// Mutated records are refused or loaded; what loads takes every undo and redo and every edit.
TEST(DXFModelRecord, MutatedRecordsAreRefusedOrSound)
{
    auto m = editedModel();
    const QByteArray bytes = savedModel(*m);
    // Seeded with a constant, so each run makes the same mutations and a failure can be repeated.
    QRandomGenerator rng(153);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray mutated = bytes;
        // bounded(4) gives 0 to 3, so one to four bytes are overwritten, perhaps with the value
        // they already had.
        const int flips = 1 + int(rng.bounded(4));
        for (int i = 0; i < flips; ++i)
            mutated[qsizetype(rng.bounded(quint32(mutated.size())))] = char(rng.bounded(256));
        Reader r(mutated);
        std::unique_ptr<DXFModel> back(DXFModel::load(&r.fio));
        if (!back)
            continue;
        ++loaded;
        // Loading without complaint is not enough. Running the history both ways and then editing
        // makes use of the items the events refer to, so a wrong owner or a stale pointer comes to
        // light.
        for (int i = 0; i < 12; ++i)
            back->undo();
        for (int i = 0; i < 12; ++i)
            back->redo();
        back->selectAll(true);
        back->updateItemHierarchy(true);
        back->deleteSelectedItems();
        back->undo();
    }
    // Guards against a test that passes because every mutated record was refused and the steps
    // above never ran.
    EXPECT_GT(loaded, 0);
}

} // namespace
