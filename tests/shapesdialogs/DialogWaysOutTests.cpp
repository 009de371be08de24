// The shape dialogs the main window's commands open, left by every way a
// user has, with mouse and key events: opened with their defaults, OK (or
// the tool window's Close) accepts them, and Cancel, Escape and the window's
// close shut them without changing the board's saved bytes.
#include "ShapeWindowTest.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/OperationsController.h"

#include "board/BoardCarvingInfo.h"
#include "carving/Carving.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "generators/PictureCarving.h"
#include "shapes/PuffSurface.h"
#include "shapes/dialogs/CarvTiltDialog.h"
#include "shapes/dialogs/CutOutDialog.h"
#include "shapes/dialogs/EdgeProfileDialog.h"
#include "shapes/dialogs/PuffDialog.h"
#include "views/BoardWin.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>

namespace dialogwaysout {

enum class Way { Ok, Cancel, Escape, Close };

const char* wayName(Way way)
{
    switch (way) {
    case Way::Ok: return "OK";
    case Way::Cancel: return "Cancel";
    case Way::Escape: return "Escape";
    case Way::Close: return "the window's close";
    }
    return "?";
}

class DialogWaysOut : public ShapeWindowTest {
protected:
    // The board as its project record holds it.
    QByteArray saved() const
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        if (!board->save(&fio))
            return QByteArray("unsaved");
        return out;
    }
    // Leaves `dialog` the way a user does: a click on the button, Escape
    // where the keyboard focus is, or the window's close.
    static void leave(QDialog* dialog, Way way, QAbstractButton* ok, QAbstractButton* cancel)
    {
        switch (way) {
        case Way::Ok:
        case Way::Cancel: {
            QAbstractButton* button = way == Way::Ok ? ok : cancel;
            ASSERT_TRUE(button) << wayName(way);
            EXPECT_TRUE(button->isVisible() && button->isEnabled()) << wayName(way) << " is not offered";
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            break;
        }
        case Way::Escape: {
            QWidget* focus = dialog->focusWidget();
            QTest::keyClick(focus ? focus : dialog, Qt::Key_Escape);
            break;
        }
        case Way::Close: dialog->close(); break;
        }
    }
    static QAbstractButton* boxButton(QDialog* d, QDialogButtonBox::StandardButton which)
    {
        auto* box = d->findChild<QDialogButtonBox*>();
        return box ? box->button(which) : nullptr;
    }
};

// A modal dialog of the command: what it was left by, and whether it closed.
struct Outcome {
    bool seen = false;
    bool closed = false;
};

template <class T>
Outcome runModal(const std::function<void()>& command,
             const std::function<void(T*)>& leaveIt)
{
    Outcome run;
    QPointer<T> shown;
    onNextModal<T>([&](T* d) {
        run.seen = true;
        shown = d;
        leaveIt(d);
    });
    command();
    run.closed = !shown || !shown->isVisible();
    // A dialog still up after its command returned would block every later
    // case: shut it.
    if (shown && shown->isVisible())
        shown->done(QDialog::Rejected);
    return run;
}

TEST_F(DialogWaysOut, PuffAcceptsItsDefaultsAndEveryOtherWayLeavesTheBoard)
{
    MainForm& form = build();
    openDocument(form);
    Carving* c = outline(100, 100, 256, 128);
    for (Way way : {Way::Ok, Way::Cancel, Way::Escape, Way::Close}) {
        SCOPED_TRACE(wayName(way));
        const QByteArray before = saved();
        const Outcome run = runModal<PuffDialog>([&] { form.editCommands().puffing(); },
                                             [way](PuffDialog* d) {
                                                 // The defaults: Curve, 0.5 in, 45 degrees.
                                                 EXPECT_TRUE(d->curveButton->isChecked());
                                                 EXPECT_EQ(d->heightEdit->text(), QStringLiteral("0.5"));
                                                 leave(d, way, d->buttonOk, d->buttonCancel);
                                             });
        ASSERT_TRUE(run.seen);
        EXPECT_TRUE(run.closed);
        const auto* puff = dynamic_cast<const PuffSurface*>(c->surface.get());
        if (way == Way::Ok) {
            ASSERT_TRUE(puff) << "OK refused the defaults";
            EXPECT_EQ(puff->mode, PuffSurface::Curve);
            EXPECT_FLOAT_EQ(puff->height, 0.5f);
            ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
        } else {
            EXPECT_FALSE(puff);
            EXPECT_EQ(saved(), before);
        }
    }
}

