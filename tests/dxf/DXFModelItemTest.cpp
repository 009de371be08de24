// Workspace items: shapes made and joined, containers, selection, and item records with the
// loader's refusal of records that would leave an item with two owners or none.
#include "core/Fio.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFContainerRecursiveIterator.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModelItemLoader.h"
#include "dxf/DXFPolyline.h"
#include "dxf/DXFShape.h"

#include <QBuffer>
#include <QSignalSpy>

#include "FioBuffers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {

// Makes a line in the plane z = 0. Nothing here frees it, so each caller hands it at once to a
// shape or a polyline, which becomes its owner.
DXFLine* line(double x1, double y1, double x2, double y2)
{
    return new DXFLine(DxfLineData{x1, y1, 0, x2, y2, 0});
}

// Counts the warnings logged while it lives.
struct WarningCounter {
    // The message handler is global to the program, so the constructor swaps it in and the
    // destructor puts the earlier one back. Counters that overlap must end in the reverse order of
    // their making, or a finished one's handler would stay installed.
    WarningCounter()
    {
        // Only the count starts afresh. s_last keeps the text of an earlier warning, so it speaks
        // for this counter only once s_count has risen.
        s_count = 0;
        // Qt takes a plain function pointer here, so the lambda can capture nothing and its
        // results must go to static members. It does not pass messages on to the previous handler,
        // so nothing logged meanwhile reaches the test output.
        _previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg) {
                ++s_count;
                s_last = m;
            }
        });
    }
    ~WarningCounter() { qInstallMessageHandler(_previous); }
    static inline int s_count = 0;
    static inline QString s_last;
    QtMessageHandler _previous;
};

TEST(DXFShape, OpenLineAndClosedPolyline)
{
    // A null parent leaves the shape unowned, so it can live on the stack. A shape under a
    // container must come from new, because the container frees its children.
    DXFShape open(line(0, 0, 1, 0), nullptr);
    EXPECT_FALSE(open.isClosed());
    EXPECT_TRUE(open.canAutoConnect());

    auto* polyline = new DXFPolyline;
    polyline->append(line(0, 0, 4, 0));
    polyline->append(line(4, 0, 4, 3));
    // The chain ends 0.0000005 to the right of its start at (0, 0). An exact comparison would call
    // it open; the shape must judge closure with a tolerance.
    polyline->append(line(4, 3, 0.0000005, 0));
    DXFShape closed(polyline, nullptr);
    EXPECT_TRUE(closed.isClosed());
    EXPECT_FALSE(closed.canAutoConnect());
    ASSERT_EQ(closed.entities().size(), 3);
    // The members are the shape's; the emptied polyline is still the caller's.
    EXPECT_TRUE(polyline->_entityList.isEmpty());
    // Building the shape moved the three lines out of the polyline, so deleting the polyline frees
    // the wrapper alone. Had they stayed listed in both, each line would have two owners.
    delete polyline;
    // The corners are (0, 0), (4, 0) and (4, 3), so the box must reach 4 across and 3 up although
    // no single line spans both.
    const DoubleRect box = closed.getBoundingBox();
    EXPECT_DOUBLE_EQ(box.maxX, 4);
    EXPECT_DOUBLE_EQ(box.maxY, 3);
}

TEST(DXFShape, SingleEllipseIsClosedAndEmptyShapeHasNoBox)
{
    // One ellipse counts as closed by itself, with no second entity for its end to meet.
    DXFShape ellipse(new DXFEllipse, nullptr);
    EXPECT_TRUE(ellipse.isClosed());
    DXFShape empty(QList<DXFEntity*>{}, nullptr, QString());
    const DoubleRect box = empty.getBoundingBox();
    EXPECT_EQ(box.minX, 0);
    EXPECT_EQ(box.maxX, 0);
    // Starts away from 0 so that the last check shows hit() writing the distance even when it
    // answers false.
    double d = 5;
    EXPECT_FALSE(empty.hit(DoublePoint(0, 0), &d, 1));
    EXPECT_EQ(d, 0);
}

