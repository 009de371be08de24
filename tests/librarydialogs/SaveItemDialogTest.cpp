// The save-to-library dialog over a My Patterns folder made for each test.
#include "library/dialogs/SaveItemDialog.h"

#include "BrowserFixture.h"
#include "ScriptedLibraryPrompts.h"

#include "core/TykSettings.h"
#include "library/dialogs/DragList.h"
#include "patterns/Surface.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Gives each test an empty My Patterns folder and scripted answers in place of real prompts.
// Answers are queued before the action that asks, and prompts.asked collects the questions in
// order.
class SaveDialogFixture : public ::testing::Test {
protected:
    ScriptedLibraryPrompts prompts;
    QString my;

    void SetUp() override
    {
        // Emptied beforehand as well as afterwards, so leftovers of an aborted run cannot show up
        // in the dialog.
        my = TykSettings::myPatternsDir();
        QDir(my).removeRecursively();
        QDir().mkpath(my);
    }
    void TearDown() override { QDir(my).removeRecursively(); }

    QString at(const QString& relative) const { return my + '/' + relative; }

    // Writes a pattern whose stored name is independent of its file name; several tests depend on
    // the two being different.
    void store(const QString& relative, const QString& name)
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        ASSERT_TRUE(makeTestPattern(name).save(at(relative)));
    }

    static QStringList labels(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // A file that cannot be read gives a text no test stores as a name, so a failed read does not
    // pass for an empty name.
    static QString storedName(const QString& path)
    {
        QString name;
        return Pattern::readNameOnly(path, &name) ? name : QStringLiteral("<unreadable>");
    }

    QStringList folders() const
    {
        QStringList out;
        // Hidden folders are included, so one created with a leading dot would show up in the
        // comparison.
        QDirIterator it(my, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(my).relativeFilePath(it.next());
        // The directory iterator promises no order, so the result is sorted for comparing.
        out.sort();
        return out;
    }
};

} // namespace

