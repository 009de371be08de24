// The slice tree and its history through the wizard's three tree changes:
// each undone and redone by user step, the undone steps a new change drops,
// the order redo restores, a divided piece, names, the export entry's check
// box, thumbnails, and drops that do not come from the view's own drag.
#include "SlicerTestSupport.h"

#include "LogCapture.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/StlCheckListItem.h"
#include "slicer/StlDragListView.h"
#include "slicer/StlDragPayload.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlModifyEvent.h"
#include "slicer/StlRenameEvent.h"
#include "slicer/StlSliceItem.h"
#include "slicer/StlUndoStack.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Drives the wizard's tree functions without its pages. The root piece is built directly and not
// through createSliceItem, so the history starts empty and no undo can take the root away.
class SliceTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the wizard is built, so that the cursors exist by the time its widgets do.
        initCursors();
        wizard = std::make_unique<StlImportWizard>(StlImportWizard::ModelSlicing);
        mesh = boxMesh(0, 0, 0, 2, 2, 3);
        mesh.name = QStringLiteral("body");
        // Passing the tree as parent inserts the item as a top-level row, and the tree then owns
        // it.
        root = new StlSliceItem(tree(), &mesh, StlSliceData::Section);
        wizard->currentSlice = root;
    }

    StlDragListView* tree() { return wizard->ui.stlDragListView; }
    StlUndoStack& history() { return *wizard->sliceHistory; }
    // Lists the direct children only, in tree order, so a comparison checks both which pieces
    // exist and where they stand.
    QStringList names(QTreeWidgetItem* parent)
    {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i)
            out << parent->child(i)->text(0);
        return out;
    }

    std::unique_ptr<StlImportWizard> wizard;
    StlShape mesh;
    StlSliceItem* root = nullptr;
};