TEST(DXFShape, CombineWarnsOnlyWhenEndsDoNotMeet)
{
    struct Case {
        // Where the second line starts on y = 3. The first line ends at (2, 3), so 2.0000005 is
        // off by 0.0000005 and passes, while 2.1 is off by 0.1 and warns.
        double startX;
        int warnings;
        const char* label;
    };
    const Case cases[] = {{2.0000005, 0, "within tolerance"}, {2.1, 1, "gap of 0.1"}};
    int previousNumber = 0;
    for (const Case& c : cases) {
        // A fresh group for each case, so that the child count below is not carried over from the
        // case before.
        DXFGroup group(nullptr, QString());
        auto* a = new DXFShape(line(0, 0, 2, 3), &group);
        auto* b = new DXFShape(line(c.startX, 3, 5, 5), &group);
        // Made after the two shapes, so what their construction might log is not counted against
        // combine().
        WarningCounter warnings;
        // The joined shape has two would-be owners from here on: this pointer, and the group that
        // combine() listed it in. The takeChildItem() at the end of the loop settles it.
        std::unique_ptr<DXFShape> joined(DXFShape::combine(a, b));
        EXPECT_EQ(WarningCounter::s_count, c.warnings) << c.label;
        if (c.warnings) {
            EXPECT_EQ(WarningCounter::s_last,
                      QStringLiteral("DXFShape::combine Shapes don't share correct endpoint"));
        }
        // A gap only warns: both lines are joined in either case.
        ASSERT_EQ(joined->entities().size(), 2) << c.label;
        // The entities move rather than being copied. The two sources stay in the group as empty
        // shapes, which is why it ends up with three children: a, b and the joined one.
        EXPECT_TRUE(a->entities().isEmpty());
        EXPECT_TRUE(b->entities().isEmpty());
        EXPECT_EQ(joined->parentItem(), &group);
        EXPECT_EQ(group.childItems().size(), 3);
        // The counter runs for the whole program: consecutive calls take consecutive numbers.
        ASSERT_TRUE(joined->name().startsWith(QStringLiteral("Composite"))) << c.label;
        // "Composite" has nine letters, so the number starts at index 9; "Composite12" gives 12.
        const int number = joined->name().mid(9).toInt();
        // The first number depends on what ran earlier in the same program, so only the step from
        // one case to the next can be checked. 0 means there is no earlier case.
        if (previousNumber) {
            EXPECT_EQ(number, previousNumber + 1);
        }
        previousNumber = number;
        // Must come before the end of the loop body. There the pointer frees the joined shape
        // first, and the group would then free it again if it were still listed.
        group.takeChildItem(joined.get());
    }
}

TEST(DXFShape, SwapEndPointsReversesTheChain)
{
    // The chain runs (0, 0), (1, 0), (1, 1), (2, 1). After the swap it must run from (2, 1) back
    // to (0, 0).
    DXFLine* e1 = line(0, 0, 1, 0);
    DXFLine* e2 = line(1, 0, 1, 1);
    DXFLine* e3 = line(1, 1, 2, 1);
    DXFShape shape(QList<DXFEntity*>{e1, e2, e3}, nullptr, QString());
    shape.swapEndPoints();
    // The same three objects in reverse order: the swap rearranges them and makes no new ones.
    ASSERT_EQ(shape.entities(), (QList<DXFEntity*>{e3, e2, e1}));
    const auto [start, end] = shape.getEndPoints();
    EXPECT_DOUBLE_EQ(start.x, 2);
    EXPECT_DOUBLE_EQ(start.y, 1);
    EXPECT_DOUBLE_EQ(end.x, 0);
    EXPECT_DOUBLE_EQ(end.y, 0);
    // Reversing the list is not enough, as each entity must turn round as well. The middle line
    // ran from (1, 0) to (1, 1), so its first point now has y = 1.
    EXPECT_DOUBLE_EQ(e2->getEndPoints().first.y, 1);
}

