// The slicing wizard's results: the save location check, the category the
// pieces go to, pattern files, favourites and STL files that read back, the
// replace question, the empty export, pieces that give no relief, names that
// try to leave the folder, cancels and writes that fail.
#include "SlicerTestSupport.h"

#include "core/TykSettings.h"
#include "mainwindow/ScriptedPrompts.h"
#include "mesh/StlFile.h"
#include "patterns/Pattern.h"
#include "slicer/SliceController.h"
#include "slicer/StlCheckListItem.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlSliceItem.h"
#include "widgets/Cursors.h"

#include <QAbstractButton>
#include <QMenu>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Drives the slicing wizard from a cut model to its saved results and checks the files on disk,
// the questions asked and whether the wizard closed. load comes first, since it builds the wizard
// that choose, entry and finished work on; a typical test then picks a mode and location with
// choose, accepts with finished and lists the folder with files. Each test gets its own temporary
// folder, but several loads within one test share it, so files of an earlier pass are still there
// for the next. Favourites are the exception: they go to the process's My Patterns folder and have
// to be cleared by hand.
class Outputs : public ::testing::Test {
public:
    void SetUp() override
    {
        initCursors();
        ASSERT_TRUE(dir.isValid());
    }

    // A model of `name` cut once ("Working" 0..2 below, "Slice1" 2..3 above),
    // on the save page; extra pieces join the tree before it.
    void load(const QString& name, const std::function<void(StlImportWizard&)>& extra = {})
    {
        // The file name matters as well as the mesh: the wizard takes its proposed category from
        // it, so "bust" gives "/bust". A second load in the same test replaces the earlier wizard,
        // and item pointers taken from that one are then dead.
        w = slicingWizard(boxMesh(0, 0, 0, 2, 2, 3), name + QStringLiteral(".stl"));
        ASSERT_NE(w, nullptr);
        w->planeController->setSection(false);
        // The box is 3 high, so a cut at 2 leaves pieces of height 2 and 1; the read-back test
        // relies on that 1.
        w->adjustView->setPlaneHeight(2);
        w->takeSlice();
        // The default argument is an empty std::function, and calling it would throw.
        if (extra)
            extra(*w);
        w->next();
        ASSERT_EQ(w->currentId(), StlImportWizard::ConfirmImportPage);
    }
    // The mode is clicked first because the same text is judged differently in each mode. setText
    // does not emit editingFinished, so the slot that checks the location is called directly.
    void choose(QRadioButton* mode, const QString& location)
    {
        mode->click();
        w->ui.catLineEdit->setText(location);
        w->on_catLineEdit_editingFinished();
    }
    // Finds a piece on the save page by its exact name in column 0, the first match winning. The
    // result is null for an unknown name, and callers use it unchecked, so a renamed piece must be
    // asked for by its new name.
    StlCheckListItem* entry(const QString& name)
    {
        QTreeWidget* list = w->ui.exportListView;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name)
                return dynamic_cast<StlCheckListItem*>(list->topLevelItem(i));
        return nullptr;
    }
    // Calls accept directly, as the Finish button would, and blocks until any writing and
    // questions are over. False means the wizard refused and is still open, so the same wizard can
    // be changed and finished again.
    bool finished()
    {
        w->accept();
        return w->result() == QDialog::Accepted && !w->isVisible();
    }
    // Lists files relative to the folder, subfolders and hidden files included, so a stray
    // temporary file would show up too. A missing folder gives an empty list. The sort is
    // case-sensitive: "Working.stl" comes before "a_b_c.stl", and expected lists must be written
    // in that order.
    static QStringList files(const QString& folder)
    {
        QStringList out;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Declared before the wizard and so destroyed after it: the folder outlives whatever the
    // wizard still holds in it.
    QTemporaryDir dir;
    std::unique_ptr<StlImportWizard> w;
};

} // namespace

