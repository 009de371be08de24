// Copy, cut, paste, duplicate and delete of the board editor, with the action
// dispatch they run through.
#include "EditorFixture.h"

#include "LogCapture.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "board/CarvingDrag.h"
#include "curves/SplineData.h"
#include "patterns/Pattern.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/Undo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The walk yields carvings and not the groups that hold them, but it does go down into groups.
// With a and b grouped this returns 3 while the root list has 2 entries, so tests check both
// numbers: a stray empty group changes the root list alone.
int carvingCount(Board* board, int face = 0)
{
    int n = 0;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* c = it.toFirst(); c; c = it.nav(true))
        ++n;
    return n;
}

// Each test starts with three closed triangles, all loose at the root of face 0, so the expected
// counts below are sums from 3. The view and the host are linked in SetUp, and messages the view
// raises are recorded and answered by the host. Most tests set the selection through select() and
// then call one editor command.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third argument is the resolution in units per inch: 1536 by 1024 units at 128 is a
        // board of 12 by 8 inches. The quarter inch, half inch and paste scale checked below all
        // follow from this 128.
        board = makeBoard(1536, 1024, 128);
        view.setBoard(board);
        host.active = &view;
        a = makeOutline(board, {{100, 100}, {200, 100}, {200, 200}}, true);
        b = makeOutline(board, {{300, 300}, {400, 300}, {400, 400}}, true);
        c = makeOutline(board, {{500, 100}, {600, 100}, {600, 200}}, true);
        // The clipboard belongs to the application and outlives the fixture. Without the clearing,
        // a payload from an earlier test could make canDecode() true in a test that expects
        // nothing to have been copied.
        QApplication::clipboard()->clear();
    }

    // Replaces the selection rather than adding to it. The view keeps its own note of the board
    // and face that hold the selection, so both are set along with the flags on the nodes. The
    // nodes must be on face 0 of the fixture's board.
    void select(std::initializer_list<CarvingNode*> nodes)
    {
        board->clearSelected();
        for (CarvingNode* n : nodes)
            n->setSelected(true, false);
        view.selBoard = board;
        view.selFaceIndex = 0;
    }

    // a and b grouped; the group selected, and a selected inside it as a
    // double click followed by a Shift-click leaves them.
    CarvingGroup* groupWithSelectedChild()
    {
        select({a, b});
        view.makeGroup();
        auto* group = dynamic_cast<CarvingGroup*>(a->parent);
        EXPECT_TRUE(group);
        // From here on a is reachable twice, by its own flag and through its group. Commands that
        // collect selected nodes must take such a child once.
        board->clearSelected();
        a->setSelected(true, false);
        group->setSelected(true, false);
        return group;
    }

    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
    Carving* a = nullptr;
    Carving* b = nullptr;
    Carving* c = nullptr;
};

TEST_F(Clipboard, DeleteOfAGroupWithASelectedChildRemovesItOnce)
{
    CarvingGroup* group = groupWithSelectedChild();
    ASSERT_TRUE(group);
    // Two roots at this point, the group and c. Removing the group leaves one root and one
    // carving.
    const qsizetype roots = board->rootList(0).size();
    host.answers = {1}; // "Cancel" should the question come
    view.editDelete();
    // Two carvings go with the group: no question, one removal.
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(board->rootList(0).size(), roots - 1);
    EXPECT_EQ(carvingCount(board), 1);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Delete"));
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(carvingCount(board), 3);
    // The pointers taken before the deletion are compared again, so undo has to bring back the
    // same objects in the same parent, not equal copies.
    EXPECT_EQ(a->parent, group);
    EXPECT_EQ(board->rootList(0).size(), roots);
}