// Sections and slices are numbered by separate counters, while a working piece has no number.
// Undoing a creation does not give its number back: after Section1 is undone, the next section is
// Section2. The true passed last marks the end of a user step.
TEST_F(SliceTree, ItemsAreNamedByKindAndCountersOnlyGrow)
{
    StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(wizard->createSliceItem(root, &piece, StlSliceData::Slice, true)->text(0), "Slice1");
    EXPECT_EQ(wizard->createSliceItem(root, &piece, StlSliceData::Working, true)->text(0), "Working");
    StlSliceItem* section = wizard->createSliceItem(root, &piece, StlSliceData::Section, true);
    EXPECT_EQ(section->text(0), "Section1");
    // The name is held in three places, the row, its data and the shape, and they must agree.
    EXPECT_EQ(section->data->name, "Section1");
    EXPECT_EQ(section->data->shape->name, "Section1");
    EXPECT_TRUE(section->flags() & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(section->flags() & Qt::ItemIsDropEnabled);
    wizard->undoSlice();
    EXPECT_EQ(wizard->createSliceItem(root, &piece, StlSliceData::Section, true)->text(0), "Section2");
    EXPECT_EQ(wizard->createSliceItem(root, &piece, StlSliceData::Slice, true)->text(0), "Slice2");
}

TEST_F(SliceTree, AnUnknownKindWarnsAndGivesAnEmptyName)
{
    LogCapture log;
    StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
    // 7 is cast to the enum to get past the named kinds. An item is still created and returned, so
    // callers do not get null.
    StlSliceItem* item = wizard->createSliceItem(root, &piece, StlSliceData::Type(7), true);
    EXPECT_TRUE(log.contains(QStringLiteral("createSliceItem: unknown type!")));
    EXPECT_TRUE(item->text(0).isEmpty());
    EXPECT_TRUE(item->data->name.isEmpty());
}

TEST_F(SliceTree, EachChangeIsUndoneAndRedone)
{
    StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
    // Create.
    StlSliceItem* a = wizard->createSliceItem(root, &piece, StlSliceData::Slice, true);
    StlSliceItem* b = wizard->createSliceItem(root, &piece, StlSliceData::Slice, true);
    EXPECT_EQ(names(root), QStringList({"Slice1", "Slice2"}));
    wizard->undoSlice();
    EXPECT_EQ(names(root), QStringList({"Slice1"}));
    wizard->redoSlice();
    EXPECT_EQ(names(root), QStringList({"Slice1", "Slice2"}));
    // Redo returns the same object, not a copy. The event keeps the item while it is out of the
    // tree, so pointers to it held elsewhere stay good across undo and redo.
    EXPECT_EQ(root->child(1), b);

    // Remove, and put back where it was.
    wizard->removeSliceItem(a, true);
    EXPECT_EQ(names(root), QStringList({"Slice2"}));
    wizard->undoSlice();
    // The item goes back to index 0, ahead of Slice2, and not to the end of the list.
    EXPECT_EQ(root->child(0), a);
    wizard->redoSlice();
    EXPECT_EQ(names(root), QStringList({"Slice2"}));
    // Leaves both pieces in the tree, so that the steps below work on `b` as the second child.
    wizard->undoSlice();

    // Modify: the data is swapped, the old data comes back.
    StlSliceData* before = b->data;
    StlShape other = boxMesh(0, 0, 0, 5, 1, 1);
    wizard->modifySliceItem(b, &other, StlSliceData::Working, true);
    EXPECT_EQ(b->data->type, StlSliceData::Working);
    EXPECT_DOUBLE_EQ(b->data->shape->maxX, 5.0);
    // A modification changes kind and shape but carries the name over, even though the piece is
    // now of the Working kind.
    EXPECT_EQ(b->data->name, "Slice2");
    wizard->undoSlice();
    EXPECT_EQ(b->data, before);
    EXPECT_EQ(b->data->type, StlSliceData::Slice);
    EXPECT_DOUBLE_EQ(b->data->shape->maxX, 1.0);
    wizard->redoSlice();
    EXPECT_EQ(b->data->type, StlSliceData::Working);

    // Rename.
    history().push(new StlRenameEvent(b, b->data->name, QStringLiteral("Lid"), true));
    b->setName(QStringLiteral("Lid"));
    wizard->undoSlice();
    EXPECT_EQ(b->text(0), "Slice2");
    EXPECT_EQ(b->data->name, "Slice2");
    wizard->redoSlice();
    EXPECT_EQ(b->text(0), "Lid");
    EXPECT_EQ(b->data->name, "Lid");

    // After each undo and redo the first top-level piece is current.
    wizard->currentSlice = b;
    wizard->undoSlice();
    EXPECT_EQ(wizard->currentSlice, root);
}

// The flag passed last closes a user step. Four events make two steps here: the first three belong
// together because only the third is flagged, and the fourth stands alone. Undo goes back to just
// after the previous flagged event, from position 4 to 3 and then to 0; redo goes forward through
// the next flagged one.
TEST_F(SliceTree, OneUserStepIsTheRunUpToItsLastEvent)
{
    StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
    QToolButton* undo = wizard->ui.undoSliceToolButton;
    QToolButton* redo = wizard->ui.redoSliceToolButton;
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    StlSliceItem* working = wizard->createSliceItem(root, &piece, StlSliceData::Working, false);
    wizard->createSliceItem(root, &piece, StlSliceData::Slice, false);
    // A null shape is allowed here: a divided piece has no facets of its own.
    wizard->modifySliceItem(root, nullptr, StlSliceData::Divided, true);
    wizard->createSliceItem(working, &piece, StlSliceData::Slice, true);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    wizard->undoSlice();
    // Only the last step is undone; the working piece and its sibling remain.
    EXPECT_EQ(working->childCount(), 0);
    EXPECT_EQ(root->childCount(), 2);
    wizard->undoSlice();
    // Events are undone last first, so the root becomes a section again before its two children
    // are taken out.
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(root->data->type, StlSliceData::Section);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    wizard->redoSlice();
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->data->type, StlSliceData::Divided);
    // The child made inside the working piece belongs to the second step, so it does not return
    // with its parent.
    EXPECT_EQ(working->childCount(), 0);
    EXPECT_TRUE(redo->isEnabled());
    wizard->redoSlice();
    EXPECT_EQ(working->childCount(), 1);
    EXPECT_FALSE(redo->isEnabled());
    wizard->redoSlice(); // past the last event: nothing
    EXPECT_EQ(history().position(), history().count());
}

