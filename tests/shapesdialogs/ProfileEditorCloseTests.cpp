// The profile editors closed while a render of the board runs: each surface
// type (extrude, revolve, both sweeps, the two-rail sweep) and the edge
// profile's dialog, left by OK, Cancel and closing the dock (or the dialog's
// window), with real input events through the application. The program
// survives, the editor is gone, the document view is itself again and the
// board's render is asked for again after the close, never from inside it.
#include "HeldRenderer.h"
#include "ShapeWindowTest.h"

#include "board/BoardEditorLauncher.h"
#include "carving/Carving.h"
#include "core/Undo.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OperationsController.h"
#include "shapes/SweepRailSurface.h"
#include "shapes/dialogs/EdgeProfileDialog.h"
#include "shapes/dialogs/ProfileEditDockWin.h"
#include "shapes/dialogs/ProfileEditWidget.h"
#include "shapes/dialogs/ProfileEditWin.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

enum class Way { Ok, Cancel, CloseDock };

const char* wayName(Way way)
{
    switch (way) {
    case Way::Ok: return "OK";
    case Way::Cancel: return "Cancel";
    case Way::CloseDock: return "close";
    }
    return "?";
}

class ProfileEditorClose : public ShapeWindowTest {
protected:
    MainForm* form = nullptr;
    HeldRenderer renderer;
    std::unique_ptr<RendererScope> scope;

    void SetUp() override
    {
        ShapeWindowTest::SetUp();
        scope = std::make_unique<RendererScope>(&renderer);
        form = &build();
        form->show();
        openDocument(*form);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (board)
            renderer.settle(board.get());
        scope.reset();
        ShapeWindowTest::TearDown();
    }
    Carving* line(double x0, double y0, double x1, double y1)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        c->addVertex(x0, y0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->addVertex(x1, y1, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setSelected(true, false);
        return c;
    }
    static void drawProfile(ProfileEditWidget* panel)
    {
        Board* b = panel->profileView()->board();
        auto* c = new Carving(b, 0, Carving::VectorOutline);
        const int w = b->faceWidthUnits(0), h = b->faceHeightUnits(0);
        for (QPointF p : {QPointF(w / 4, h / 2), QPointF(w / 2, h / 4), QPointF(3 * w / 4, h / 2)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    }
    // A real press and release on the button, through the application.
    static void pressAndRelease(QWidget* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
};

TEST_F(ProfileEditorClose, EachEditorClosedEachWayWhileARenderRunsLeavesTheWindowWhole)
{
    const Surface::Type types[] = {Surface::TypeExtrude, Surface::TypeRevolve, Surface::TypeSweepCorner,
                                   Surface::TypeSweepRound, Surface::TypeSweepRail};
    for (Surface::Type type : types)
        for (Way way : {Way::Ok, Way::Cancel, Way::CloseDock}) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ", " << wayName(way));
            renderer.settle(board.get());
            renderer.hold();
            QList<Carving*> carvings;
            if (type == Surface::TypeSweepRail)
                carvings = {line(100, 100, 400, 100), line(100, 160, 400, 160)};
            else
                carvings = {outline(100, 100, 300, 200)};
            Carving* region = carvings.first();
            const TykPtr<Surface> before = region->surface;
            ASSERT_TRUE(BoardEditorLauncher::profileEditor);
            ASSERT_TRUE(BoardEditorLauncher::profileEditor(type, carvings));
            QPointer<ProfileEditDockWin> dock = form->findChild<ProfileEditDockWin*>();
            ASSERT_TRUE(dock);
            QPointer<ProfileEditWidget> panel = dock->panel();
            drawProfile(panel);
            QCoreApplication::processEvents();

            // A render of the board runs at the close, and another starts
            // while the dock goes.
            ASSERT_TRUE(renderer.startHeld(board.get()));
            ASSERT_TRUE(renderer.backgroundRenderRunning(board.get()));
            switch (way) {
            case Way::Ok: pressAndRelease(panel->buttonOk); break;
            case Way::Cancel: pressAndRelease(panel->buttonCancel); break;
            case Way::CloseDock: dock->close(); break;
            }
            board->renderInBackground(true);
            EXPECT_TRUE(HeldRenderer::turnUntil([&] { return dock.isNull() && panel.isNull(); }, 5000));
            EXPECT_FALSE(form->findChild<ProfileEditDockWin*>());
            // The document view is itself again: writable, active, no stand-in.
            EXPECT_FALSE(view->isReadOnly());
            EXPECT_EQ(form->activeWin(), view);
            // The render is asked for again after the close.
            EXPECT_TRUE(renderer.backgroundRenderRunning(board.get()) || renderer.renderPending(board.get()));
            ASSERT_TRUE(renderer.settle(board.get()));
            if (way == Way::Ok) {
                ASSERT_TRUE(region->surface);
                EXPECT_NE(region->surface.get(), before.get());
                // Of the kind the editor was opened for (the two-rail sweep
                // too), so that the record writes it.
                EXPECT_EQ(region->surface->type, type);
                if (type == Surface::TypeSweepRail) {
                    EXPECT_TRUE(dynamic_cast<const SweepRailSurface*>(region->surface.get()));
                }
                // One undo gives back the surface from before.
                ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
            }
            EXPECT_EQ(region->surface.get(), before.get());
            for (Carving* c : carvings)
                c->remove(true);
        }
}

// The edge profile's dialog, modal over the window while a render runs:
// OK, Cancel, Escape and the window's close each leave no dialog open, and
// OK's edit waits for no render.
TEST_F(ProfileEditorClose, TheEdgeProfileDialogClosedEachWayWhileARenderRuns)
{
    enum class Leave { Ok, Cancel, Escape, Close };
    for (Leave leave : {Leave::Ok, Leave::Cancel, Leave::Escape, Leave::Close}) {
        SCOPED_TRACE(int(leave));
        renderer.settle(board.get());
        renderer.hold();
        Carving* shape = outline(100, 100, 300, 200);
        const TykPtr<Surface> before = shape->surface;
        ASSERT_TRUE(renderer.startHeld(board.get()));
        bool seen = false;
        onNextModal<EdgeProfileDialog>([&](EdgeProfileDialog* dialog) {
            seen = true;
            auto* box = dialog->findChild<QDialogButtonBox*>();
            switch (leave) {
            case Leave::Ok:
                if (box && box->button(QDialogButtonBox::Ok))
                    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
                else
                    QTest::keyClick(dialog, Qt::Key_Return);
                break;
            case Leave::Cancel:
                if (box && box->button(QDialogButtonBox::Cancel))
                    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                break;
            case Leave::Escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
            case Leave::Close: dialog->close(); break;
            }
        });
        form->operations().edgeProfile();
        EXPECT_TRUE(seen);
        EXPECT_FALSE(QApplication::activeModalWidget());
        ASSERT_TRUE(renderer.settle(board.get()));
        if (leave == Leave::Ok) {
            ASSERT_TRUE(shape->surface);
            EXPECT_EQ(shape->surface->type, Surface::TypeEdgeProfile);
            ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
        }
        EXPECT_EQ(shape->surface.get(), before.get());
        shape->remove(true);
    }
}

} // namespace