TEST_F(Outputs, TheLocationFieldSaysWhetherTheFolderCanBeMade)
{
    load(QStringLiteral("box"));
    QAbstractButton* finish = w->button(QWizard::FinishButton);
    struct Row {
        const char* label;
        QString text;
        const char* sheet;
        bool enabled;
    };
    // What counts is whether the parent exists: "new" sits in the existing temporary folder and
    // can be made, while "new/deeper" needs "new" first. The check itself must not create
    // anything, or the second mode would find "new" present and its yellow row would fail.
    const Row rows[] = {
        {"an existing folder", dir.path(), "", true},
        {"a missing folder in an existing one", path(QStringLiteral("new")),
         "background: solid yellow; border: none;", true},
        {"two levels missing", path(QStringLiteral("new/deeper")), "background: solid red; border: none;", false},
    };
    for (QRadioButton* mode : {w->ui.patternRadioButton, w->ui.stlFileRadioButton})
        for (const Row& row : rows) {
            choose(mode, row.text);
            EXPECT_EQ(w->ui.catLineEdit->styleSheet(), row.sheet) << row.label;
            EXPECT_EQ(finish->isEnabled(), row.enabled) << row.label;
        }
    // The last row left the field red and Finish disabled, so this also shows that switching to
    // favourites clears both. The text is a category here, not a folder on disk.
    choose(w->ui.favoritesRadioButton, QStringLiteral("any/thing/at/all"));
    EXPECT_EQ(w->ui.catLineEdit->styleSheet(), "");
    EXPECT_TRUE(finish->isEnabled());
}

TEST_F(Outputs, TheProposedCategoryIsTheModelsName)
{
    load(QStringLiteral("bust"));
    EXPECT_EQ(w->initCatName(), "/bust");
    // Goes to another mode and back, so the proposal has to survive the switch.
    w->ui.patternRadioButton->click();
    w->ui.favoritesRadioButton->click();
    EXPECT_EQ(w->ui.catLineEdit->text(), "/bust");
}

TEST_F(Outputs, PatternFilesReadBackAndAMissingFolderIsMade)
{
    load(QStringLiteral("box"));
    const QString folder = path(QStringLiteral("made"));
    choose(w->ui.patternRadioButton, folder);
    ASSERT_TRUE(finished());
    EXPECT_EQ(files(folder), QStringList({"Slice1.ptn", "Working.ptn"}));
    Pattern back;
    ASSERT_TRUE(back.load(QDir(folder).filePath(QStringLiteral("Working.ptn")), true));
    EXPECT_EQ(back.name, "Working");
    // 2 inches at 128 cells, a cell of floor rim each side.
    EXPECT_EQ(back.width(), 258);
    // The folder just used is remembered as the last pattern folder. Both sides go through QDir,
    // so a trailing slash makes no difference.
    TykSettings settings(QStringLiteral("Board Editor"));
    EXPECT_EQ(QDir(settings.getLastDir(TykSettings::Pattern)).absolutePath(), QDir(folder).absolutePath());
}

TEST_F(Outputs, FavouritesGoUnderMyPatternsWhateverTheCategorySays)
{
    struct Row {
        const char* text;
        const char* folder;
    };
    // A leading "My Patterns" is dropped in any letter case, empty and ".." parts vanish,
    // backslashes separate like slashes, blanks around a part are trimmed and a colon becomes an
    // underscore. So "my patterns//A:B" loses its first part and the empty one, and ends as "A_B".
    const Row rows[] = {
        {"My Patterns/Animals/Birds", "Animals/Birds"},
        {"my patterns//A:B", "A_B"},
        {"\\Trees\\ Oak ", "Trees/Oak"},
        {"../../outside", "outside"},
    };
    // My Patterns is the process's: what an earlier run of this test saved
    // there goes first, so that no replace question comes, and again after.
    const QDir mine(TykSettings::myPatternsDir());
    // Removes just the top folders that the rows create; a new row with another top folder needs
    // its name added here.
    const auto clear = [&] {
        for (const char* top : {"Animals", "A_B", "Trees", "outside"})
            QDir(mine.filePath(QString::fromLatin1(top))).removeRecursively();
    };
    clear();
    for (const Row& row : rows) {
        load(QStringLiteral("box"));
        choose(w->ui.favoritesRadioButton, QString::fromLatin1(row.text));
        ASSERT_TRUE(finished()) << row.text;
        const QString folder = QDir(TykSettings::myPatternsDir()).filePath(QString::fromLatin1(row.folder));
        EXPECT_EQ(files(folder), QStringList({"Slice1.ptn", "Working.ptn"})) << row.text;
    }
    // This is where "../outside" would land if one ".." were followed: next to My Patterns instead
    // of in it.
    EXPECT_FALSE(QFileInfo::exists(mine.filePath(QStringLiteral("../outside"))));
    clear();
}