TEST_F(SliceTree, APushAfterUndoDropsTheUndoneSteps)
{
    // The dropped events free what they own exactly once; the address
    // sanitizer run checks that nothing is freed twice or left behind.
    StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
    StlSliceItem* keep = wizard->createSliceItem(root, &piece, StlSliceData::Slice, true);
    StlSliceItem* gone = wizard->createSliceItem(root, &piece, StlSliceData::Slice, true);
    wizard->removeSliceItem(keep, true);
    StlShape other = boxMesh(0, 0, 0, 3, 1, 1);
    wizard->modifySliceItem(gone, &other, StlSliceData::Working, true);
    wizard->undoSlice(); // the modification
    wizard->undoSlice(); // the removal
    wizard->undoSlice(); // the second creation: `gone` is out of the tree
    // Four events less three undone steps leaves the first creation. `keep` is back in the tree,
    // since its removal was undone.
    ASSERT_EQ(history().position(), 1);
    // The push discards the three undone events. From here on `gone` must not be used: it is out
    // of the tree and goes with the event that created it.
    wizard->createSliceItem(root, &piece, StlSliceData::Section, true);
    // The first creation and the new one remain.
    EXPECT_EQ(history().count(), 2);
    EXPECT_EQ(history().position(), 2);
    EXPECT_EQ(names(root), QStringList({"Slice1", "Section1"}));
    EXPECT_FALSE(wizard->ui.redoSliceToolButton->isEnabled());
    // Clearing may free only what the events hold outside the tree. Pieces still in the tree
    // belong to it and must survive, which the child count below checks.
    history().clear();
    EXPECT_EQ(history().count(), 0);
    EXPECT_FALSE(wizard->ui.undoSliceToolButton->isEnabled());
    EXPECT_EQ(root->childCount(), 2) << "clearing the history leaves the tree";
}

// Redo inserts a section at index 0 but puts a slice back at its old index. Redoing Section1 gives
// Section1, Slice1; redoing Section2 after it gives Section2, Section1, Slice1.
TEST_F(SliceTree, RedoneSectionsComeFirstAndReversedAndASliceReturnsToItsPlace)
{
    StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
    wizard->createSliceItem(root, &piece, StlSliceData::Slice, true);
    // Not flagged as last, so both sections form one step and a single undo and redo covers them.
    wizard->createSliceItem(root, &piece, StlSliceData::Section, false);
    wizard->createSliceItem(root, &piece, StlSliceData::Section, true);
    EXPECT_EQ(names(root), QStringList({"Slice1", "Section1", "Section2"}));
    wizard->undoSlice();
    wizard->redoSlice();
    EXPECT_EQ(names(root), QStringList({"Section2", "Section1", "Slice1"}));

    wizard->createSliceItem(root, &piece, StlSliceData::Slice, true);
    EXPECT_EQ(names(root), QStringList({"Section2", "Section1", "Slice1", "Slice2"}));
    wizard->undoSlice();
    wizard->redoSlice();
    EXPECT_EQ(names(root), QStringList({"Section2", "Section1", "Slice1", "Slice2"}));
}