TEST_F(Clipboard, CopyOfAGroupWithASelectedChildPastesOneCopy)
{
    groupWithSelectedChild();
    view.editCopy();
    ASSERT_TRUE(CarvingDrag::canDecode(QApplication::clipboard()->mimeData()));
    const qsizetype roots = board->rootList(0).size();
    ASSERT_TRUE(view.doPaste(board, 0));
    EXPECT_EQ(board->rootList(0).size(), roots + 1);
    // Three carvings and the two in the pasted group. Had a been encoded once more for its own
    // flag, there would be a sixth carving and a second new root.
    EXPECT_EQ(carvingCount(board), 5);
    auto* pasted = dynamic_cast<CarvingGroup*>(board->rootList(0).last());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->children.size(), 2);
}

// The question depends on the number of carvings that would go, not on the number of selected
// nodes: the group of three is a single selected node and still asks.
TEST_F(Clipboard, DeleteAsksOnlyForThreeOrMore)
{
    struct Row {
        const char* label;
        int groupSize; // 0: a and b selected loose
        // Replies by button index: 0 goes ahead with the deletion and 1 cancels it.
        QList<int> answers;
        int asked;
        // Carvings expected on the board afterwards. Two loose ones gone from three leave 1, a
        // confirmed group leaves 0 and a cancelled one leaves 3.
        int left;
    };
    const Row rows[] = {
        {"two loose carvings", 0, {}, 0, 1},
        {"a group of three, confirmed", 3, {0}, 1, 0},
        {"a group of three, cancelled", 3, {1}, 1, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // Run again for each row, because the row before may have deleted carvings. It makes a new
        // board and new a, b and c, but the host keeps its recorded messages, which is why they
        // are cleared separately.
        SetUp();
        host.messages.clear();
        if (r.groupSize) {
            select({a, b, c});
            view.makeGroup();
            select({a->parent});
        } else {
            select({a, b});
        }
        host.answers = r.answers;
        view.editDelete();
        // Fatal on a mismatch, since the next lines read messages[0].
        ASSERT_EQ(host.messages.size(), r.asked);
        if (r.asked) {
            EXPECT_EQ(host.messages[0].id, 95);
            // The text argument carries the carving count, 3, though one node is selected.
            EXPECT_EQ(host.messages[0].args, QStringLiteral("3"));
        }
        EXPECT_EQ(carvingCount(board), r.left);
    }
}

TEST_F(Clipboard, DeleteLeavesTheSelectionWhileAnEntryHasTheFocus)
{
    select({a});
    QLineEdit entry;
    entry.show();
    // Activation is a request to the window system and takes effect later. The result of the wait
    // is dropped because the assertion on focusWidget() decides whether the precondition holds.
    entry.activateWindow();
    (void)QTest::qWaitForWindowActive(&entry);
    entry.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &entry);
    // With a text entry focused, the command must leave the board alone even though a is selected.
    view.editDelete();
    EXPECT_EQ(carvingCount(board), 3);
}

TEST_F(Clipboard, DeleteDuringAFigureCancelsIt)
{
    board->clearSelected();
    // With no selection left, the unfinished figure is the one thing the action can apply to.
    view.selBoard = nullptr;
    Carving* figure = drawFigure(view, board, BoardTool::SegmentsTool, {800, 100}, {900, 100});
    view.newFigure = figure;
    // doAction() is called directly here, so the board and face it works on are filled in by hand.
    view.actionBoard = board;
    view.actionFace = 0;
    EXPECT_TRUE(view.doAction(BoardEditor::ActionDelete, QStringLiteral("Delete")));
    EXPECT_EQ(view.newFigure, nullptr);
    // The three from SetUp and the drawn one: the action ends the figure in the view, and its
    // carving is still on the board.
    EXPECT_EQ(carvingCount(board), 4);
}