TEST_F(Outputs, ATwoSidedPieceIsTwoPatternsButOneModelFile)
{
    load(QStringLiteral("box"), [](StlImportWizard& w) {
        QTreeWidgetItem* slice = w.ui.stlDragListView->topLevelItem(0)->child(1);
        slice->setText(0, QStringLiteral("Slice 3"));
    });
    // A pattern file gets one side of the piece, hence a _Front and a _Back file; the STL file
    // below holds the whole mesh, so the same flag adds no second file.
    entry(QStringLiteral("Slice 3"))->setDoubleSided(true);
    choose(w->ui.patternRadioButton, path(QStringLiteral("ptn")));
    ASSERT_TRUE(finished());
    EXPECT_EQ(files(path(QStringLiteral("ptn"))),
              QStringList({"Slice 3_Back.ptn", "Slice 3_Front.ptn", "Working.ptn"}));

    load(QStringLiteral("box"), [](StlImportWizard& w) {
        w.ui.stlDragListView->topLevelItem(0)->child(1)->setText(0, QStringLiteral("Slice 3"));
    });
    entry(QStringLiteral("Slice 3"))->setDoubleSided(true);
    choose(w->ui.stlFileRadioButton, path(QStringLiteral("stl")));
    ASSERT_TRUE(finished());
    EXPECT_EQ(files(path(QStringLiteral("stl"))), QStringList({"Slice 3.stl", "Working.stl"}));
    StlFile file;
    ASSERT_TRUE(file.open(QDir(path(QStringLiteral("stl"))).filePath(QStringLiteral("Slice 3.stl")), StlFile::Read));
    const StlShape back(&file, nullptr);
    EXPECT_EQ(back.facets.size(), entry(QStringLiteral("Slice 3"))->sliceItem->data->shape->facets.size());
    // Slice1 runs from z 2 to 3, so its height is 1. Comparing the extent leaves open where the
    // piece sits in the file.
    EXPECT_NEAR(back.maxZ - back.minZ, 1, 1e-6);
}

TEST_F(Outputs, AllStopsTheQuestionsAndNoStopsTheWriting)
{
    const QString folder = path(QStringLiteral("old"));
    QDir().mkpath(folder);
    // Plants files of exactly three bytes, so a size of 3 later means untouched and anything
    // larger means overwritten.
    const auto plant = [&folder] {
        for (const char* name : {"Working.ptn", "Slice1.ptn"}) {
            QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
            f.open(QIODevice::WriteOnly);
            f.write("old");
        }
    };
    const auto size = [&folder](const char* name) {
        return QFileInfo(QDir(folder).filePath(QString::fromLatin1(name))).size();
    };
    plant();
    load(QStringLiteral("box"));
    choose(w->ui.patternRadioButton, folder);
    {
        ScriptedPrompts prompts;
        // Answers are indexes into the button list Yes, No, All and are queued before the wizard
        // asks. One All covers both existing files, so a single question is recorded.
        prompts.answer(2); // All
        ASSERT_TRUE(finished());
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].id, 40);
        EXPECT_EQ(prompts.asked[0].buttons, QStringList({"Yes", "No", "All"}));
        EXPECT_EQ(prompts.asked[0].text, QDir(folder).filePath(QStringLiteral("Working.ptn")));
    }
    EXPECT_GT(size("Working.ptn"), 3);
    EXPECT_GT(size("Slice1.ptn"), 3);

    // The All pass overwrote both files, so they are planted again to make a size of 3 meaningful.
    plant();
    load(QStringLiteral("box"));
    choose(w->ui.patternRadioButton, folder);
    {
        ScriptedPrompts prompts;
        prompts.answer(1); // No
        EXPECT_FALSE(finished()) << "the wizard stays open";
        EXPECT_EQ(prompts.asked.size(), 1);
    }
    EXPECT_EQ(size("Working.ptn"), 3);
    EXPECT_EQ(size("Slice1.ptn"), 3) << "nothing after the No";

    load(QStringLiteral("box"));
    choose(w->ui.stlFileRadioButton, folder);
    {
        ScriptedPrompts prompts;
        prompts.answer(0); // Yes: asked again for the next existing file
        prompts.answer(1);
        // After the No both .ptn files still hold the three planted bytes, so the copies are
        // three-byte .stl files for the wizard to ask about.
        QFile::copy(QDir(folder).filePath(QStringLiteral("Working.ptn")), QDir(folder).filePath(QStringLiteral("Working.stl")));
        QFile::copy(QDir(folder).filePath(QStringLiteral("Slice1.ptn")), QDir(folder).filePath(QStringLiteral("Slice1.stl")));
        EXPECT_FALSE(finished());
        EXPECT_EQ(prompts.asked.size(), 2);
    }
    // The Yes for Working took effect before the No for Slice1, and the later No does not undo it.
    EXPECT_GT(size("Working.stl"), 3);
    EXPECT_EQ(size("Slice1.stl"), 3);
}

