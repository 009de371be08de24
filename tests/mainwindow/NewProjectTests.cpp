// Starting projects: File > New with and without the new-project dialog,
// boards from the new-board form, templates at a requested size and the
// named generators. The new-project dialog and the generators are fakes.
#include "MainFormFixture.h"
#include "mainwindow/StatusController.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/providers/GeneratorProvider.h"
#include "mainwindow/NewDialog.h"
#include "mainwindow/providers/NewProjectProvider.h"
#include "views/BoardWin.h"
#include "views/GLWin.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// A board of 2 x 1 in at 128 units per inch. It comes back as a plain pointer owned by the caller
// until a window or a smart pointer takes it over.
Board* smallBoard(const QString& target = QString())
{
    auto* board = new Board(128, 256, 128, 32, Board::Inches, QString(), false, false, false, false);
    board->machineTarget = target;
    return board;
}

// Fills a form's visible tab and presses OK, as the user would.
void fillAndOk(NewDialog* form, const QStringList& sizes, bool metric = false,
               int tab = NewDialog::BoardTabIndex)
{
    // The unit and tab are chosen before the sizes are typed, so whatever a switch does to the
    // fields is overwritten and the sizes count in the wanted unit. OK may still refuse them, so
    // callers that care check the form's result.
    const NewDialog::Form& f = form->form();
    f.scaleBox->setCurrentIndex(metric ? 1 : 0);
    f.tabWidget->setCurrentIndex(tab);
    QList<QLineEdit*> edits;
    if (tab == NewDialog::BoardTabIndex)
        edits = {f.widthBox, f.heightBox, f.depthBox};
    else if (tab == NewDialog::RotaryTabIndex)
        edits = {f.lengthBox, f.diameterBox, f.partOffBox};
    else
        edits = {f.fourthAxisLengthLineEdit, f.fourthAxisDiameterLineEdit};
    // value(i) gives an empty string past the end of the list, so a short list clears the
    // remaining fields and does not fail.
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(sizes.value(i));
    f.buttonOk->click();
}

class FakeNewProject : public NewProjectProvider {
public:
    // While this object lives, File > New goes through the new-project dialog. The destructor
    // removes it again, which gives back the plain new-board form.
    FakeNewProject() { setInstance(this); }
    ~FakeNewProject() override { setInstance(nullptr); }

    QDialog* makeNewProjectDialog(QWidget* parent, NewDialog* f, NewDialog* s) override
    {
        // Both forms become children of the dialog and are deleted with it, so first and second
        // may be used only while that dialog exists, as in a prompt's callback.
        auto* dialog = new QDialog(parent);
        first = f;
        second = s;
        f->setParent(dialog);
        s->setParent(dialog);
        return dialog;
    }
    int acceptedKind(QDialog*) override { return kind; }
    void copyTiling(QDialog*, Board* board) override { tiledBoard = board; }
    QString chosenTemplate(QDialog*, double& w, double& h) override
    {
        // The size travels back through the reference parameters, and an empty path means that no
        // template was chosen.
        w = templateWidth;
        h = templateHeight;
        return templatePath;
    }
    Board* takePageBoard(QDialog*, int k) override
    {
        pageKinds << k;
        // The board is handed over once and the pointer is cleared, so ownership is never held
        // twice. A further call returns null, which the tests use as a page without a board.
        return std::exchange(pageBoard, nullptr);
    }
    QDialog* makeFenceDialog(QWidget* parent) override { return new QDialog(parent); }
    // Draws on the same pageBoard as the fence page of the new-project dialog, so one prepared
    // board serves whichever route a test takes.
    Board* takeFenceBoard(QDialog*) override { return std::exchange(pageBoard, nullptr); }
    QString templateDescription(const QString&) override { return description; }

    bool offersGallery() const override { return offered; }
    bool offersSignMaker() const override { return offered; }
    QDialog* makeGalleryDialog(QWidget* parent) override { return new QDialog(parent); }
    GalleryChoice galleryChoice(QDialog*) override { return gallery; }
    QDialog* makeSignMaker(MainForm* window, BoardWin*) override { return new QDialog(window); }

    bool offered = true;
    // Left at its defaults, this choice stands for the blank board.
    GalleryChoice gallery;
    int kind = 0;
    NewDialog* first = nullptr;
    NewDialog* second = nullptr;
    Board* tiledBoard = nullptr;
    Board* pageBoard = nullptr;
    QList<int> pageKinds;
    QString templatePath;
    double templateWidth = 0, templateHeight = 0;
    QString description;
};

