// What the window does with keys, clicks and cursors: tool keys, the value
// fields' focus handling, the program's cursors, and the search for the
// pattern-sculpting program.
#include "MainFormFixture.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/SculptingController.h"
#include "mainwindow/ToolsController.h"

#include "widgets/FractionEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QKeyEvent>

namespace {

// Returns false when the window does not become active within QTest's default wait. Callers assert
// on it before sending keys or checking focus, so a test stops here and not at a confusing focus
// failure later.
bool activate(MainForm& form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

} // namespace

TEST_F(MainFormTest, ToolKeyGoesThroughTheAction)
{
    MainForm& form = build();
    ASSERT_TRUE(activate(form));
    QSignalSpy changes(&form.tools(), &ToolsController::toolChanged);
    int storedWhenAnnounced = -1;
    // The slot runs inside the emit, so it records what currentTool() answers at that moment. The
    // signal's argument already names the rectangle tool while currentTool() still gives the
    // pointer tool: a listener that needs the new tool must take it from the argument.
    QObject::connect(&form.tools(), &ToolsController::toolChanged, &form, [&] { storedWhenAnnounced = form.tools().currentTool(); });
    QTest::keyClick(&form, Qt::Key_R);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), int(MainForm::RectangleTool));
    EXPECT_EQ(storedWhenAnnounced, int(MainForm::PointerTool));
    EXPECT_EQ(form.tools().currentTool(), MainForm::RectangleTool);
    EXPECT_TRUE(form.commands().action(QStringLiteral("Rectangle Tool"))->isChecked());
    // Home leads back to the pointer tool, whichever tool the earlier key chose.
    QTest::keyClick(&form, Qt::Key_Home);
    EXPECT_EQ(form.tools().currentTool(), MainForm::PointerTool);
}