// Feeds doPaste() data that has the right type but broken content: cut off payloads, random bytes
// and two handmade headers. Whatever it reads before it gives up, the board must end with its
// three carvings.
TEST_F(Clipboard, BadBytesUnderTheCarvingTypeAddNothing)
{
    select({a});
    const QByteArray good = CarvingDrag::encode({a});
    ASSERT_FALSE(good.isEmpty());
    QList<QByteArray> payloads;
    // The short lengths stop inside or right after the header, which is a 4-byte resolution
    // followed by a 4-byte marker. The longer ones stop in the carving's own data, the last of
    // them one byte before the end.
    for (qsizetype n : {qsizetype(1), qsizetype(4), qsizetype(8), good.size() / 3, good.size() / 2, good.size() - 1})
        payloads.append(good.left(n));
    // A fixed seed gives the same forty payloads on every run, so a failure can be repeated. The
    // upper bound is exclusive: lengths run from 1 to 399.
    QRandomGenerator random(81);
    for (int i = 0; i < 40; ++i) {
        QByteArray bytes(int(random.bounded(1, 400)), '\0');
        for (char& ch : bytes)
            ch = char(random.bounded(256));
        payloads.append(bytes);
    }
    // An older payload whose count promises more nodes than follow, and a bad marker.
    payloads.append(QByteArray::fromHex("00000080000000050000"));
    // Read as a signed number the second word is -1, while encode() writes -2 there.
    payloads.append(QByteArray::fromHex("00000080ffffffff"));
    for (const QByteArray& bytes : payloads) {
        // A new object each time, since the clipboard takes ownership of the data it is given.
        auto* data = new QMimeData;
        data->setData(CarvingDrag::mimeType(), bytes);
        QApplication::clipboard()->setMimeData(data);
        view.doPaste(board, 0);
        // Stops at the first payload that adds something, because later counts would be off as
        // well, and prints its bytes in hex.
        ASSERT_EQ(carvingCount(board), 3) << bytes.toHex().toStdString();
        // Catches an added empty group, which the carving count would not show.
        ASSERT_EQ(board->rootList(0).size(), 3);
    }
}

// Fixes the byte layout of the header. Both words are big-endian: 0x00000080 is 128 and 0xfffffffe
// is -2 in two's complement. A change here means that payloads already written no longer read the
// same.
TEST_F(Clipboard, PayloadStartsWithTheSourceResolutionAndMarker)
{
    const QByteArray bytes = CarvingDrag::encode({a});
    // 128 units per inch, the marker -2, then the four face points.
    EXPECT_EQ(bytes.left(8).toHex(), QByteArray("00000080fffffffe"));
    // A resolution other than the source's, so that the two numbers in the log line cannot be
    // mixed up unnoticed.
    Board* other = makeBoard(800, 600, 100);
    int upi = 0;
    LogCapture log;
    ASSERT_TRUE(CarvingDrag::decodeBytes(bytes, other, 0, &upi));
    EXPECT_EQ(upi, 128);
    EXPECT_TRUE(log.contains(QStringLiteral("source upi = 128, dest upi = 100")));
    EXPECT_EQ(carvingCount(other), 1);
    // Twice: two independent copies.
    ASSERT_TRUE(CarvingDrag::decodeBytes(bytes, other, 0, nullptr));
    // The second decode passes null for the resolution, which callers may do when they have no use
    // for it.
    EXPECT_EQ(carvingCount(other), 2);
    delete other;
}