class FakeGenerators : public GeneratorProvider {
public:
    FakeGenerators() { setInstance(this); }
    ~FakeGenerators() override { setInstance(nullptr); }

    QDialog* makeLithophaneDialog(QWidget* parent) override { return new QDialog(parent); }
    // Hands over the board once, as takePageBoard does; the picture carving below empties the same
    // pointer.
    Board* takeLithophaneBoard(QDialog*) override { return std::exchange(board, nullptr); }
    Board* buildPictureCarving(QDialog*) override { return std::exchange(board, nullptr); }
    void startPictureRelief(QDialog*, Board* b) override { reliefBoard = b; }

    Board* board = nullptr;
    Board* reliefBoard = nullptr;
};

// A window whose project opening makes a board of a set size in inches and
// counts the calls, in place of reading a file.
class TemplateWindow : public MainForm {
public:
    TemplateWindow() : MainForm(false) {}
    bool fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double w, double h) override
    {
        // Written down before the openable check, so refused openings are recorded too. Asking for
        // 3 x 2 as a template gives "/t/a.tvn 0 1 3x2".
        opened << QStringLiteral("%1 %2 %3 %4x%5")
                      .arg(path)
                      .arg(int(rememberFolder))
                      .arg(int(asTemplate))
                      .arg(w)
                      .arg(h);
        if (!openable)
            return false;
        // The requested size is logged but not used here. The board follows widthIn and heightIn,
        // so a test can play a template that reached the requested size or one that did not.
        auto* board = new Board(128, int(widthIn * 128), int(heightIn * 128), 32, Board::Inches, QString(),
                                false, false, false, false);
        board->setNotes(notes);
        documentTabs().createWin(board, nullptr, false);
        // Showing the page may reset the status line itself.
        statusAfterOpen = status().statusLabel()->text();
        return true;
    }
    using MainForm::fileOpen;

    bool openable = true;
    double widthIn = 12, heightIn = 8;
    QString notes;
    QStringList opened;
    QString statusAfterOpen;
};

class NewProjectTest : public MainFormTest {
protected:
    Board* activeBoard() const
    {
        BoardWin* view = m_form->activeWin();
        return view ? view->board() : nullptr;
    }
    int pages() const { return m_form->documentTabs().tabWidget()->count(); }
    TemplateWindow& buildTemplateWindow()
    {
        auto* window = new TemplateWindow;
        // The window is held by the fixture's pointer, so TearDown destroys it like any other. The
        // returned reference is valid until then.
        m_form.reset(window);
        return *window;
    }

    // Belongs to the fixture and not to a test body, so it still answers when TearDown closes the
    // window. Fakes declared in a test are already gone by that time.
    ScriptedPrompts prompts;
};

TEST_F(NewProjectTest, FormListsTheTargetsNewestFirst)
{
    MainForm& window = build();
    NewDialog form(nullptr);
    window.files().populateNewDialog(&form);
    QComboBox* list = form.form().machineListComboBox;
    ASSERT_EQ(list->count(), 3);
    const QStringList names{"Tarvish2", "Tarvish", "K/L/M"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->itemText(i), names[i]);
        // The data counts down 5, 4, 3 along with the order of the list.
        EXPECT_EQ(list->itemData(i).toInt(), 5 - i);
    }
    EXPECT_EQ(form.machineTarget(), QStringLiteral("Tarvish2"));
    EXPECT_EQ(window.files().defaultMachineTargetForNewBoard(), QStringLiteral("Tarvish2"));
}