// Spaces at the ends go first, then each character unfit for a file name becomes one underscore,
// and a leading dot gets an underscore in front. The five characters after z therefore end as five
// underscores, and two dots become _.. so that they cannot mean the parent folder. Nothing left
// gives Untitled.
TEST(SafeFileName, CleansNamesForTheDisk)
{
    struct Case {
        QString in, out;
    } cases[] = {
        {"   ", "Untitled"}, {"", "Untitled"}, {"a/b:c", "a_b_c"}, {" x\\y*z?\"<>| ", "x_y_z_____"},
        {"..", "_.."},       {".", "_."},      {".x", "_.x"},      {"  .x  ", "_.x"},
        {"a.b", "a.b"},      {"Rose", "Rose"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(c.in), c.out) << qPrintable(c.in);
}

TEST_F(SaveDialogFixture, ANewDialogShowsMyPatternsAndItsFiles)
{
    store("a.ptn", "Alpha");
    // Stored without a name, so the list falls back to the file name and shows b.
    store("b.ptn", "");
    store("Sub/c.ptn", "Gamma");
    // Has the right ending but no readable pattern, so it must not be listed. Neither is Gamma,
    // which lies in a subfolder.
    QFile junk(at("junk.ptn"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a pattern");
    junk.close();

    SaveItemDialog dialog;
    ASSERT_NE(dialog.cat_view->currentItem(), nullptr);
    EXPECT_EQ(dialog.cat_view->currentItem()->text(0), "My Patterns");
    EXPECT_EQ(dialog.activeCatId, dialog.rootCatId);
    EXPECT_EQ(dialog.rootCatId, 1);
    EXPECT_EQ(labels(dialog.item_view), QStringList({"Alpha", "b"}));
    EXPECT_EQ(dialog.item_view->item(0)->data(Qt::UserRole).toString(), at("a.ptn"));
    EXPECT_EQ(dialog.windowTitle(), "Save Item");

    // 0 is the id for no category, and showing it empties the list.
    dialog.popItemView(0);
    EXPECT_EQ(dialog.item_view->count(), 0);
}

// A number prefix such as 01_ orders the folders but is left out of the label, so 01_Flowers and
// Flowers look the same in the tree. A lookup by label gives the first of them.
TEST_F(SaveDialogFixture, NumberedAndPlainSiblingsShareALabelAndTheFirstIsTaken)
{
    store("01_Flowers/a.ptn", "a");
    store("Flowers/b.ptn", "b");
    store("02_Trees/Oak/c.ptn", "c");
    SaveItemDialog dialog;
    QStringList seen;
    for (QTreeWidgetItemIterator it(dialog.cat_view); *it; ++it)
        seen << (*it)->text(0);
    EXPECT_EQ(seen, QStringList({"My Patterns", "Flowers", "Trees", "Oak", "Flowers"}));
    EXPECT_EQ(dialog.catFolders[2], at("01_Flowers"));

    dialog.makeActiveCat("Flowers");
    EXPECT_EQ(dialog.catFolders[dialog.activeCatId], at("01_Flowers"));
    EXPECT_EQ(dialog.selectedFolder(), at("01_Flowers"));
    // Asking for a child that is already there returns its id and makes no folder, as the folder
    // list below confirms.
    EXPECT_EQ(dialog.addNewChildCat("Flowers", dialog.rootCatId), 2);
    EXPECT_EQ(folders(), QStringList({"01_Flowers", "02_Trees", "02_Trees/Oak", "Flowers"}));

    // A missing category is made under My Patterns.
    dialog.makeActiveCat("New/Ones");
    // The slash is cleaned to an underscore, so the name makes one folder and not two nested ones.
    EXPECT_EQ(dialog.selectedFolder(), at("New_Ones"));
}

TEST_F(SaveDialogFixture, SaveWritesIntoTheChosenFolderOrMyPatterns)
{
    store("Birds/x.ptn", "x");
    SaveItemDialog dialog;
    // With no category selected the active id is 0, and saving falls back to My Patterns.
    dialog.cat_view->setCurrentItem(nullptr);
    EXPECT_EQ(dialog.activeCatId, 0);
    Pattern rose = makeTestPattern("old name");
    rose.itemId = 42;
    // The typed name is trimmed and wins over the pattern's own name, both for the file and for
    // the name stored in it.
    dialog.setName("  Rose  ");
    ASSERT_TRUE(dialog.save(&rose));
    EXPECT_EQ(dialog.savedPath, at("Rose.ptn"));
    EXPECT_EQ(dialog.savedItemId, 42);
    EXPECT_EQ(storedName(at("Rose.ptn")), "Rose");

    Pattern owl = makeTestPattern("Owl");
    // With nothing typed, the pattern's own name is used.
    dialog.setName(QString());
    ASSERT_TRUE(dialog.save(&owl, "Birds"));
    EXPECT_EQ(dialog.savedPath, at("Birds/Owl.ptn"));

    // Typed names never leave the folder or hide the file.
    Pattern sly = makeTestPattern("sly");
    dialog.setName("../../evil");
    ASSERT_TRUE(dialog.save(&sly));
    // No folder was given this time: the save into Birds left that category active.
    EXPECT_EQ(QFileInfo(dialog.savedPath).absolutePath(), at("Birds"));
    // Both slashes become underscores, and the leading dot gets one in front.
    EXPECT_EQ(QFileInfo(dialog.savedPath).fileName(), "_.._.._evil.ptn");
}

TEST_F(SaveDialogFixture, OnlyPatternsAreSaved)
{
    SaveItemDialog dialog;
    EXPECT_FALSE(dialog.save(nullptr));
    // Typing a name does not help: the kind of item decides, and a refused save leaves no file and
    // no saved path behind.
    Surface texture(Surface::TypeTexture);
    dialog.setName("Grain");
    EXPECT_FALSE(dialog.save(&texture));
    EXPECT_TRUE(QDir(my).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(dialog.savedPath.isEmpty());
}

TEST_F(SaveDialogFixture, ANameInUseIsReplacedOnlyWhenTheUserSaysSo)
{
    // The file name clashes but the name stored inside differs, so reading it back tells whether
    // the file was replaced.
    store("A&B.ptn", "stored");
    SaveItemDialog dialog;
    Pattern fresh = makeTestPattern("A&B", 9.0f);
    // 3 is the last of the three labels in the prompt, whose middle one is empty, and -1 matches
    // none. Both leave the file alone and ask for a new name through pickNewName.
    for (int answer : {3, -1}) {
        prompts.button(answer);
        EXPECT_FALSE(dialog.save(&fresh));
        EXPECT_TRUE(dialog.pickNewName);
        EXPECT_EQ(storedName(at("A&B.ptn")), "stored");
    }
    // The prompt is rich text, so the ampersand of the name has to arrive escaped.
    EXPECT_EQ(prompts.asked.first(), "confirm|Pattern Name In Use|<p align=\"center\">A pattern named "
                                     "\"A&amp;B\" already exists.<br>Replace "
                                     "it, or choose a new name?</p>|Replace,,Choose New Name");
    prompts.button(1);
    EXPECT_TRUE(dialog.save(&fresh));
    EXPECT_FALSE(dialog.pickNewName);
    EXPECT_EQ(storedName(at("A&B.ptn")), "A&B");
}

TEST_F(SaveDialogFixture, MultiItemSaveStopsAtTheFirstNonPattern)
{
    SaveItemDialog dialog;
    Pattern a = makeTestPattern("One");
    Pattern b = makeTestPattern("Two");
    Surface texture(Surface::TypeTexture);
    Pattern c = makeTestPattern("Three");
    EXPECT_FALSE(dialog.multiItemSave({&a, &b, &texture, &c}, "  Batch  "));
    // The folder name is trimmed. Patterns written before the texture stay on disk, and Three
    // behind it is not tried.
    EXPECT_EQ(QDir(at("Batch")).entryList(QDir::Files), QStringList({"One.ptn", "Two.ptn"}));
}

TEST_F(SaveDialogFixture, MultiItemSaveAsksBeforeReplacing)
{
    store("Batch/One.ptn", "One");
    store("Batch/Two.ptn", "Two");
    SaveItemDialog dialog;
    Pattern a = makeTestPattern("One", 5.0f);
    Pattern b = makeTestPattern("Two", 5.0f);

    // Answer 3 ends the run at the first clash, so there is no question about Two.
    prompts.button(3);
    EXPECT_FALSE(dialog.multiItemSave({&a, &b}, "Batch"));
    prompts.button(2);
    EXPECT_TRUE(dialog.multiItemSave({&a, &b}, "Batch"));
    EXPECT_EQ(prompts.asked, QStringList({"replace|One|Batch|1", "replace|One|Batch|1"}))
        << "Replace All asks once for the run";
    // The earlier Replace All held for its own run, and this one asks again. The last field of the
    // question is 1 for a run of two items and 0 for a single one.
    prompts.button(1);
    EXPECT_TRUE(dialog.multiItemSave({&a}, "Batch"));
    EXPECT_EQ(prompts.asked.last(), "replace|One|Batch|0");
}

TEST_F(SaveDialogFixture, ANewCategoryOfAnExistingNameIsRefused)
{
    store("Birds/x.ptn", "x");
    SaveItemDialog dialog;
    // Offered a free name, the user types the one in use over it.
    prompts.name("Birds");
    prompts.button(1); // Cancel
    // An empty result means that no category was made. Birds is taken, so the first offer was
    // Birds 2.
    EXPECT_EQ(dialog.addNewCategory("Birds"), QString());
    EXPECT_EQ(prompts.asked, QStringList({"name|Category Name|Birds 2", "warning|23|Retry,Cancel"}));

    prompts.asked.clear();
    prompts.name("Birds");
    // After Retry the name is asked for again under another title, with the refused name as the
    // offer. The result is the cleaned folder name and not the typed one.
    prompts.button(0); // Retry
    prompts.name("Owls?");
    EXPECT_EQ(dialog.addNewCategory("Birds"), "Owls_");
    EXPECT_EQ(prompts.asked.last(), "name|New Category Name|Birds");
    EXPECT_TRUE(QFileInfo(at("Owls_")).isDir());
    EXPECT_EQ(dialog.cat_view->currentItem()->text(0), "Owls_");

    prompts.cancelName();
    EXPECT_EQ(dialog.addNewCategory("Whatever"), QString());
    EXPECT_FALSE(QFileInfo::exists(at("Whatever")));
}

// The name offered is free, so that OK with it makes the category: the
// proposal itself, else the first of "NAME 2", "NAME 3", ... not in use.
TEST_F(SaveDialogFixture, TheOfferedCategoryNameIsOneNotInUse)
{
    const struct {
        const char* label;
        QStringList existing;
        const char* proposed;
        const char* offered;
    } rows[] = {
        {"free", {}, "Birds", "Birds"},
        {"taken", {"Birds"}, "Birds", "Birds 2"},
        {"taken twice", {"Birds", "Birds 2"}, "Birds", "Birds 3"},
        {"taken after the safe-name rule", {"Owls_"}, "Owls?", "Owls? 2"},
    };
    // For the last row, the proposal Owls? would become the folder Owls_, which exists. The number
    // is added to the proposal as typed, and cleaning follows afterwards.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        for (const QString& name : row.existing)
            store(name + "/x.ptn", "x");
        // Built once the row's folders are on disk, so that its tree contains them.
        SaveItemDialog dialog;
        prompts.asked.clear();
        // OK with what the dialog offered.
        prompts.answers.enqueue({0, QString::fromUtf8(row.offered)});
        const QString made = dialog.addNewCategory(QString::fromUtf8(row.proposed));
        EXPECT_EQ(prompts.asked, QStringList({QStringLiteral("name|Category Name|%1").arg(row.offered)}));
        EXPECT_FALSE(made.isEmpty());
        EXPECT_TRUE(QFileInfo(at(made)).isDir());
        // All rows share the folder of this one test. A Birds left behind would change what the
        // next row is offered.
        for (const QString& name : row.existing)
            QDir(at(name)).removeRecursively();
        QDir(at(made)).removeRecursively();
    }
}

TEST_F(SaveDialogFixture, NewCategoryGoesBelowTheSelectedOne)
{
    store("Birds/x.ptn", "x");
    SaveItemDialog dialog;
    dialog.makeActiveCat("Birds");
    // Trimmed to two dots and then cleaned to _.. so the folder lies inside Birds and not beside
    // it.
    prompts.name(" .. ");
    dialog.addNewCategory();
    EXPECT_TRUE(QFileInfo(at("Birds/_..")).isDir());
    EXPECT_EQ(dialog.cat_view->currentItem()->text(0), "_..");
    // The parent id decides here and not the selection, which is on the new category below Birds.
    EXPECT_EQ(dialog.addNewChildCat("Eggs", dialog.rootCatId) > 0, true);
    EXPECT_TRUE(QFileInfo(at("Eggs")).isDir());
}

TEST_F(SaveDialogFixture, RootMenuOffersOnlyNew)
{
    store("Birds/x.ptn", "x");
    SaveItemDialog dialog;
    // The menu is opened at the middle of a row's rectangle, so the tree has to be shown and laid
    // out first.
    dialog.show();
    QApplication::processEvents();
    auto menuFor = [&](const QString& label) {
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(dialog.cat_view); *it; ++it)
            if ((*it)->text(0) == label)
                node = *it;
        EXPECT_NE(node, nullptr) << qPrintable(label);
        dialog.catContextMenu(dialog.cat_view->visualItemRect(node).center());
        QStringList texts;
        for (QAction* a : dialog.menu.actions())
            texts << a->text();
        // Closed again so that the next call starts without an open menu.
        dialog.menu.hide();
        return texts;
    };
    EXPECT_EQ(menuFor("My Patterns"), QStringList({"New"}));
    EXPECT_EQ(menuFor("Birds"), QStringList({"New", "Delete", "Rename"}));
}

TEST_F(SaveDialogFixture, DeletingACategoryNeedsDeleteAndSparesMyPatterns)
{
    store("Birds/Young/x.ptn", "x");
    SaveItemDialog dialog;
    dialog.makeActiveCat("Birds");
    const int birds = dialog.activeCatId;
    // The slot learns which category is meant from the data of the action that triggered it, so
    // each call wires up an action of its own carrying the id.
    auto remove = [&](int id, int answer) {
        QAction action;
        action.setData(id);
        QObject::connect(&action, &QAction::triggered, &dialog, &SaveItemDialog::delCategoryPrompt);
        prompts.button(answer);
        action.trigger();
    };
    // Any answer but the first keeps the folder; 1 deletes it with everything below.
    remove(birds, 3);
    EXPECT_TRUE(QFileInfo::exists(at("Birds/Young/x.ptn")));
    remove(birds, 1);
    EXPECT_FALSE(QFileInfo::exists(at("Birds")));
    EXPECT_EQ(dialog.item_view->count(), 0);
    store("y.ptn", "y");
    // The confirming answer is the same as for Birds, yet the root category is kept.
    remove(dialog.rootCatId, 1);
    EXPECT_TRUE(QFileInfo::exists(at("y.ptn")));
}

TEST_F(SaveDialogFixture, RenamingACategoryRenamesItsFolderOnlyWhenEdited)
{
    store("01_Flowers/a.ptn", "a");
    SaveItemDialog dialog;
    dialog.makeActiveCat("Flowers");
    QTreeWidgetItem* node = dialog.cat_view->currentItem();
    ASSERT_TRUE(node);
    // Data changes that are no edit of the label leave the prefixed folder.
    QPixmap icon(4, 4);
    icon.fill(Qt::blue);
    // An icon or an unchanged text also counts as a change of the item. Taking it for a rename
    // would turn 01_Flowers into Flowers and lose the prefix.
    node->setIcon(0, QIcon(icon));
    node->setText(0, "Flowers");
    QApplication::processEvents();
    EXPECT_TRUE(QFileInfo(at("01_Flowers")).isDir());

    // A real edit names the folder after the cleaned label, so the prefix goes, and the tree shows
    // the cleaned text.
    node->setText(0, "Roses?");
    QApplication::processEvents();
    EXPECT_EQ(folders(), QStringList({"Roses_"}));
    ASSERT_TRUE(dialog.cat_view->currentItem());
    EXPECT_EQ(dialog.cat_view->currentItem()->text(0), "Roses_");

    // The root keeps its folder.
    dialog.cat_view->topLevelItem(0)->setText(0, "Elsewhere");
    QApplication::processEvents();
    EXPECT_TRUE(QFileInfo(my).isDir());
    EXPECT_EQ(dialog.cat_view->topLevelItem(0)->text(0), "My Patterns");
}

TEST_F(SaveDialogFixture, RenamingAStoredPatternChangesItsNameNotItsFile)
{
    store("a.ptn", "Alpha");
    SaveItemDialog dialog;
    ASSERT_EQ(dialog.item_view->count(), 1);
    // Editing the label rewrites the name stored in the file; a.ptn keeps its file name and hence
    // its path.
    dialog.item_view->item(0)->setText("Beta");
    QApplication::processEvents();
    EXPECT_EQ(storedName(at("a.ptn")), "Beta");
    EXPECT_EQ(QDir(my).entryList(QDir::Files), QStringList({"a.ptn"}));
    EXPECT_EQ(labels(dialog.item_view), QStringList({"Beta"}));

    // Deleting a stored pattern asks first.
    QAction action;
    // For a pattern the action carries the file's path, where a category action carries an id.
    action.setData(at("a.ptn"));
    QObject::connect(&action, &QAction::triggered, &dialog, &SaveItemDialog::deleteItem);
    prompts.button(3);
    action.trigger();
    EXPECT_TRUE(QFileInfo::exists(at("a.ptn")));
    prompts.button(1);
    action.trigger();
    EXPECT_FALSE(QFileInfo::exists(at("a.ptn")));
    EXPECT_EQ(dialog.item_view->count(), 0);
}