// The target has twice the resolution, 256 / 128 = 2, so every length must come out doubled. The
// linked copy is there because two carvings then lead to one cut: scaling it once per carving
// would turn the depth of 32 into 128 instead of 64.
TEST_F(Clipboard, PasteOntoAFinerBoardScalesEveryLengthOnce)
{
    Cut* cut = a->currentCut;
    ASSERT_TRUE(cut);
    cut->setDepth(32);
    cut->setCutMaxPassDepth(16);
    cut->setRoutMaxPassDepth(8);
    cut->setInset(4);
    cut->setCutInset(2);
    cut->setRiseDimension(true);
    cut->setRise(12);
    cut->setDiameter(20);
    a->setFeather(5);
    // A linked copy shares its master's cut.
    auto* copy = new Carving(a, Carving::LinkedCopy, D<double>(0, 300), nullptr, -1);
    select({a, copy});
    view.editCopy();

    // 3072 by 2048 at 256 units per inch is again 12 by 8 inches, so the resolution differs and
    // the physical size does not.
    Board* fine = makeBoard(3072, 2048, 256);
    TestEditor other;
    other.setBoard(fine);
    LogCapture log;
    ASSERT_TRUE(other.doPaste(fine, 0));
    QList<Carving*> pasted;
    CarvingNodeIterator it(fine->rootList(0), CarvingNodeIterator::CarvingsOnly);
    // The iterator was asked for carvings alone, which is what makes the static_cast valid.
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        pasted.append(static_cast<Carving*>(n));
    ASSERT_EQ(pasted.size(), 2);
    for (Carving* p : pasted) {
        const Cut* k = p->currentCut;
        ASSERT_TRUE(k);
        EXPECT_DOUBLE_EQ(double(k->depth), 64);
        EXPECT_DOUBLE_EQ(double(k->cutMaxPassDepth), 32);
        EXPECT_DOUBLE_EQ(double(k->routMaxPassDepth), 16);
        EXPECT_DOUBLE_EQ(double(k->inset), 8);
        EXPECT_DOUBLE_EQ(double(k->cutInset), 4);
        EXPECT_DOUBLE_EQ(double(k->rise), 24);
        EXPECT_DOUBLE_EQ(double(k->diameter), 40);
    }
    // The copy has a mirror source and the master has none. Telling them apart this way avoids
    // relying on the order in which they were pasted.
    Carving* master = pasted[0]->mirrorSource() ? pasted[1] : pasted[0];
    EXPECT_EQ(master->feather, 10);
    // Outline points twice as far from the origin.
    EXPECT_DOUBLE_EQ(outlinePoints(master)[0]->x(), 200);
    EXPECT_TRUE(log.contains(QStringLiteral("paste: 128 upi -> 256 upi")));
    EXPECT_EQ(fine->undoHistory()->lastCheckPoint(), QStringLiteral("Paste"));
}

// Pastes 24 carvings that are all too deep and expects 20 lines, each flagged, so the limit
// applies to the log and not to the paste.
TEST_F(Clipboard, PasteLogStopsAtTwentyAndFlagsDeepCuts)
{
    QList<CarvingNode*> many;
    for (int i = 0; i < 24; ++i) {
        Carving* k = makeOutline(board, {{10.0 + i, 10}, {20.0 + i, 10}, {20.0 + i, 20}}, true);
        k->name = QStringLiteral("Deep%1").arg(i);
        k->currentCut->setDepth(90); // 180 after the paste: deeper than the 96-unit board
        k->setSelected(true, false);
        many.append(k);
    }
    Board* fine = makeBoard(3072, 2048, 256);
    TestEditor other;
    other.setBoard(fine);
    // Built from the list directly, without editCopy(). The clipboard becomes the owner.
    auto* data = new CarvingDrag(many);
    QApplication::clipboard()->setMimeData(data);
    LogCapture log;
    ASSERT_TRUE(other.doPaste(fine, 0));
    int lines = 0, deep = 0;
    for (const QString& line : log.lines()) {
        // The three spaces after the colon set the lines for single carvings apart from the
        // summary line with the two resolutions.
        if (line.startsWith(QStringLiteral("paste:   "))) {
            ++lines;
            deep += line.contains(QStringLiteral("  DEEPER THAN THE BOARD"));
        }
    }
    EXPECT_EQ(lines, 20);
    EXPECT_EQ(deep, 20);
}

TEST_F(Clipboard, CutOfAMirrorCopyWithoutItsMasterWarnsAndLeavesIt)
{
    auto* mirror = new Carving(a, Carving::MirrorX, D<double>(0, 0), nullptr, -1);
    select({mirror});
    // Taken after the mirror copy was made, so it is 4.
    const int before = carvingCount(board);
    view.editCut();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].id, 14);
    EXPECT_EQ(carvingCount(board), before);
    // The refused cut must not touch the clipboard either; SetUp left it empty.
    EXPECT_FALSE(CarvingDrag::canDecode(QApplication::clipboard()->mimeData()));
}