// Without the new-project dialog, File > New is the new-board form alone.
TEST_F(NewProjectTest, FileNewMakesTheBoardOfTheForm)
{
    MainForm& window = build();
    struct Case {
        QStringList sizes;
        bool metric;
        int upm, width, height, thickness;
    } cases[] = {
        {{"12", "8", "0.75"}, false, 512, 6144, 4096, 384},
        {{"30.48", "20.32", "1.905"}, true, 200, 6096, 4064, 381},
    };
    for (const Case& c : cases) {
        const int before = pages();
        // The callback runs inside fileNew() in the same turn of the loop, so capturing the case
        // by reference holds. An ASSERT in it leaves just the callback, and the test carries on
        // with the checks after fileNew().
        prompts.answer(QDialog::Accepted, [&](QDialog* d) {
            auto* form = qobject_cast<NewDialog*>(d);
            ASSERT_TRUE(form);
            form->form().machineListComboBox->setCurrentText(QStringLiteral("Tarvish"));
            fillAndOk(form, c.sizes, c.metric);
        });
        window.files().fileNew();
        ASSERT_EQ(prompts.asked.last().title, QStringLiteral("NewDialog"));
        ASSERT_EQ(pages(), before + 1);
        Board* board = activeBoard();
        ASSERT_TRUE(board);
        // The resolution is per unit of the board's own system, so the metric case has 200 per
        // centimetre: 30.48 x 200 = 6096.
        EXPECT_EQ(board->upm, c.upm);
        EXPECT_EQ(board->faceWidthUnits(0), c.width);
        EXPECT_EQ(board->faceHeightUnits(0), c.height);
        EXPECT_EQ(board->faceDepthUnits(0), c.thickness);
        EXPECT_EQ(int(board->measureSystem), c.metric ? 1 : 0);
        // Named as its compile names it, so that no text that begins with
        // the name begins with a space.
        EXPECT_EQ(board->name(), QStringLiteral("Board"));
        EXPECT_EQ(board->machineTarget, QStringLiteral("Tarvish"));
        EXPECT_FALSE(board->rotary || board->fourthAxis);
    }

    // A cancelled form changes nothing.
    const int before = pages();
    // Queued without a callback, so the form is dismissed without being touched.
    prompts.answer(QDialog::Rejected);
    window.files().fileNew();
    EXPECT_EQ(pages(), before);
}

TEST_F(NewProjectTest, TurnedBoardsCarryTheirFlags)
{
    MainForm& window = build();
    NewDialog form(nullptr);
    window.files().populateNewDialog(&form);

    fillAndOk(&form, {"12", "3", "0.5"}, false, NewDialog::RotaryTabIndex);
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // This board is never shown in a window, so the test owns it and has to delete it.
    std::unique_ptr<Board> rotary(window.files().boardFromNewDialog(&form));
    EXPECT_TRUE(rotary->rotary);
    EXPECT_FALSE(rotary->fourthAxis);
    // 0.5 in x 128 = 64 units, stored as half.
    EXPECT_EQ(rotary->partOff, 32);
    EXPECT_EQ(rotary->upm, 128);
    EXPECT_EQ(rotary->faceWidthUnits(0), 1206); // pi x 384
    // The rotary length is the height: 12 x 128 = 1536.
    EXPECT_EQ(rotary->faceHeightUnits(0), 1536);
    EXPECT_EQ(rotary->machineTarget, QStringLiteral("Tarvish2"));
    EXPECT_EQ(rotary->name(), QStringLiteral("Rotary Jig"));

    // The same form is accepted a second time on another tab, so the rotary flag and part-off of
    // the first round must not leak into this board.
    fillAndOk(&form, {"3", "0.5"}, false, NewDialog::FourthAxisTabIndex);
    std::unique_ptr<Board> axis(window.files().boardFromNewDialog(&form));
    EXPECT_TRUE(axis->fourthAxis);
    EXPECT_FALSE(axis->rotary);
    EXPECT_EQ(axis->partOff, 0);
    // 3 in by a circumference of 1.57 in is under 5 square inches, which Auto builds at 1024.
    EXPECT_EQ(axis->upm, 1024);
    // Here the length is the width, 3 x 1024 = 3072, and the depth below is the radius, half of
    // 512.
    EXPECT_EQ(axis->faceWidthUnits(0), 3072);
    EXPECT_EQ(axis->faceHeightUnits(0), 1608); // pi x 512
    EXPECT_EQ(axis->faceDepthUnits(0), 256);
}

// A size the project file cannot hold never becomes a board.
TEST_F(NewProjectTest, OversizedFormMakesNoBoard)
{
    MainForm& window = build();
    const int before = pages();
    // OK is pressed inside the callback and refused, so the form is still open; the queued
    // Rejected then ends it.
    prompts.answer(QDialog::Rejected, [](QDialog* d) {
        fillAndOk(qobject_cast<NewDialog*>(d), {"400", "1", "0.75"});
        EXPECT_NE(d->result(), QDialog::Accepted);
    });
    window.files().fileNew();
    EXPECT_EQ(pages(), before);
    // The form is the first prompt, and the size message raised while it was still open is the
    // second.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].id, 73);
}