TEST(DXFShape, SetEndPointRecomputesClosed)
{
    // Starts at (0, 0) and ends at (1, 1), so the shape is open at first.
    DXFShape shape(QList<DXFEntity*>{line(0, 0, 1, 0), line(1, 0, 1, 1)}, nullptr, QString());
    EXPECT_FALSE(shape.isClosed());
    // false picks the end point. Moving (1, 1) on to the start at (0, 0) closes the chain, and the
    // stored closed state has to follow without a separate call.
    shape.setEndPoint(false, DoublePoint(0, 0));
    EXPECT_TRUE(shape.isClosed());
}

TEST(DXFContainer, InsertTakeAndSiblings)
{
    // Declared before the two unique_ptrs below, so it is destroyed after them. An item that one
    // of them holds must therefore be out of the group's list by the end of the test.
    DXFGroup group(nullptr, QString());
    auto* a = new DXFShape(line(0, 0, 1, 0), &group);
    auto* b = new DXFShape(line(0, 0, 1, 0), &group);
    std::unique_ptr<DXFShape> stranger(new DXFShape(line(0, 0, 1, 0), nullptr));
    std::unique_ptr<DXFShape> item(new DXFShape(line(0, 0, 1, 0), nullptr));

    // An after that is not a child changes nothing, not even the item's parent.
    group.insertChildItem(item.get(), stranger.get());
    EXPECT_EQ(group.childItems(), (QList<DXFModelItem*>{a, b}));
    EXPECT_EQ(item->parentItem(), nullptr);

    EXPECT_EQ(group.getPreviousSibling(a), nullptr);
    EXPECT_EQ(group.getPreviousSibling(b), a);
    // Asked about an item it does not hold, a container answers its last child, here b. Null is
    // the answer for the first child and, as shown at the end, for an empty container.
    EXPECT_EQ(group.getPreviousSibling(stranger.get()), b);

    // Inserting after a puts the item between a and b, and this time also sets its parent.
    group.insertChildItem(item.get(), a);
    EXPECT_EQ(group.childItems(), (QList<DXFModelItem*>{a, item.get(), b}));
    EXPECT_EQ(item->parentItem(), &group);
    group.takeChildItem(item.get());
    EXPECT_EQ(group.childItems(), (QList<DXFModelItem*>{a, b}));
    // Taking an item out of the list leaves its parent pointer as it was. Code that moves an item
    // must set the parent itself, or the item goes on naming a container that no longer lists it.
    EXPECT_EQ(item->parentItem(), &group);

    DXFGroup empty(nullptr, QString());
    EXPECT_EQ(empty.getPreviousSibling(a), nullptr);
}

TEST(DXFContainer, EmptyGroupKeepsItsBox)
{
    DXFGroup group(nullptr, QString());
    auto* shape = new DXFShape(line(1, 2, 5, 7), &group);
    DoubleRect box = group.getBoundingBox();
    EXPECT_DOUBLE_EQ(box.maxX, 5);
    group.takeChildItem(shape);
    // A taken child is no longer the group's to free, so the caller does it.
    delete shape;
    // With no children left there is nothing to measure. The group goes on answering its last box,
    // from (1, 2) to (5, 7), and does not fall back to zeros as an empty shape does.
    box = group.getBoundingBox();
    EXPECT_DOUBLE_EQ(box.minX, 1);
    EXPECT_DOUBLE_EQ(box.maxY, 7);
}

TEST(DXFSelection, DeselectionClimbsToTheBoard)
{
    // The chain is board, outer, inner, shape, so a change at the shape has two groups to climb
    // through before it reaches the board.
    DXFBoard board(nullptr, QStringLiteral("Board1"), DoubleRect{0, 0, 10, 10}, 0, 0);
    auto* outer = new DXFGroup(&board, QString());
    auto* inner = new DXFGroup(outer, QString());
    auto* shape = new DXFShape(line(0, 0, 1, 0), inner);
    // Set up before any selection, so the count of 0 at the end covers selecting the group as well
    // as deselecting the shape.
    QSignalSpy boardSpy(&board, &DXFBoard::updateBoardSelection);
    // Selection runs down: the group takes everything below it along.
    outer->setSelected(true);
    EXPECT_TRUE(inner->isSelected());
    EXPECT_TRUE(shape->isSelected());
    // Made only after the group was selected, so the single signal counted is the one from the
    // deselection.
    QSignalSpy outerSpy(outer, &DXFModelItem::updateSelection);
    // Deselection runs up: a group with an unselected member can't count as selected, so both
    // groups drop out, though neither was addressed directly.
    shape->setSelected(false);
    EXPECT_FALSE(inner->isSelected());
    EXPECT_FALSE(outer->isSelected());
    EXPECT_EQ(outerSpy.count(), 1);
    EXPECT_EQ(boardSpy.count(), 0);
}