TEST_F(DialogWaysOut, EdgeProfileAcceptsItsDefaultsAndEveryOtherWayLeavesTheBoard)
{
    MainForm& form = build();
    openDocument(form);
    Carving* c = outline(100, 100, 256, 128);
    for (Way way : {Way::Ok, Way::Cancel, Way::Escape, Way::Close}) {
        SCOPED_TRACE(wayName(way));
        const QByteArray before = saved();
        const Outcome run = runModal<EdgeProfileDialog>([&] { form.operations().edgeProfile(); },
                                                    [way](EdgeProfileDialog* d) {
                                                        EXPECT_EQ(d->profile, int(PictureCarving::Cove));
                                                        leave(d, way, boxButton(d, QDialogButtonBox::Ok),
                                                              boxButton(d, QDialogButtonBox::Cancel));
                                                    });
        ASSERT_TRUE(run.seen);
        EXPECT_TRUE(run.closed);
        const bool profiled = c->surface && c->surface->type == Surface::TypeEdgeProfile;
        if (way == Way::Ok) {
            EXPECT_TRUE(profiled) << "OK refused the defaults";
            EXPECT_TRUE(form.commands().action(QStringLiteral("Edge Profile"))->isChecked());
            ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
            form.commands().action(QStringLiteral("Edge Profile"))->setChecked(false);
        } else {
            EXPECT_FALSE(profiled);
            EXPECT_EQ(saved(), before);
            EXPECT_FALSE(form.commands().action(QStringLiteral("Edge Profile"))->isChecked());
        }
    }
}

// "Cut Path" on a cut-out opens the window's kept Cut-Out Control; it has
// Accept and no Cancel button (Escape and its close cancel), and it opens
// again on every later click.
TEST_F(DialogWaysOut, TheCutOutControlAcceptsItsDefaultsAndEscapeOrItsCloseLeaveTheBoard)
{
    MainForm& form = build();
    openDocument(form);
    Carving* c = outline(100, 100, 256, 128);
    c->setCutOut(true);
    BoardCarving::updateCarvingInfo(board.get(), &form.boardHost());
    Undo* history = board->undoHistory();
    for (Way way : {Way::Ok, Way::Escape, Way::Close, Way::Ok}) {
        SCOPED_TRACE(wayName(way));
        const QByteArray before = saved();
        const qsizetype position = history->position;
        const Outcome run = runModal<CutOutDialog>([&] { form.carvingProperties().cutPath(true); },
                                               [way](CutOutDialog* d) {
                                                   EXPECT_FALSE(d->boardTooThickLabel->isVisible());
                                                   leave(d, way, d->buttonOk, nullptr);
                                               });
        ASSERT_TRUE(run.seen);
        EXPECT_TRUE(run.closed);
        EXPECT_TRUE(c->cutOut);
        if (way == Way::Ok) {
            ASSERT_GT(history->position, position) << "Accept refused the defaults";
            EXPECT_EQ(history->lastCheckPoint(), QStringLiteral("Edit Carving"));
            ASSERT_TRUE(history->undo(nullptr, false));
        } else {
            EXPECT_EQ(history->position, position);
            EXPECT_EQ(saved(), before);
        }
    }
}

// The tilt tool window applies each change at once; its Close, Escape and
// its window's close each shut it, keep what was applied, change nothing
// more, and return the window to the pointer with the view's tilt marks gone.
TEST_F(DialogWaysOut, TheTiltWindowClosesByItsCloseEscapeAndItsWindowsClose)
{
    MainForm& form = build();
    openDocument(form);
    Carving* c = outline(100, 100, 256, 128);
    c->region = true;
    BoardCarving::updateCarvingInfo(board.get(), &form.boardHost());
    auto* tilt =
        qobject_cast<CarvTiltDialog*>(form.sideDock().panel(QLatin1String(SideDockController::CarvTiltDialogKey)));
    ASSERT_NE(tilt, nullptr);
    int step = 0;
    for (Way way : {Way::Ok, Way::Escape, Way::Close}) {
        SCOPED_TRACE(wayName(way));
        form.tools().setTool(3);
        form.editCommands().showTilt();
        ASSERT_TRUE(tilt->isVisible());
        EXPECT_TRUE(view->tiltShown);
        tilt->hSlider->setValue(5 * ++step);
        const QByteArray applied = saved();
        leave(tilt, way, boxButton(tilt, QDialogButtonBox::Close), nullptr);
        EXPECT_FALSE(tilt->isVisible());
        EXPECT_EQ(form.tools().currentTool(), 0);
        EXPECT_FALSE(view->tiltShown);
        EXPECT_FLOAT_EQ(c->hTiltAngle, float(step));
        EXPECT_EQ(saved(), applied);
    }
}

} // namespace dialogwaysout
