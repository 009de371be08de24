// The window's side of the board editor's text tool: its text dialog is the
// TextDialog panel, run through the prompts with the view that draws its
// preview; without the panel the text tool opens nothing.
#include "FilesFixture.h"
#include "mainwindow/MainFormEditorHost.h"

#include "carving/Carving.h"
#include "curves/FontGenerator.h"
#include "curves/SplineData.h"
#include "editor/BoardEditor.h"
#include "mainwindow/PanelRegistry.h"
#include "patterns/Pattern.h"
#include "text/TextDialog.h"

namespace {

// Runs the board editor's placeText at a fixed spot and checks the dialog, the carving and the
// undo step that result. The box helper builds a closed rectangle, owned by its caller, which the
// scripted answer hands to the dialog as its preview. The first test registers a factory for the
// text panel before it builds the form; the second registers none and expects a refusal that
// leaves the board empty.
SplineData* box(double w, double h)
{
    auto* data = new SplineData;
    const TykMath::Point3d corners[5] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0, 0}};
    // Each spline takes two neighbouring corners. The fifth corner repeats the first, so the last
    // round, from (0, h) to (0, 0), closes the outline.
    for (int i = 0; i < 4; ++i)
        FontGenerator::makeSpline(data, corners + i, 2);
    return data;
}

} // namespace

class TextTool : public FilesTest {};

TEST_F(TextTool, TheTextToolRunsTheWindowsTextDialogThroughThePrompts)
{
    PanelRegistry::registerFactory(QLatin1String(SideDockController::TextDialogKey),
        [](MainForm& window, QWidget*) -> QObject* { return new TextDialog(&window); });
    MainForm& form = build();
    Board* board = openNew(form);
    auto* editor = qobject_cast<BoardEditor*>(form.activeWin());
    ASSERT_NE(editor, nullptr);
    TextDialog* dialog = form.editorHost().textDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog, form.sideDock().panel(QLatin1String(SideDockController::TextDialogKey)));

    BoardWin* previewOn = nullptr;
    // The callback runs inside placeText, while the dialog is up, so capturing a local by
    // reference is fine.
    prompts().answer(1, [&previewOn](QDialog* d) {
        auto* text = qobject_cast<TextDialog*>(d);
        ASSERT_NE(text, nullptr);
        // Has to be read here: execView is null again once the dialog is done, as checked below.
        previewOn = text->execView;
        text->setText(QStringLiteral("Sign"));
        SplineData* outline = box(256, 96);
        text->_placePreview(outline);
        // Deleted as soon as the call returns, so the dialog may not lean on this object
        // afterwards.
        delete outline;
    });
    BoardPixel at;
    at.board = board;
    at.face = 0;
    at.x = 600;
    at.y = 400;
    EXPECT_TRUE(editor->placeText(at));
    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked.first().what, QStringLiteral("dialog"));
    EXPECT_EQ(prompts().asked.first().title, QStringLiteral("TextDialog"));
    EXPECT_EQ(previewOn, editor);
    EXPECT_EQ(dialog->execView, nullptr);
    ASSERT_EQ(board->rootList(0).size(), 1);
    auto* made = dynamic_cast<Carving*>(board->rootList(0).first());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, QStringLiteral("Sign"));
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Add Text"));
}

TEST_F(TextTool, WithoutTheTextPanelTheTextToolOpensNothing)
{
    MainForm& form = build();
    Board* board = openNew(form);
    auto* editor = qobject_cast<BoardEditor*>(form.activeWin());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(form.editorHost().textDialog(), nullptr);
    BoardPixel at;
    at.board = board;
    at.face = 0;
    at.x = 600;
    at.y = 400;
    EXPECT_FALSE(editor->placeText(at));
    EXPECT_TRUE(prompts().asked.isEmpty());
    EXPECT_TRUE(board->rootList(0).isEmpty());
}