TEST_F(NewProjectTest, NewProjectDialogPages)
{
    MainForm& window = build();
    // Declared after the window was built and destroyed before TearDown, so the window is closed
    // without these providers.
    FakeNewProject project;
    FakeGenerators generators;

    // Plain board: the first form.
    project.kind = 0;
    // project.first is set only when the dialog is made, which is why the callback reads it
    // through the captured reference and not beforehand.
    prompts.answer(QDialog::Accepted, [&](QDialog*) { fillAndOk(project.first, {"4", "3", "1"}); });
    window.files().fileNew();
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("NewProjectDialog"));
    ASSERT_TRUE(activeBoard());
    // 4 x 3 in is 12 square inches, so Auto takes 1024 and the width is 4 x 1024 = 4096.
    EXPECT_EQ(activeBoard()->faceWidthUnits(0), 4096);

    // Tiled board: the second form, then the preview's tiling.
    project.kind = 4;
    prompts.answer(QDialog::Accepted, [&](QDialog*) { fillAndOk(project.second, {"6", "2", "1"}); });
    window.files().fileNew();
    ASSERT_TRUE(activeBoard());
    // The tiling must be copied to the very board that ends up on the page, not to a temporary
    // one.
    EXPECT_EQ(project.tiledBoard, activeBoard());
    EXPECT_EQ(activeBoard()->faceWidthUnits(0), 6144);

    // Fence maker: the default target, whatever the page gave.
    project.kind = 2;
    project.pageBoard = smallBoard(QStringLiteral("K/L/M"));
    // Taking the board clears pageBoard, so a second pointer is kept for the comparison.
    Board* fence = project.pageBoard;
    prompts.answer(QDialog::Accepted);
    window.files().fileNew();
    EXPECT_EQ(activeBoard(), fence);
    EXPECT_EQ(fence->machineTarget, QStringLiteral("Tarvish2"));

    // Picture carving: shown, then its relief is started.
    project.kind = 5;
    generators.board = smallBoard();
    Board* plaque = generators.board;
    prompts.answer(QDialog::Accepted);
    window.files().fileNew();
    EXPECT_EQ(activeBoard(), plaque);
    // The relief is started for the board that was shown, once the window has it.
    EXPECT_EQ(generators.reliefBoard, plaque);

    // A page without a board and a rejected dialog change nothing.
    const int before = pages();
    // The fence step already took pageBoard, so this page has nothing to give; pageKinds shows
    // that it was asked all the same.
    project.kind = 3;
    prompts.answer(QDialog::Accepted);
    window.files().fileNew();
    EXPECT_EQ(project.pageKinds.last(), 3);
    prompts.answer(QDialog::Rejected);
    window.files().fileNew();
    EXPECT_EQ(pages(), before);
}

TEST_F(NewProjectTest, Generators)
{
    MainForm& window = build();
    const int before = pages();
    // Names are exact; without providers nothing is made.
    EXPECT_FALSE(window.files().newFromGenerator(QStringLiteral("Fence")));
    EXPECT_FALSE(window.files().newFromGenerator(QStringLiteral("fence")));
    EXPECT_FALSE(window.files().newFromGenerator(QStringLiteral("lithophane")));
    // A name that cannot be served must fail before any dialog comes up.
    EXPECT_TRUE(prompts.asked.isEmpty());

    FakeNewProject project;
    FakeGenerators generators;
    project.pageBoard = smallBoard(QStringLiteral("Tarvish"));
    // After the rejection the fake still holds its board, and the accepted run that follows uses
    // it.
    prompts.answer(QDialog::Rejected);
    EXPECT_FALSE(window.files().newFromGenerator(QStringLiteral("fence")));
    EXPECT_EQ(pages(), before);

    prompts.answer(QDialog::Accepted);
    EXPECT_TRUE(window.files().newFromGenerator(QStringLiteral("fence")));
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("FenceDialog"));
    // The board came in with "Tarvish"; the fence maker sets the default target here as well.
    EXPECT_EQ(activeBoard()->machineTarget, QStringLiteral("Tarvish2"));

    generators.board = smallBoard();
    prompts.answer(QDialog::Accepted);
    EXPECT_TRUE(window.files().newFromGenerator(QStringLiteral("lithophane")));
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("LithophaneDialog"));
    // Accepted without a board: nothing shown.
    prompts.answer(QDialog::Accepted);
    // The first lithophane run took the board, so accepting now yields null and the call has to
    // report false.
    EXPECT_FALSE(window.files().newFromGenerator(QStringLiteral("lithophane")));
    // One fence and one lithophane; the rejected and the empty run add no page.
    EXPECT_EQ(pages(), before + 2);

    Board* fence = smallBoard(QStringLiteral("K/L/M"));
    // The window takes over the board passed in, so the test does not delete it.
    window.files().openFenceBoard(fence);
    EXPECT_EQ(activeBoard(), fence);
    EXPECT_EQ(fence->machineTarget, QStringLiteral("Tarvish2"));
}