TEST(DXFSelection, BoardAsksToBecomeCurrent)
{
    DXFBoard board(nullptr, QString(), DoubleRect{0, 0, 1, 1}, 0, 0);
    QSignalSpy spy(&board, &DXFBoard::updateBoardSelection);
    // Only a request to select makes the board signal.
    board.setSelected(false);
    EXPECT_EQ(spy.count(), 0);
    board.setSelected(true);
    // The second call must signal again. The board stores no selected state, as the last check
    // shows, so it has nothing to compare with and cannot drop the repeat.
    board.setSelected(true);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<DXFModelItem*>(), &board);
    EXPECT_FALSE(board.isSelected());
}

TEST(DXFBoard, Geometry)
{
    // The rectangle gives its low corner and then its high corner, so this board is 4 wide and 2
    // high.
    DXFBoard board(nullptr, QString(), DoubleRect{1, 2, 5, 4}, 0.5, 0.25);
    // Sets the low corner and keeps the size: 10 + 4 = 14 and 20 + 2 = 22.
    board.moveTo(10, 20);
    DoubleRect r = board.getBoundingBox();
    EXPECT_DOUBLE_EQ(r.maxX, 14);
    EXPECT_DOUBLE_EQ(r.maxY, 22);
    // Keeps the low corner at (10, 20) and replaces the size: 10 + 3 = 13 and 20 + 1 = 21.
    board.resize(3, 1);
    r = board.getBoundingBox();
    EXPECT_DOUBLE_EQ(r.maxX, 13);
    EXPECT_DOUBLE_EQ(r.maxY, 21);
    // Relative, unlike moveTo(): the low corner returns to (0, 0), so the high corner ends at (3,
    // 1).
    board.moveBy(-10, -20);
    r = board.getBoundingBox();
    EXPECT_DOUBLE_EQ(r.minX, 0);
    EXPECT_DOUBLE_EQ(r.maxY, 1);
}