TEST_F(Outputs, NothingCheckedAsksWhetherToLeave)
{
    // The buttons are fetched through functions because each load builds a new wizard with new
    // buttons. The plus turns each lambda into a plain function pointer, giving the braced list
    // one element type.
    for (QRadioButton* (*mode)(StlImportWizard&) :
         {+[](StlImportWizard& w) { return w.ui.patternRadioButton; },
          +[](StlImportWizard& w) { return w.ui.stlFileRadioButton; }}) {
        load(QStringLiteral("box"));
        entry(QStringLiteral("Working"))->setCheckState(0, Qt::Unchecked);
        entry(QStringLiteral("Slice1"))->setCheckState(0, Qt::Unchecked);
        choose(mode(*w), path(QStringLiteral("none")));
        {
            // The same wizard is finished twice: Return keeps it open, then Exit closes it as
            // accepted although nothing was written.
            ConfirmAnswerer answer(QStringLiteral("Return to Wizard"));
            EXPECT_FALSE(finished());
            EXPECT_EQ(answer.titles, QStringList({"Empty Export Notification"}));
        }
        {
            ConfirmAnswerer answer(QStringLiteral("Exit Wizard"));
            EXPECT_TRUE(finished());
        }
        EXPECT_TRUE(files(path(QStringLiteral("none"))).isEmpty());
    }
}

TEST_F(Outputs, PieceNamesNeverLeaveTheFolder)
{
    load(QStringLiteral("box"), [](StlImportWizard& w) {
        w.ui.stlDragListView->topLevelItem(0)->child(1)->setText(0, QStringLiteral("../evil"));
        w.ui.stlDragListView->topLevelItem(0)->child(0)->setText(0, QStringLiteral(" .. "));
    });
    const QString folder = path(QStringLiteral("inside"));
    choose(w->ui.patternRadioButton, folder);
    ASSERT_TRUE(finished());
    // The slash in "../evil" becomes an underscore, giving ".._evil". The name " .. " has nothing
    // usable in it, so that piece falls back to "Slice".
    EXPECT_EQ(files(folder), QStringList({".._evil.ptn", "Slice.ptn"}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("evil.ptn"))));

    load(QStringLiteral("box"), [](StlImportWizard& w) {
        w.ui.stlDragListView->topLevelItem(0)->child(1)->setText(0, QStringLiteral("a/b:c"));
    });
    choose(w->ui.stlFileRadioButton, path(QStringLiteral("stl")));
    ASSERT_TRUE(finished());
    EXPECT_EQ(files(path(QStringLiteral("stl"))), QStringList({"Working.stl", "a_b_c.stl"}));
}