TEST_F(MainFormTest, ValueFieldSelectsOnClickAndAppliesOnLeaving)
{
    MainForm& form = build();
    ASSERT_TRUE(activate(form));
    FractionEdit* depth = form.carvingProperties().controls().depth;
    // setText() clears the line edit's modified flag, so this text counts as shown and not as
    // typed by the user.
    depth->setText(QStringLiteral("0.25"));
    // returnPressed stands for "apply" here: leaving an edited field emits it although no Return
    // key is pressed.
    QSignalSpy applied(depth, &QLineEdit::returnPressed);
    QTest::mouseClick(depth, Qt::LeftButton, {}, QPoint(depth->width() / 2, depth->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(depth->hasFocus());
    EXPECT_EQ(depth->selectedText(), QStringLiteral("0.25"));
    // The click left the whole text selected, so the typed characters replace "0.25" instead of
    // being inserted into it. Typing by itself applies nothing.
    QTest::keyClicks(depth, QStringLiteral("0.5"));
    EXPECT_EQ(applied.count(), 0);
    form.carvingProperties().controls().angle->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(applied.count(), 1);
    // Leaving again without an edit applies nothing.
    depth->setFocus();
    form.carvingProperties().controls().angle->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(applied.count(), 1);
}

TEST_F(MainFormTest, ProgramCursorsReachArrowChildrenOnly)
{
    MainForm& form = build();
    QWidget host;
    auto* plain = new QWidget(&host);
    auto* special = new QWidget(&host);
    special->setCursor(Qt::CrossCursor);
    // A widget without a cursor of its own reports its parent's, so cursor() could not show
    // whether this one was touched. The check below reads WA_SetCursor instead.
    auto* underSpecial = new QWidget(special);
    const QCursor first(Qt::PointingHandCursor);
    const QCursor second(Qt::OpenHandCursor);
    form.viewSettings().setMainCursors(&host, &first);
    EXPECT_EQ(host.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(plain->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(special->cursor().shape(), Qt::CrossCursor);
    // Its subtree is not visited: the child still shows its parent's cursor.
    EXPECT_FALSE(underSpecial->testAttribute(Qt::WA_SetCursor));
    // A child showing the old cursor takes the new one.
    form.viewSettings().setMainCursors(&host, &second);
    EXPECT_EQ(plain->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(special->cursor().shape(), Qt::CrossCursor);
}

TEST_F(MainFormTest, SculptingProgramUnderTheApplicationsFolder)
{
    QTemporaryDir root;
    // Points the search at an empty temporary folder, so the first look finds nothing.
    setSetting("/settings/applicationsFolder", root.path());
    MainForm& form = build();
    QAction* launch = form.commands().action(QStringLiteral("Launch Pattern Fennimold"));
    // The search does two things: it returns whether the program was found and it sets the launch
    // action's enabled state to match.
    EXPECT_FALSE(form.sculpting().findPatternFennimold());
    EXPECT_FALSE(launch->isEnabled());
    EXPECT_FALSE(form.sculpting().sculptingProgramFound());

    // Just the folder path is created, with no program file in it; the folder's presence is enough
    // for the search to succeed.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("fennimold.app/Contents/MacOS")));
    EXPECT_TRUE(form.sculpting().findPatternFennimold());
    EXPECT_TRUE(launch->isEnabled());
    EXPECT_EQ(form.sculpting().fennimoldFolder(), root.path() + QStringLiteral("/fennimold.app/Contents/MacOS"));
    // The program is relative to fennimoldFolder(), so it resolves only with that folder as the
    // working directory.
    EXPECT_EQ(form.sculpting().fennimoldProgram(), QStringLiteral("./fennimold"));
    EXPECT_TRUE(form.sculpting().sculptingProgramFound());
    // The states recomputed without a page keep it; the program gone and
    // looked for again withdraws it.
    form.updateActions(nullptr);
    EXPECT_TRUE(launch->isEnabled());
    ASSERT_TRUE(QDir(root.path() + QStringLiteral("/fennimold.app")).removeRecursively());
    EXPECT_FALSE(form.sculpting().findPatternFennimold());
    EXPECT_FALSE(launch->isEnabled());
}

TEST_F(MainFormTest, AToolbarButtonWithoutATipShowsItsActionsTip)
{
    MainForm& form = build();
    ASSERT_TRUE(activate(form));
    QToolBar* bar = form.builder().form().drawingToolbar;
    ASSERT_TRUE(bar->isVisible());
    QAction command(QStringLiteral("Spin"));
    command.setToolTip(QStringLiteral("Spin the board (Ctrl+B)"));
    auto* button = new QToolButton(bar);
    button->setDefaultAction(&command);
    // setDefaultAction() copies the action's tip onto the button, so the tip has to be emptied
    // after that call, not before.
    button->setToolTip(QString());
    bar->addWidget(button);
    // Lets the toolbar lay out the new button; until then its geometry, used below, would not be
    // its place in the bar.
    QApplication::processEvents();
    ASSERT_TRUE(button->isVisible());
    // geometry() is in the parent's coordinates, which are the bar's, as the event sent to the bar
    // needs.
    const QPoint at = button->geometry().center();
    QHelpEvent help(QEvent::ToolTip, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Spin the board (Ctrl+B)"));
    // The tooltip is shared by the whole application, so it is hidden before other tests run.
    QToolTip::hideText();
}

TEST_F(MainFormTest, QuickDepthFocusesTheDepthFieldOnlyWhenItIsEnabled)
{
    MainForm& form = build();
    ASSERT_TRUE(activate(form));
    FractionEdit* depth = form.carvingProperties().controls().depth;
    depth->setText(QStringLiteral("0.125"));
    depth->setEnabled(false);
    EXPECT_FALSE(form.carvingProperties().carvingDepthEditable());
    // A request while the field is disabled is dropped: enabling the field later does not by
    // itself give it the focus.
    form.carvingProperties().focusCarvingDepth();
    QApplication::processEvents();
    EXPECT_FALSE(depth->hasFocus());

    depth->setEnabled(true);
    EXPECT_TRUE(form.carvingProperties().carvingDepthEditable());
    form.carvingProperties().focusCarvingDepth();
    QApplication::processEvents();
    EXPECT_TRUE(depth->hasFocus());
    // Focusing this way also selects the text, so a typed depth replaces the old one.
    EXPECT_EQ(depth->selectedText(), QStringLiteral("0.125"));
}

TEST_F(MainFormTest, DeleteInTheCarvingListIsTakenByTheWindow)
{
    MainForm& form = build();
    auto* list = qobject_cast<QWidget*>(form.sideDock().panel(QLatin1String(SideDockController::CarvListWinKey)));
    ASSERT_NE(list, nullptr);
    // Taken: the "Delete" action's shortcut does not fire a second time.
    QKeyEvent del(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
    // Sets a known starting state, so isAccepted() afterwards tells what the handling did.
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // firing the shortcut.
    del.ignore();
    QApplication::sendEvent(list, &del);
    EXPECT_TRUE(del.isAccepted());
    // Other keys must stay unaccepted, or their shortcuts would stop working while the list has
    // the focus.
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
    other.ignore();
    QApplication::sendEvent(list, &other);
    EXPECT_FALSE(other.isAccepted());
}