// The shape is written first: its record carries the whole board, whose children list
// refers back to the shape by tag.
TEST(DXFItemRecords, ShapeBeforeItsBoardHoldsTheBoard)
{
    DXFBoard board(nullptr, QStringLiteral("B"), DoubleRect{0, 0, 1, 2}, 0, 0);
    auto* shape = new DXFShape(line(0, 0, 1, 0), &board);
    shape->setName(QStringLiteral("S"));
    // Only the shape is saved by name; the board gets into the bytes because the shape's item part
    // writes its parent.
    const QByteArray bytes = written([&](Fio* f) { return shape->save(f); });
    // Head and tag 0, the item part, and the parent's whole record.
    QByteArray expected = QByteArray::fromHex("53480001"
                                              "00000000"
                                              "4D490001"
                                              "0001") +
                          "S" +
                          QByteArray::fromHex("00000000"
                                              "00000001"
                                              "00000001"
                                              "42440001"
                                              "00000001"
                                              "4D490001"
                                              "0001") +
                          "B" +
                          QByteArray::fromHex("00000000"
                                              "00000001"
                                              "00000000"
                                              "434E0001");
    // Compares the beginning alone, up to the start of the board's container part. The bytes after
    // it are covered by the search below and by loading the record.
    ASSERT_TRUE(bytes.startsWith(expected)) << bytes.toHex().constData();
    // The board's one child is the shape by its tag only.
    EXPECT_NE(bytes.indexOf(QByteArray::fromHex("00000001"
                                                "53480001"
                                                "00000000"
                                                "52490001"
                                                "42440001")),
              -1);

    Reader r(bytes);
    DXFModelItem* owned = nullptr;
    // Two results: the return value is the item the record starts with, here the shape, while
    // owned receives the root of the tree it belongs to.
    DXFModelItem* item = DXFModelItemLoader::load(&r.fio, &owned);
    ASSERT_NE(item, nullptr) << r.fio.errorText.toStdString();
    // Holds the root and not the item. The board frees the shape, so a pointer that owned the
    // shape would free it twice.
    std::unique_ptr<DXFModelItem> root(owned);
    EXPECT_EQ(owned, item->getTopLevelParent());
    auto* readBoard = dynamic_cast<DXFBoard*>(root.get());
    ASSERT_NE(readBoard, nullptr);
    EXPECT_EQ(readBoard->name(), QStringLiteral("B"));
    // The reference by tag must lead back to the very shape that was returned, not to a second
    // copy of it.
    EXPECT_EQ(readBoard->childItems(), (QList<DXFModelItem*>{item}));
    EXPECT_EQ(item->name(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(readBoard->getBoundingBox().maxY, 2);
}

TEST(DXFItemRecords, RoundTripOfATree)
{
    DXFList list(nullptr, QStringLiteral("Unassigned"));
    auto* group = new DXFGroup(&list, QStringLiteral("G"));
    auto* shape =
        new DXFShape(QList<DXFEntity*>{line(0, 0, 1, 0), new DXFBezierSpline}, group, QStringLiteral("S"));
    shape->setActive(false);
    DXFBoard board(nullptr, QStringLiteral("Board1"), DoubleRect{0, 0, 3, 4}, 0.5, 0.75);
    // Both trees go through one Fio, one after the other, and are read back below in the same
    // order by two loads from one Reader.
    const QByteArray bytes = written([&](Fio* f) { return list.save(f) && board.save(f); });

    Reader r(bytes);
    // Neither root has a parent, so the returned item is the root itself and the second argument
    // can be left out.
    std::unique_ptr<DXFModelItem> readList(DXFModelItemLoader::load(&r.fio));
    std::unique_ptr<DXFModelItem> readBoard(DXFModelItemLoader::load(&r.fio));
    ASSERT_TRUE(readList && readBoard) << r.fio.errorText.toStdString();
    auto* l = dynamic_cast<DXFList*>(readList.get());
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->childItems().size(), 1);
    auto* g = dynamic_cast<DXFGroup*>(l->childItems().first());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name(), QStringLiteral("G"));
    ASSERT_EQ(g->childItems().size(), 1);
    auto* s = dynamic_cast<DXFShape*>(g->childItems().first());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parentItem(), g);
    EXPECT_FALSE(s->isActive());
    // Two entities of different classes, so the entity loader has to choose a class for each.
    EXPECT_EQ(s->entities().size(), 2);
    auto* b = dynamic_cast<DXFBoard*>(readBoard.get());
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(b->horizontalMargin(), 0.5);
    EXPECT_DOUBLE_EQ(b->verticalMargin(), 0.75);
    EXPECT_DOUBLE_EQ(b->getBoundingBox().maxY, 4);
    // Written again from what was read: the same bytes.
    EXPECT_EQ(written([&](Fio* f) { return l->save(f) && b->save(f); }).toHex(), bytes.toHex());
}