TEST_F(Outputs, APieceWithoutReliefIsNamedAndNotWritten)
{
    // Adds a unit square of two triangles, all at z 1: a piece with area but no height, from which
    // no relief can be made.
    const auto addFlat = [](StlImportWizard& w) {
        auto* root = dynamic_cast<StlSliceItem*>(w.ui.stlDragListView->topLevelItem(0));
        StlShape flat = meshOf({triangle({0, 0, 1}, {1, 0, 1}, {1, 1, 1}), triangle({0, 0, 1}, {1, 1, 1}, {0, 1, 1})});
        w.createSliceItem(root, &flat, StlSliceData::Section, true)->setText(0, QStringLiteral("Plate"));
    };
    load(QStringLiteral("box"), addFlat);
    const QString folder = path(QStringLiteral("some"));
    choose(w->ui.patternRadioButton, folder);
    {
        ScriptedPrompts prompts;
        // The other two pieces are written, so the wizard finishes, and the message box names the
        // one left out.
        ASSERT_TRUE(finished());
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].what, "box");
        EXPECT_EQ(prompts.asked[0].title, "Pieces Not Written");
        EXPECT_TRUE(prompts.asked[0].text.endsWith(QStringLiteral("\n\nPlate"))) << prompts.asked[0].text.toStdString();
    }
    EXPECT_EQ(files(folder), QStringList({"Slice1.ptn", "Working.ptn"}));

    // Nothing but flat pieces: nothing written, the wizard stays open.
    load(QStringLiteral("box"), addFlat);
    entry(QStringLiteral("Working"))->setCheckState(0, Qt::Unchecked);
    entry(QStringLiteral("Slice1"))->setCheckState(0, Qt::Unchecked);
    choose(w->ui.patternRadioButton, path(QStringLiteral("flat")));
    {
        ScriptedPrompts prompts;
        EXPECT_FALSE(finished());
        EXPECT_EQ(prompts.asked.size(), 1);
    }
    EXPECT_TRUE(files(path(QStringLiteral("flat"))).isEmpty());
}

TEST_F(Outputs, FoldersAndFilesThatCannotBeWrittenAreReported)
{
    load(QStringLiteral("box"));
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // the user's permissions are.
    QFile plain(path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString underFile = path(QStringLiteral("plain/sub"));
    {
        ScriptedPrompts prompts;
        // The save methods are called directly, past the location check of the page, and each
        // reports the folder once.
        EXPECT_FALSE(w->savePatterns(underFile));
        EXPECT_FALSE(w->saveStlSlices(underFile));
        ASSERT_EQ(prompts.asked.size(), 2);
        EXPECT_EQ(prompts.asked[0].id, 37);
        EXPECT_EQ(prompts.asked[0].text, underFile);
    }
    // A folder where the file should go.
    const QString folder = path(QStringLiteral("blocked"));
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("Working.ptn")));
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("Working.stl")));
    choose(w->ui.patternRadioButton, folder);
    {
        ScriptedPrompts prompts;
        // The directory counts as an existing file, so the replace question comes first and takes
        // this Yes; the second prompt is the failed write.
        prompts.answer(0);
        EXPECT_FALSE(finished());
        ASSERT_EQ(prompts.asked.size(), 2);
        EXPECT_EQ(prompts.asked[1].id, 37);
        EXPECT_EQ(prompts.asked[1].text, QDir(folder).filePath(QStringLiteral("Working.ptn")));
    }
    choose(w->ui.stlFileRadioButton, folder);
    {
        ScriptedPrompts prompts;
        prompts.answer(0);
        EXPECT_FALSE(finished());
        ASSERT_EQ(prompts.asked.size(), 2);
        EXPECT_EQ(prompts.asked[1].text, QDir(folder).filePath(QStringLiteral("Working.stl")));
    }
}