// Both ends of a master and copy link are deleted in one command. The count goes 3, 4 with the
// mirror, 2 after the deletion and back to 4 after the undo.
TEST_F(Clipboard, DeletingAMasterWithItsSelectedMirrorCopySucceedsAndUndoes)
{
    const int before = carvingCount(board);
    auto* mirror = new Carving(a, Carving::MirrorX, D<double>(0, 0), nullptr, -1);
    ASSERT_EQ(carvingCount(board), before + 1);
    // Closes the making of the mirror as a step of its own. The undo below then takes back the
    // deletion alone and the mirror is there again.
    board->undoHistory()->checkPoint(QStringLiteral("Mirror"));
    select({a, mirror});
    EXPECT_TRUE(view.doAction(BoardEditor::ActionDelete, QStringLiteral("Delete")));
    EXPECT_EQ(carvingCount(board), before - 1);
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(carvingCount(board), before + 1);
}

TEST_F(Clipboard, DuplicateLandsAQuarterInchRightAndDown)
{
    select({a});
    view.editDuplicate();
    ASSERT_EQ(carvingCount(board), 4);
    EXPECT_FALSE(a->selected);
    auto* dup = dynamic_cast<Carving*>(board->rootList(0).last());
    ASSERT_TRUE(dup);
    EXPECT_TRUE(dup->selected);
    // A quarter of 128 units is 32, so the first point moves from 100 to 132 on both axes.
    EXPECT_DOUBLE_EQ(outlinePoints(dup)[0]->x(), 132);
    EXPECT_DOUBLE_EQ(outlinePoints(dup)[0]->y(), 132);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Duplicate"));
}

// The command must refuse quietly: face 2 still has its one carving.
TEST_F(Clipboard, DuplicateOnASideFaceOfARotaryBoardDoesNothing)
{
    board->rotary = true;
    auto* side = new Carving(board, 2, Carving::VectorOutline);
    side->addVertex(10, 10, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    side->addVertex(50, 10, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    board->clearSelected();
    side->setSelected(true, false);
    // Set by hand because select() assumes face 0.
    view.selBoard = board;
    view.selFaceIndex = 2;
    view.editDuplicate();
    EXPECT_EQ(carvingCount(board, 2), 1);
    board->rotary = false;
}

TEST_F(Clipboard, GroupKeepsOrderAndUngroupPutsChildrenBack)
{
    select({c, a, b});
    view.makeGroup();
    auto* group = dynamic_cast<CarvingGroup*>(a->parent);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->children.size(), 3);
    // Root lists list the newest first; the group keeps the order they had.
    const QList<CarvingNode*> order = group->children;
    EXPECT_EQ(group->parent, nullptr);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Group Together"));

    Carving* loose = makeOutline(board, {{900, 900}, {950, 900}, {950, 950}}, true);
    select({group, loose});
    // Read after the loose outline was added, since a new root can shift the group's index. The
    // children must fill the group's place, three in a row from here.
    const qsizetype at = board->rootList(0).indexOf(group);
    view.ungroup();
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(board->rootList(0).mid(at, 3), order);
    for (CarvingNode* n : order)
        EXPECT_TRUE(n->selected);
    EXPECT_FALSE(board->rootList(0).contains(group));
    // A selected carving that is no group passes through ungroup() with its selection intact.
    EXPECT_TRUE(loose->selected);
}

TEST_F(Clipboard, VectorizeDropsOutlinesUnderHalfAnInch)
{
    select({a});
    // Half an inch is 128 / 2 = 64 units.
    host.traced = {{{0, 0}, {20, 0}, {20, 20}}}; // 40 units: under 64
    view.actionBoard = board;
    view.actionFace = 0;
    // The action reports success although the outline was dropped, and it leaves nothing selected.
    EXPECT_TRUE(view.doAction(BoardEditor::ActionVectorize, QStringLiteral("Vectorize")));
    EXPECT_EQ(carvingCount(board), 3);
    EXPECT_EQ(board->numSelected(), 0);
    // With no traced outline at all the action returns false, unlike the case above where one was
    // found and dropped.
    host.traced.clear();
    select({a});
    EXPECT_FALSE(view.doAction(BoardEditor::ActionVectorize, QStringLiteral("Vectorize")));
}

// The marker carries no board change, so both values of the flag must return true and leave the
// three carvings in place.
TEST_F(Clipboard, UndoOfTheViewMarkerSucceedsAndChangesNothing)
{
    UndoEvent marker(&view, BoardEditor::NudgeEvent);
    EXPECT_TRUE(view.undo(&marker, false));
    EXPECT_TRUE(view.undo(&marker, true));
    EXPECT_EQ(carvingCount(board), 3);
}

} // namespace