// Hand-made records a damaged or hostile file could hold.
QByteArray i32(int v)
{
    // The bytes go out high byte first on any machine. Going through unsigned gives a negative
    // count a defined pattern: -1 becomes FFFFFFFF.
    const auto u = quint32(v);
    const char bytes[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    return QByteArray(bytes, 4);
}

// Heads an item with a two-letter magic, version 1 and its tag. The first use of a tag opens a
// record, and the item's parts must follow; a later use of the same tag is a complete reference to
// that object. So item("GR", 0) opens a group once and points back to it afterwards.
QByteArray item(const char* magic, int tag)
{
    return QByteArray(magic, 2) + QByteArray::fromHex("0001") + i32(tag);
}

// With hasParent true the caller must append the parent next, either as a whole record or as a
// reference, before any other part.
QByteArray itemPart(bool hasParent)
{
    return QByteArray::fromHex("4D490001"
                               "FFFF"
                               "00000000"
                               "00000001") +
           QByteArray::fromHex(hasParent ? "00000001" : "00000000");
}

QByteArray real(const char* text)
{
    // Reals are stored as text behind a two-byte length: "nan" becomes 00 03 and three letters.
    // That is how values no number literal could give get into a record.
    return QByteArray::fromHex("00") + char(qstrlen(text)) + text;
}

// Writes a box of zeros and the child count, but not the children. The caller appends that many
// item records, and then the closing part of the class.
QByteArray containerPart(int children)
{
    return QByteArray::fromHex("434E0001") + real("0") + real("0") + real("0") + real("0") + i32(children);
}

// Goes after the last child of a group, even when there are none.
const QByteArray kGroupEnd = QByteArray::fromHex("47520001");
// Goes after a shape's item part, and so after the parent when one is written.
const QByteArray kEmptyShapePart = QByteArray::fromHex("53480001"
                                                       "00000000"
                                                       "00000000");

// The builders above make sound records: the refusals below are of the breach alone.
TEST(DXFItemRecords, HandMadeSoundRecordLoads)
{
    // The group opens as tag 0 and lists one shape, tag 1, whose parent is a reference back to tag
    // 0. That reference is met while the group itself is still being read.
    Reader r(item("GR", 0) + itemPart(false) + containerPart(1) + item("SH", 1) + itemPart(true) +
             item("GR", 0) + kEmptyShapePart + kGroupEnd);
    std::unique_ptr<DXFModelItem> read(DXFModelItemLoader::load(&r.fio));
    ASSERT_NE(read, nullptr) << r.fio.errorText.toStdString();
    auto* group = dynamic_cast<DXFGroup*>(read.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childItems().size(), 1);
    EXPECT_EQ(group->childItems().first()->parentItem(), group);
}

TEST(DXFItemRecords, DamagedRecordsAreRefused)
{
    struct Case {
        QByteArray bytes;
        const char* label;
    };
    // In the cycle case group 0 names group 1 as its parent, group 1 names group 0, and each then
    // lists the other. Neither could be called the root, so nobody would free the pair.
    const Case cases[] = {
        {item("CN", 0) + itemPart(false) + containerPart(0), "container part as class magic"},
        {item("MI", 0), "item part as class magic"},
        // A group listing itself: it would be its own owner.
        {item("GR", 0) + itemPart(false) + containerPart(1) + item("GR", 0) + kGroupEnd,
         "group lists itself"},
        // A group listing one shape twice.
        {item("GR", 0) + itemPart(false) + containerPart(2) + item("SH", 1) + itemPart(true) + item("GR", 0) +
             kEmptyShapePart + item("SH", 1) + kGroupEnd,
         "one shape listed twice"},
        // A shape that names the group as parent which the group does not list.
        {item("GR", 0) + itemPart(false) + containerPart(1) + item("SH", 1) + itemPart(false) +
             kEmptyShapePart + kGroupEnd,
         "child whose parent is not its container"},
        // Two groups that are each other's parent and child.
        {item("GR", 0) + itemPart(true) + item("GR", 1) + itemPart(true) + item("GR", 0) + containerPart(1) +
             item("GR", 0) + kGroupEnd + containerPart(1) + item("GR", 1) + kGroupEnd,
         "two groups in a cycle"},
        // A shape as a parent.
        {item("GR", 0) + itemPart(true) + item("SH", 1) + itemPart(false) + kEmptyShapePart +
             containerPart(0) + kGroupEnd,
         "shape as parent"},
        {item("GR", 0) + itemPart(false) + QByteArray::fromHex("434E0001") + real("nan") + real("0") +
             real("0") + real("0") + QByteArray::fromHex("00000000") + kGroupEnd,
         "box of nan"},
        {item("BD", 0) + itemPart(false) + containerPart(0) +
             QByteArray::fromHex("52490001"
                                 "42440001") +
             real("inf") + real("0"),
         "margin of inf"},
        {item("GR", 0) + itemPart(false) + containerPart(-1) + kGroupEnd, "negative count"},
    };
    for (const Case& c : cases) {
        Reader r(c.bytes);
        // Keeps the warnings that refused records log out of the test output; its count is not
        // looked at.
        WarningCounter quiet;
        // A refusal hands back null, so the test has nothing to free. Whatever was built before
        // the breach was noticed has to be freed by the loader.
        std::unique_ptr<DXFModelItem> read(DXFModelItemLoader::load(&r.fio));
        EXPECT_EQ(read, nullptr) << c.label;
        EXPECT_EQ(r.fio.errorText, QStringLiteral("Corrupted or not a recognized format.")) << c.label;
    }
}

TEST(DXFItemRecords, UnhandledMagicIsLogged)
{
    Reader r(item("CN", 0) + itemPart(false) + containerPart(0));
    WarningCounter warnings;
    EXPECT_EQ(DXFModelItemLoader::load(&r.fio), nullptr);
    // The log shows the magic in hex: the letter C is 43 and N is 4e.
    EXPECT_EQ(WarningCounter::s_last, QStringLiteral("DXFModelItemLoader::load() Unhandled magic 434e"));
    EXPECT_EQ(r.fio.errorText, QStringLiteral("Corrupted or not a recognized format."));
}

// Every prefix of a saved tree is refused or read, never a crash or leak.
TEST(DXFItemRecords, TruncatedTreeIsRefused)
{
    DXFBoard board(nullptr, QStringLiteral("Board1"), DoubleRect{0, 0, 3, 4}, 0.5, 0.75);
    auto* group = new DXFGroup(&board, QStringLiteral("G"));
    // The new shape is not kept in a variable, since passing the group as parent lists the shape
    // there and gives it its owner.
    new DXFShape(line(0, 0, 1, 0), group);
    new DXFShape(line(1, 0, 1, 1), &board);
    const QByteArray bytes = written([&](Fio* f) { return board.save(f); });
    // Stops one short of the full size, so each prefix lacks at least the last byte and none may
    // load.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        Reader r(bytes.left(n));
        std::unique_ptr<DXFModelItem> read(DXFModelItemLoader::load(&r.fio));
        EXPECT_EQ(read, nullptr) << n;
    }
}