TEST_F(Outputs, ACancelledStlWriteLeavesNoPartialFile)
{
    load(QStringLiteral("box"), [](StlImportWizard& w) {
        // Enough facets for the progress to let a cancel in.
        QList<StlFile::Facet> many;
        // Positions repeat every 100 facets, for example i = 250 spans x 50 to 51; the number of
        // facets is what matters, not the shape.
        for (int i = 0; i < 20000; ++i)
            many << triangle({double(i % 100), 0, 0}, {i % 100 + 1.0, 0, 0}, {double(i % 100), 1, 1});
        StlShape big = meshOf(many);
        auto* root = dynamic_cast<StlSliceItem*>(w.ui.stlDragListView->topLevelItem(0));
        w.createSliceItem(root, &big, StlSliceData::Section, true)->setText(0, QStringLiteral("Big"));
    });
    // With the other pieces unchecked, any file left in the folder can come only from the
    // cancelled one.
    entry(QStringLiteral("Working"))->setCheckState(0, Qt::Unchecked);
    entry(QStringLiteral("Slice1"))->setCheckState(0, Qt::Unchecked);
    const QString folder = path(QStringLiteral("cancel"));
    choose(w->ui.stlFileRadioButton, folder);
    // Must exist before finished, which does not return until the writing has ended.
    ProgressCanceller cancel;
    EXPECT_TRUE(finished()) << "a cancel finishes with what was written";
    // value(0) gives an empty string if no progress dialog was seen, so the test fails cleanly
    // instead of reading past the list.
    EXPECT_EQ(cancel.labels.value(0), "Saveing Stl Slices");
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

TEST_F(Outputs, OnePieceIsSavedWhereTheUserSays)
{
    load(QStringLiteral("box"));
    w->back();
    ASSERT_EQ(w->currentId(), StlImportWizard::AdjustPage);
    // saveShape writes the current slice, so it is set by hand to the upper piece, whose name then
    // appears in the proposed file name.
    w->currentSlice = dynamic_cast<StlSliceItem*>(w->ui.stlDragListView->topLevelItem(0)->child(1));
    ScriptedPrompts prompts;
    const QString target = path(QStringLiteral("one.stl"));
    prompts.answer(target);
    w->saveShape();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].what, "save");
    EXPECT_TRUE(prompts.asked[0].text.endsWith(QStringLiteral("/Slice1.stl"))) << prompts.asked[0].text.toStdString();
    StlFile file;
    ASSERT_TRUE(file.open(target, StlFile::Read));
    EXPECT_EQ(StlShape(&file, nullptr).facets.size(), w->currentSlice->data->shape->facets.size());
    // No answer is queued, so the file dialog returns no name: one more prompt is counted and no
    // error follows.
    w->saveShape(); // no name: nothing
    EXPECT_EQ(prompts.asked.size(), 2);
    // A folder cannot be opened as a file, so this call adds two prompts, the file dialog and then
    // the error, bringing the count from 2 to 4.
    prompts.answer(dir.path());
    w->saveShape();
    ASSERT_EQ(prompts.asked.size(), 4);
    EXPECT_EQ(prompts.asked[3].id, 37);
}

TEST_F(Outputs, TheBrowseButtonAndThePiecesMenu)
{
    load(QStringLiteral("box"));
    ScriptedPrompts prompts;
    w->ui.patternRadioButton->click();
    prompts.answer(dir.path());
    w->ui.browsePushButton->click();
    // The chosen folder gets a trailing slash, and the empty style sheet shows that the location
    // was accepted as existing.
    EXPECT_EQ(w->ui.catLineEdit->text(), dir.path() + "/");
    EXPECT_EQ(w->ui.catLineEdit->styleSheet(), "");
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().what, "dir");
    EXPECT_EQ(prompts.asked.last().title, "Directory for save");
    // The category browser answered with Cancel leaves the category.
    w->ui.favoritesRadioButton->click();
    const QString category = w->ui.catLineEdit->text();
    w->ui.browsePushButton->click();
    EXPECT_EQ(prompts.asked.last().what, "dialog");
    EXPECT_EQ(w->ui.catLineEdit->text(), category);

    // Reads the menu's texts and then hides it. Without the hiding, the menu would still be open
    // at the end and the check for a null piece would prove nothing.
    const auto entries = [this] {
        QStringList out;
        for (QAction* a : w->itemMenu->actions())
            out << a->text();
        w->itemMenu->hide();
        return out;
    };
    // One menu serves both lists: a piece on the save page gets two entries, a piece in the slice
    // tree also gets "Save Workspace...".
    w->contextMenu(w->ui.exportListView->topLevelItem(0), QPoint(0, 0));
    EXPECT_EQ(entries(), QStringList({"Rename", "Save"}));
    EXPECT_EQ(w->currentExportItem, w->ui.exportListView->topLevelItem(0));
    w->back();
    QTreeWidgetItem* slice = w->ui.stlDragListView->topLevelItem(0)->child(1);
    w->contextMenu(slice, QPoint(0, 0));
    EXPECT_EQ(entries(), QStringList({"Rename", "Save", "Save Workspace..."}));
    EXPECT_EQ(w->currentSlice, slice) << "the menu's piece becomes current";
    w->contextMenu(nullptr, QPoint(0, 0));
    EXPECT_FALSE(w->itemMenu->isVisible()) << "no piece, no menu";
}