namespace {

TEST_F(Clipboard, RasterTextMadeIntoOutlinesIsVCarvedASixteenthDeep)
{
    // The stock bit library, read from a scratch folder.
    QTemporaryDir work;
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QFile::copy(QStringLiteral(HB_STOCK_BITS), work.filePath(QStringLiteral("hbbits.xml"))));
    // The copy has to be in place first, and revert() must come after the change of folder, as the
    // library is looked up in the current one.
    QDir::setCurrent(work.path());
    BitManager::getInstance()->revert();
    // Puts the folder and the library back from a destructor, so this also happens when an
    // assertion returns early. It is declared after the temporary folder and therefore destroyed
    // before it: the process has left the folder by the time it is removed.
    struct Restore {
        QString dir;
        ~Restore()
        {
            QDir::setCurrent(dir);
            BitManager::getInstance()->revert();
        }
    } restore{oldCurrent};

    auto* text = new Carving(board, 0, Carving::PatternCarving);
    text->pattern = Pattern(QStringLiteral("Text"), QStringLiteral("Hi"), nullptr, {}, QFont(), 0, 0,
                            Pattern::Raster, false);
    ASSERT_TRUE(text->pattern.body && text->pattern.body->text);
    select({text});
    int mode = Pattern::Outline;
    // Captures mode by reference, so changing the variable later changes what the second
    // editText() gets. The return value 1 accepts the dialog.
    host.textAnswer = [&mode](TextDialog& d) {
        d.setMode(Pattern::RenderMode(mode));
        SplineData* outline = rectangleOutline(200, 100);
        d._placePreview(outline);
        // The outline still belongs to this function after it was passed to the dialog.
        delete outline;
        return 1;
    };
    view.editText();
    ASSERT_EQ(host.opened, QStringList{QStringLiteral("text")});
    ASSERT_TRUE(text->currentCut);
    Bit* vbit = text->currentCut->bit;
    ASSERT_TRUE(vbit);
    EXPECT_EQ(vbit->description.name, QStringLiteral("90 Degree V"));
    EXPECT_DOUBLE_EQ(double(text->currentCut->depth), 8); // 128 / 16
    EXPECT_TRUE(text->selected);
    EXPECT_FALSE(text->hidden);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Edit Text"));

    // Going back to raster keeps the bit that the outline mode chose.
    mode = Pattern::Raster;
    view.editText();
    EXPECT_EQ(text->currentCut->bit, vbit);
}

// With a subsample factor of 2 the good step stays 2 in both rows. The fast step is twice that, 4,
// when automatic rendering is on, and equal to it when it is off.
TEST_F(Clipboard, RenderQualityOneStepsByAutoRender)
{
    board->fullResPreview = 0;
    board->subsampleFactor = 2;
    struct Row {
        bool autoRender;
        int fast;
    };
    for (const Row r : {Row{true, 4}, Row{false, 2}}) {
        // Starts from the view's present options so that nothing but the quality and the render
        // flag differs.
        BoardWin::Options o = view.getOptions();
        o.renderQuality = 1;
        o.render = r.autoRender;
        view.setOptions(o);
        EXPECT_EQ(view.fastStepSize(), r.fast) << r.autoRender;
        EXPECT_EQ(view.goodStepSize(), 2);
    }
}

} // namespace