// Mutated bytes of a saved tree: refused, or read into a tree whose every child is listed by
// its parent; never a crash or a leak (the sanitizer build watches the frees).
TEST(DXFItemRecords, MutatedTreeIsRefusedOrSound)
{
    DXFBoard board(nullptr, QStringLiteral("Board1"), DoubleRect{0, 0, 3, 4}, 0.5, 0.75);
    auto* group = new DXFGroup(&board, QStringLiteral("G"));
    new DXFShape(line(0, 0, 1, 0), group);
    auto* last = new DXFShape(line(1, 0, 1, 1), &board);
    // Saving the shape first puts its parent, the board, inside the shape's record. The mutations
    // then also reach the path where a child is read before its container.
    const QByteArray bytes = written([&](Fio* f) { return last->save(f) && board.save(f); });
    // A fixed seed repeats the same mutations in each run, so the round number in a failure is
    // enough to find the bytes again.
    std::mt19937 random(153);
    for (int round = 0; round < 2000; ++round) {
        QByteArray mutated = bytes;
        // One to three bytes are changed. A new byte may equal the old one, so some rounds can
        // leave the record as it was.
        for (int n = 1 + int(random() % 3); n > 0; --n)
            mutated[qsizetype(random() % quint32(mutated.size()))] = char(random());
        Reader r(mutated);
        WarningCounter quiet;
        DXFModelItem* owned = nullptr;
        if (!DXFModelItemLoader::load(&r.fio, &owned) || !owned)
            continue;
        std::unique_ptr<DXFModelItem> root(owned);
        // The root may turn out to be a lone shape. The cast then gives null, and an iterator over
        // null yields nothing.
        DXFContainerRecursiveIterator it(dynamic_cast<DXFContainer*>(owned));
        for (it.first(); it.isValid(); it.next()) {
            if (auto* c = dynamic_cast<DXFContainer*>(it.currentItem())) {
                for (DXFModelItem* child : c->childItems())
                    ASSERT_EQ(child->parentItem(), c) << round;
            }
        }
    }
}

} // namespace