// Undo swaps the data back, facets included, but does not touch the item flags, which the division
// had cleared.
TEST_F(SliceTree, UndoingADivisionLeavesThePieceWithoutDragAndDrop)
{
    StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
    StlSliceItem* item = wizard->createSliceItem(root, &piece, StlSliceData::Section, true);
    wizard->modifySliceItem(item, nullptr, StlSliceData::Divided, true);
    // The shape object still exists after a division and is merely empty, so it can be read
    // without a null check.
    EXPECT_TRUE(item->data->shape->facets.isEmpty());
    EXPECT_FALSE(item->flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(item->flags() & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(item->isExpanded());
    wizard->undoSlice();
    EXPECT_EQ(item->data->type, StlSliceData::Section);
    EXPECT_FALSE(item->data->shape->facets.isEmpty());
    EXPECT_FALSE(item->flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(item->flags() & Qt::ItemIsDropEnabled);
}

// The entry has no flags of its own: it writes through to the slice's data, so the list and the
// tree piece cannot drift apart.
TEST_F(SliceTree, TheExportEntryCarriesTheExportAndTwoSidedFlags)
{
    QTreeWidget* list = wizard->ui.exportListView;
    root->data->exportFlag = false;
    root->data->twoSided = true;
    auto* entry = new StlCheckListItem(list, root);
    EXPECT_EQ(entry->text(0), "body");
    EXPECT_EQ(entry->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(entry->icon(1).isNull()) << "the two-sided picture";
    // QTreeWidgetItem::setCheckState goes through setData with the check state role, so this call
    // and the direct one below take the same path.
    entry->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(root->data->exportFlag);
    entry->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    EXPECT_FALSE(root->data->exportFlag);
    entry->setData(1, Qt::CheckStateRole, Qt::Checked);
    EXPECT_FALSE(root->data->exportFlag) << "only column 0 is the export flag";
    entry->toggleDoubleSided();
    EXPECT_FALSE(root->data->twoSided);
    entry->toggleDoubleSided();
    EXPECT_TRUE(root->data->twoSided);
}

// The thumbnail is rendered by a real view, which is why this test needs a window on screen and
// not just a tree.
TEST(SliceThumbnail, IsFramedInTheColourOfItsKind)
{
    initCursors();
    ViewArea host;
    host.resize(120, 120);
    auto* view = new STLWin(&host, "thumbs");
    host.setChild(view, view);
    host.show();
    // show() only asks for the window; the view is drawn from once the platform has exposed it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTreeWidget tree;
    StlShape mesh = boxMesh(0, 0, 0, 1, 1, 1);
    auto* top = new StlSliceItem(&tree, &mesh, StlSliceData::Section);
    const struct {
        StlSliceData::Type type;
        QColor frame;
    } rows[] = {{StlSliceData::Section, Qt::white},
                {StlSliceData::Working, Qt::blue},
                {StlSliceData::Slice, Qt::green},
                {StlSliceData::Divided, Qt::black}};
    for (const auto& r : rows) {
        auto* item = new StlSliceItem(top, &mesh, r.type);
        item->updatePixmap(view);
        ASSERT_EQ(item->data->thumbnail.size(), QSize(32, 32)) << r.type;
        // The corner pixel lies on the frame and not on the picture, so it tells the kind. Going
        // through QColor leaves the alpha value out of the comparison.
        EXPECT_EQ(QColor(item->data->thumbnail.pixel(0, 0)).rgb(), r.frame.rgb()) << r.type;
        EXPECT_FALSE(item->icon(0).isNull());
    }
}

// The token is written high byte first, whatever the machine's own order, and takes exactly 8
// bytes. The second value has its top bit set, so a signed conversion on the way would show.
TEST(SliceDragPayload, IsOneBigEndianTokenAndNothingElse)
{
    EXPECT_EQ(StlDragPayload::encode(0x0102030405060708ULL).toHex(), "0102030405060708");
    quint64 token = 0;
    ASSERT_TRUE(StlDragPayload::decode(QByteArray::fromHex("ffeeddccbbaa9988"), &token));
    EXPECT_EQ(token, 0xffeeddccbbaa9988ULL);
    ASSERT_TRUE(StlDragPayload::decode(StlDragPayload::encode(42), &token));
    EXPECT_EQ(token, 42u);
    // A known value that the refused payloads of 7 and 9 bytes must leave alone.
    token = 7;
    for (const char* hex : {"", "01020304050607", "010203040506070809"})
        EXPECT_FALSE(StlDragPayload::decode(QByteArray::fromHex(hex), &token)) << hex;
    EXPECT_EQ(token, 7u) << "a refused payload leaves the token";
}

// Adds two sections under the root, Section1 to drop on and Section2 to drag, and sends drag
// events to the view by hand. The listener only records calls, so an empty list means the view
// itself refused the drop.
class SliceDrops : public SliceTree {
protected:
    void SetUp() override
    {
        SliceTree::SetUp();
        StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
        target = wizard->createSliceItem(root, &piece, StlSliceData::Section, true);
        dragged = wizard->createSliceItem(root, &piece, StlSliceData::Section, true);
        // The children of a collapsed item have no visible row, and the drop position is taken
        // from the target's row.
        root->setExpanded(true);
        tree()->listener = &listener;
        // Out of its hidden page, so that its rows are laid out and shown.
        view = tree();
        // With no parent the view becomes a window of its own and the wizard no longer deletes it;
        // TearDown has to.
        view->setParent(nullptr);
        view->resize(300, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }

    void TearDown() override
    {
        // The wizard goes first, so that anything it still does with the tree on its way out finds
        // it alive.
        wizard.reset();
        delete view;
    }

    // Drops the payload on the target's row.
    void drop(QMimeData* mime)
    {
        // The rectangle is in viewport coordinates, and so the events go to the viewport and not
        // to the view. The caller keeps ownership of the mime data.
        const QPoint at = tree()->visualItemRect(target).center();
        // As a drag runs: it enters, moves over the target, and drops.
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &move);
        QDropEvent event(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &event);
    }

    static QMimeData* payload(quint64 value)
    {
        QByteArray bytes;
        // QDataStream writes big-endian by default, the layout a real payload has. Only the number
        // is wrong, so a refusal cannot be due to length or byte order.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(StlDragListView::StlDrag::_stlMime), bytes);
        return mime;
    }

    struct Listener : StlDragListView::Listener {
        // Receives the target first and the dragged piece second. It reports the drop as accepted
        // but changes nothing in the tree.
        bool acceptDrop(StlSliceItem* t, StlSliceItem* d) override
        {
            calls.push_back({t, d});
            return true;
        }
        std::vector<std::pair<StlSliceItem*, StlSliceItem*>> calls;
    } listener;
    StlSliceItem* target = nullptr;
    StlSliceItem* dragged = nullptr;
    StlDragListView* view = nullptr;
};

TEST_F(SliceDrops, TheViewsOwnDragReachesTheListener)
{
    tree()->setCurrentItem(dragged);
    std::unique_ptr<QMimeData> mime(tree()->makeDragData(dragged));
    // The mime type is spelled out here, so changing the constant alone makes this fail. The 8
    // bytes are the one token.
    EXPECT_EQ(mime->data(QStringLiteral("application/vnd.tykworks.stl")).size(), 8);
    drop(mime.get());
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].first, target);
    EXPECT_EQ(listener.calls[0].second, dragged);
    // The drop ends the drag, so the view must not hold on to the item afterwards.
    EXPECT_EQ(tree()->dragItem, nullptr);
}

TEST_F(SliceDrops, APayloadFromAnotherViewOrProgramChangesNothing)
{
    // Another view's drag: its token means nothing here.
    tree()->setCurrentItem(dragged);
    StlDragListView other;
    StlShape piece = boxMesh(0, 0, 0, 1, 1, 1);
    auto* foreignRoot = new StlSliceItem(&other, &piece, StlSliceData::Section);
    // The payload has the right type and length and comes from a real drag, just not one this view
    // started.
    std::unique_ptr<QMimeData> foreign(other.makeDragData(foreignRoot));
    drop(foreign.get());
    // A program that writes the item's address, or any number.
    std::unique_ptr<QMimeData> address(payload(quint64(reinterpret_cast<quintptr>(dragged))));
    drop(address.get());
    std::unique_ptr<QMimeData> zero(payload(0));
    drop(zero.get());
    // The view's own drag, but a payload cut short.
    std::unique_ptr<QMimeData> own(tree()->makeDragData(dragged));
    auto* shortPayload = new QMimeData;
    shortPayload->setData(QString::fromLatin1(StlDragListView::StlDrag::_stlMime), QByteArray("\x01\x02", 2));
    std::unique_ptr<QMimeData> cut(shortPayload);
    drop(cut.get());
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(names(root), QStringList({"Section1", "Section2"}));
}

TEST_F(SliceDrops, APieceThatTakesNoDropIsNotOffered)
{
    // Dividing the target clears its drop flag. The payload below is the view's own and complete,
    // so the flag alone keeps the listener from being called.
    wizard->modifySliceItem(target, nullptr, StlSliceData::Divided, true);
    std::unique_ptr<QMimeData> mime(tree()->makeDragData(dragged));
    drop(mime.get());
    EXPECT_TRUE(listener.calls.empty());
}

} // namespace