TEST_F(NewProjectTest, LithophaneTextureNeedsOpenGl21)
{
    MainForm& window = build();
    // The action is found by its exact text, so the spelling here has to match the one it is
    // registered under.
    QAction* texture = window.commands().action(QStringLiteral("Lithopane Texture"));
    ASSERT_TRUE(texture);
    texture->setVisible(true);
    // Starts unchecked, so a check mark seen later can only come from opening the board.
    texture->setChecked(false);
    // A static value shared by the whole test program, so it is put back at the end for the tests
    // that follow.
    const float saved = GLWin::s_glVersion;

    GLWin::s_glVersion = 2.0f;
    window.files().openLithophaneBoard(smallBoard());
    EXPECT_FALSE(texture->isChecked());

    // Exactly 2.1 already counts as enough.
    GLWin::s_glVersion = 2.1f;
    window.files().openLithophaneBoard(smallBoard());
    EXPECT_TRUE(texture->isChecked());
    GLWin::s_glVersion = saved;
}

TEST_F(NewProjectTest, TemplateAtARequestedSize)
{
    TemplateWindow& window = buildTemplateWindow();
    window.status().setStatus(QStringLiteral("before"));

    // As authored: the status is left alone.
    EXPECT_TRUE(window.files().newFromTemplate(QStringLiteral("/t/a.tvn"), 0, 0));
    // The two flags show that the folder is not remembered and that the file is opened as a
    // template; 0x0 asks for the authored size.
    EXPECT_EQ(window.opened.last(), QStringLiteral("/t/a.tvn 0 1 0x0"));
    // Compared with the text recorded right after opening and not with "before", because showing
    // the page may change the status line too.
    EXPECT_EQ(window.status().statusLabel()->text(), window.statusAfterOpen);

    // The window now makes a board of just the size asked for, which is how a successful scaling
    // looks to the caller.
    window.widthIn = 3;
    window.heightIn = 2;
    EXPECT_TRUE(window.files().newFromTemplate(QStringLiteral("/t/a.tvn"), 3, 2));
    EXPECT_EQ(window.status().statusLabel()->text(), QStringLiteral("Scaled the template to 3 x 2 in."));

    // The template could not take the size: its own is named.
    window.widthIn = 12.5;
    // The request is still 3 x 2, but the board comes out at 12.5 x 8. The message has to name the
    // size of the board and not the one requested.
    window.heightIn = 8;
    EXPECT_TRUE(window.files().newFromTemplate(QStringLiteral("/t/a.tvn"), 3, 2));
    EXPECT_EQ(window.status().statusLabel()->text(),
              QStringLiteral("The design could not be resized, so it opened at its own size "
                             "(12.5 x 8 in)."));

    window.openable = false;
    const int before = pages();
    window.status().setStatus(QStringLiteral("before"));
    EXPECT_FALSE(window.files().newFromTemplate(QStringLiteral("/t/b.tvn"), 3, 2));
    EXPECT_EQ(pages(), before);
    // A failed opening must not claim a scaling, so the earlier status text stays.
    EXPECT_EQ(window.status().statusLabel()->text(), QStringLiteral("before"));
}

TEST_F(NewProjectTest, TemplateDescriptionFillsEmptyNotesOnly)
{
    TemplateWindow& window = buildTemplateWindow();
    FakeNewProject project;
    // The spaces and line break around the text are there to show that the description is trimmed
    // before it becomes the notes.
    project.description = QStringLiteral("  A sign for the door.\n");
    // Notes made of white space alone count as empty and are filled, while real notes are kept
    // unchanged.
    struct Case {
        QString notes, expected;
    } cases[] = {
        {QString(), QStringLiteral("A sign for the door.")},
        {QStringLiteral(" \n "), QStringLiteral("A sign for the door.")},
        {QStringLiteral("My notes"), QStringLiteral("My notes")},
    };
    for (const Case& c : cases) {
        window.notes = c.notes;
        ASSERT_TRUE(window.files().newFromTemplate(QStringLiteral("/t/a.tvn"), 0, 0));
        EXPECT_EQ(activeBoard()->notes(), c.expected) << qPrintable(c.notes);
    }

    // Kind 1 of the new-project dialog goes the same way.
    project.kind = 1;
    project.templatePath = QStringLiteral("/t/c.tvn");
    project.templateWidth = 6;
    project.templateHeight = 4;
    prompts.answer(QDialog::Accepted);
    window.files().fileNew();
    EXPECT_EQ(window.opened.last(), QStringLiteral("/t/c.tvn 0 1 6x4"));
    // No template chosen: nothing opened.
    project.templatePath.clear();
    // Counts the calls to fileOpen and not the pages, so even an attempt that failed would show
    // up.
    const int opened = window.opened.size();
    prompts.answer(QDialog::Accepted);
    window.files().fileNew();
    EXPECT_EQ(window.opened.size(), opened);
}

} // namespace

TEST_F(NewProjectTest, GalleryAndSignMakerCommands)
{
    TemplateWindow& window = buildTemplateWindow();
    // Both actions are looked up by their exact menu text, including the single ellipsis
    // character.
    QAction* gallery = window.commands().action(QStringLiteral("New from Gallery…"));
    QAction* signs = window.commands().action(QStringLiteral("Sign Maker…"));
    ASSERT_TRUE(gallery);
    ASSERT_TRUE(signs);
    // Without a provider neither is offered.
    window.updateActions();
    // updateActions() and refreshStart() each set these actions, so both paths are checked without
    // a provider and again with one.
    EXPECT_FALSE(gallery->isEnabled());
    EXPECT_FALSE(signs->isEnabled());

    window.commands().refreshStart();
    EXPECT_FALSE(gallery->isEnabled());

    FakeNewProject project;
    // With no board open, as at start-up, and with one.
    window.commands().refreshStart();
    // The provider was registered after the window was built, so the actions catch up only when
    // one of the two refreshes runs.
    EXPECT_TRUE(gallery->isEnabled());
    EXPECT_TRUE(signs->isEnabled());
    window.updateActions();
    EXPECT_TRUE(gallery->isEnabled());
    EXPECT_TRUE(signs->isEnabled());

    // A template at the size the picker asked for.
    project.gallery = {1, QStringLiteral("/t/sign.tvn"), QString(), 24, 16};
    // Choice kind 1 opens the path as a template, with the width and height passed on to fileOpen.
    prompts.answer(QDialog::Accepted);
    window.files().fileNewFromGallery();
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("TemplateGalleryDialog"));
    ASSERT_FALSE(window.opened.isEmpty());
    EXPECT_EQ(window.opened.last(), QStringLiteral("/t/sign.tvn 0 1 24x16"));

    // A generator template runs its maker.
    const int before = pages();
    // Choice kind 2 starts the generator named in the third field. The path is not opened.
    project.gallery = {2, QStringLiteral("/t/fence.json"), QStringLiteral("fence"), 0, 0};
    project.pageBoard = smallBoard();
    // Two answers are queued because two dialogs follow each other: the first accepts the gallery,
    // the second the fence dialog.
    prompts.answer(QDialog::Accepted);
    prompts.answer(QDialog::Accepted);
    window.files().fileNewFromGallery();
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("FenceDialog"));
    EXPECT_EQ(pages(), before + 1);

    // The blank board: the new-board form.
    project.gallery = {};
    prompts.answer(QDialog::Accepted);
    // Rejects the new-board form that follows the gallery, so this round adds no page.
    prompts.answer(QDialog::Rejected);
    window.files().fileNewFromGallery();
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("NewDialog"));

    // A cancelled gallery makes nothing.
    const qsizetype asked = prompts.asked.size();
    prompts.answer(QDialog::Rejected);
    window.files().fileNewFromGallery();
    // Exactly one more prompt means that the gallery was shown and nothing came after it.
    EXPECT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_EQ(pages(), before + 1);

    // The sign maker builds nothing on Finish.
    prompts.answer(QDialog::Accepted);
    window.files().fileSignMaker();
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("SignMakerWizard"));
    // The one extra page is still the fence from above.
    EXPECT_EQ(pages(), before + 1);

    // The File menu lists both after New Project.
    project.offered = false;
    // The provider stays registered and merely stops offering the gallery, so the action must
    // follow the offer and not the mere presence of a provider.
    window.updateActions();
    EXPECT_FALSE(gallery->isEnabled());
}
