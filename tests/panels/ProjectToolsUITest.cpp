// The project groups panel offscreen, its questions answered by scripted
// prompts and the main window replaced by a fake host.
#include "GroupFiles.h"
#include "TestZip.h"
#include "WebServiceProcess.h"
#include "mainwindow/ScriptedPrompts.h"

#include "core/TykSettings.h"
#include "panels/BranchTreeWidget.h"
#include "panels/ProjectGroupsHost.h"
#include "panels/ProjectTools.h"
#include "panels/ProjectToolsUI.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/PatternQuorrel.h"
#include "web/dialogs/StoreItems.h"
#include "widgets/MRichTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A picture of one flat colour as PNG bytes, the form in which the record keeps a thumbnail.
QByteArray png(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Notes what the panel asks of the main window, in order, and opens or saves nothing itself.
// openProject() reports success.
class FakeWindow : public ProjectGroupsHost {
public:
    bool openProject(const QString& path) override
    {
        opened << path;
        return true;
    }
    void saveProjectTo(const QString& folder) override { savedTo << folder; }
    QWidget* hostWindow() override { return nullptr; }
    QStringList opened;
    QStringList savedTo;
};

class ProjectToolsUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(TykSettings::libraryDir()).removeRecursively();
        // The host is set before any panel exists, so a panel finds it from its construction on.
        ProjectGroupsHost::setInstance(&window);
    }
    void TearDown() override
    {
        // The panel goes first, while its host is still set. The global pointer is then cleared,
        // because the window it points to dies with the fixture.
        panel.reset();
        ProjectGroupsHost::setInstance(nullptr);
        QDir(TykSettings::libraryDir()).removeRecursively();
    }
    ProjectToolsUI& make()
    {
        // The panel reads the projects folder while it is built, so a test lays its files out
        // before calling this or calls rescan() afterwards. A second call destroys the first panel
        // and with it the reference returned earlier.
        panel = std::make_unique<ProjectToolsUI>();
        return *panel;
    }
    QStringList visibleGroups() const
    {
        QStringList out;
        for (int i = 0; i < panel->projectTree->topLevelItemCount(); ++i)
            if (!panel->projectTree->topLevelItem(i)->isHidden())
                out << panel->projectTree->topLevelItem(i)->text(0);
        return out;
    }
    // Returns null when the group or the file is not in the tree. Actions may rescan and replace
    // the items, so tests look an item up again for each use instead of keeping the pointer.
    QTreeWidgetItem* file(const QString& group, const QString& name) const
    {
        QTreeWidgetItem* top = panel->groupItem(group);
        for (int i = 0; top && i < top->childCount(); ++i)
            if (top->child(i)->text(0) == name)
                return top->child(i);
        return nullptr;
    }
    // Triggers the menu entry `text` of the tree's menu over `item`.
    void choose(QTreeWidgetItem* item, const QString& text)
    {
        for (QAction* action : panel->_fillTreeMenu(item)->actions())
            if (action->text() == text) {
                action->trigger();
                // Leaves the loop at once, as the action may have rebuilt the tree and the menu
                // being walked.
                return;
            }
        ADD_FAILURE() << "no menu entry " << qPrintable(text);
    }
    // A separator would appear here as an empty string, so comparing the whole list also shows
    // that a menu has none.
    static QStringList texts(QMenu* menu)
    {
        QStringList out;
        for (QAction* action : menu->actions())
            out << action->text();
        return out;
    }

    // The window and the prompts are declared before the panel and are therefore destroyed after
    // it.
    FakeWindow window;
    ScriptedPrompts prompts;
    std::unique_ptr<ProjectToolsUI> panel;
};

TEST_F(ProjectToolsUITest, ThumbnailIsFittedAndCentredOnTheIconCanvas)
{
    const QImage icon = ProjectToolsUI::_genThumbIcon(png(64, 16, Qt::red)).pixmap(40, 40).toImage();
    ASSERT_EQ(icon.size(), QSize(40, 40));
    // 64 x 16 fits 32 x 32 as 32 x 8, drawn at (4, 16).
    const struct {
        int x, y;
        bool painted;
    } probes[] = {{4, 16, true},   {35, 23, true}, {3, 16, false},
                  {36, 16, false}, {4, 15, false}, {4, 24, false}};
    // Centring gives (40 - 32) / 2 = 4 across and (40 - 8) / 2 = 16 down, so columns 4 to 35 and
    // rows 16 to 23 are painted. The probes are two opposite corners and the pixel just past each
    // edge.
    for (const auto& p : probes)
        EXPECT_EQ(qAlpha(icon.pixel(p.x, p.y)) > 0, p.painted) << p.x << "," << p.y;
    // Bytes that are no picture still give an icon of full size, fully transparent.
    const QImage blank = ProjectToolsUI::_genThumbIcon("no picture").pixmap(40, 40).toImage();
    EXPECT_EQ(blank.size(), QSize(40, 40));
    EXPECT_EQ(qAlpha(blank.pixel(20, 20)), 0);
}

TEST_F(ProjectToolsUITest, TreeAndSearchIconsFollowCaseSensitiveSuffixes)
{
    for (const char* name : {"Shed/a.tvn", "Shed/A.TVN", "Shed/plan.pdf", "Shed/old.mpc", "Shed/photo.png"})
        touch(root() + "/" + name);
    touch(root() + "/Framed/x.tvn");
    ProjectTools::update("Framed", "Framed", 0, {}, {}, png(8, 8, Qt::blue));
    ProjectToolsUI& ui = make();
    // Copies of an icon share its cache key, so equal keys mean that the very same icon was used,
    // not merely one that looks alike.
    const qint64 project = ui.projectIcon().cacheKey();
    const qint64 older = ui.olderLineIcon().cacheKey();
    EXPECT_EQ(file("Shed", "a.tvn")->icon(0).cacheKey(), project);
    EXPECT_TRUE(file("Shed", "A.TVN")->icon(0).isNull());
    EXPECT_TRUE(file("Shed", "photo.png")->icon(0).isNull());
    EXPECT_EQ(file("Shed", "old.mpc")->icon(0).cacheKey(), older);
    EXPECT_EQ(file("Shed", "plan.pdf")->icon(0).cacheKey(), ui.documentIcon().cacheKey());
    // A group without a thumbnail shows the older line's icon whatever files it holds; Framed has
    // a picture in its record and shows that.
    EXPECT_EQ(ui.groupItem("Shed")->icon(0).cacheKey(), older);
    EXPECT_NE(ui.groupItem("Framed")->icon(0).cacheKey(), older);

    ui.searchLineEdit->setText("photo");
    ASSERT_EQ(ui.searchList->count(), 1);
    // The search list gives the picture an icon although its row in the tree has none.
    EXPECT_EQ(ui.searchList->item(0)->icon().cacheKey(), older);
    // A rescan replaces the tree items; the search list is rebuilt with it.
    ui.rescan();
    ASSERT_EQ(ui.searchList->count(), 1);
    ui.searchList->itemDoubleClicked(ui.searchList->item(0));
    EXPECT_TRUE(window.opened.isEmpty()); // a picture opens on the desktop, not in the window
}

TEST_F(ProjectToolsUITest, FilterShowsGroupsContainingTheTextInAnyCase)
{
    for (const char* name : {"Shed/a.tvn", "Woodshed/b.tvn", "Chairs/c.tvn"})
        touch(root() + "/" + name);
    ProjectToolsUI& ui = make();
    ui.runSearch("shed");
    EXPECT_EQ(visibleGroups(), (QStringList{"Shed", "Woodshed"}));
    // Only group names are compared with the text: the file stays visible under its group though
    // "a.tvn" does not contain "shed".
    EXPECT_FALSE(file("Shed", "a.tvn")->isHidden());
    ui.rescan(); // every group shows again until the text next changes
    EXPECT_EQ(visibleGroups().size(), 3);
    ui.runSearch(QString());
    EXPECT_EQ(visibleGroups().size(), 3);
}

TEST_F(ProjectToolsUITest, RescanSelectsOnlyAnExactNameButAlwaysShowsBrowse)
{
    touch(root() + "/Kitchen/a.tvn");
    ProjectToolsUI& ui = make();
    // Starts on the other tab, so that the switch to Browse can be seen even when no group
    // matches.
    ui.projectTabWidget->setCurrentWidget(ui.storeTab);
    ui.rescan("kitchen");
    EXPECT_EQ(ui.projectTree->currentItem(), nullptr);
    EXPECT_EQ(ui.projectTabWidget->currentWidget(), ui.browseTab);
    ui.rescan("Kitchen");
    ASSERT_NE(ui.projectTree->currentItem(), nullptr);
    EXPECT_TRUE(ui.projectTree->currentItem()->isExpanded());
    EXPECT_EQ(ui._currentProject(), "Kitchen");
}

TEST_F(ProjectToolsUITest, MenusOfferWhatTheItemAllows)
{
    touch(root() + "/Box/a.tvn");
    ProjectToolsUI& ui = make();
    // A null item stands for the empty area of the tree, where a new group is all that can be
    // made.
    EXPECT_EQ(texts(ui._fillTreeMenu(nullptr)), QStringList{"New Group"});
    EXPECT_EQ(texts(ui._fillTreeMenu(file("Box", "a.tvn"))), (QStringList{"Open", "Rename", "Delete"}));
    EXPECT_EQ(texts(ui._fillTreeMenu(ui.groupItem("Box"))),
              (QStringList{"Add Current Board", "Add File", "Rename", "Delete", "Edit Information\u2026"}));
}

TEST_F(ProjectToolsUITest, RenamedGroupTakesItsNewNameAsTitle)
{
    touch(root() + "/Box/a.tvn");
    ProjectToolsUI& ui = make();
    // Answers are queued before the action, since the question is asked and answered while the
    // action runs.
    prompts.answer(QStringLiteral("Crate"));
    choose(ui.groupItem("Box"), "Rename");
    EXPECT_EQ(prompts.asked.last().title, "Rename project");
    // Box had no record, so the rename has to create one to hold the title.
    EXPECT_EQ(ProjectTools::getTitle("Crate"), "Crate");
    EXPECT_EQ(ui._currentProject(), "Crate");
    EXPECT_FALSE(QFileInfo::exists(root() + "/Box"));

    choose(ui.groupItem("Crate"), "Rename"); // cancelled
    // No answer was queued, which counts as a cancel. The tree loses its selection even so, though
    // the folder is untouched.
    EXPECT_EQ(ui.projectTree->currentItem(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(root() + "/Crate/a.tvn"));

    prompts.answer(QStringLiteral("../Escaped"));
    choose(ui.groupItem("Crate"), "Rename");
    EXPECT_TRUE(QFileInfo::exists(root() + "/Crate/a.tvn"));
    EXPECT_FALSE(QFileInfo::exists(TykSettings::libraryDir() + "/Escaped"));

    prompts.answer(QStringLiteral("b.tvn"));
    choose(file("Crate", "a.tvn"), "Rename");
    EXPECT_EQ(prompts.asked.last().title, "Rename file");
    EXPECT_TRUE(QFileInfo::exists(root() + "/Crate/b.tvn"));
}

TEST_F(ProjectToolsUITest, DeleteMovesFilesToTheTrashWithoutAsking)
{
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    // With no trash folder present, the first deletion has to make it before it can move anything.
    QDir(trash).removeRecursively(); // the desktop has not made its trash yet
    touch(root() + "/Porch/first.tvn", "a");
    touch(root() + "/Porch/second.tvn", "b");
    ProjectToolsUI& ui = make();
    choose(file("Porch", "first.tvn"), "Delete");
    EXPECT_FALSE(QFileInfo::exists(root() + "/Porch/first.tvn"));
    // Deleting the group moves its folder with the file still in it. The file deleted earlier lies
    // on its own in the trash, not under Porch.
    choose(ui.groupItem("Porch"), "Delete");
    EXPECT_FALSE(QFileInfo::exists(root() + "/Porch"));
    EXPECT_EQ(ui.projectTree->topLevelItemCount(), 0);
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(read(trash + "/files/Porch/second.tvn"), "b");
    EXPECT_EQ(read(trash + "/files/first.tvn"), "a");
    // Guards against a trash path taken as relative, which would put the group under the current
    // directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/files/Porch"));
}

TEST_F(ProjectToolsUITest, WithoutATrashDeleteAsksFirst)
{
    touch(root() + "/Shed/a.tvn", "a");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    // A data folder that cannot be made: no trash on this desktop.
    touch(TykSettings::libraryDir() + "/plainfile");
    // No folder can be made below a plain file, so the trash cannot be created there.
    qputenv("XDG_DATA_HOME", (TykSettings::libraryDir() + "/plainfile/share").toLocal8Bit());
    ProjectToolsUI& ui = make();
    choose(ui.groupItem("Shed"), "Delete"); // Cancel is the default
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_TRUE(QFileInfo::exists(root() + "/Shed/a.tvn"));
    // Answers count the buttons in the order they are listed: 0 is Delete.
    prompts.answer(0);
    choose(ui.groupItem("Shed"), "Delete");
    // Put back before the checks, as later tests find their trash through it. If the variable was
    // unset it is now empty, which Qt treats the same way.
    qputenv("XDG_DATA_HOME", data);
    EXPECT_FALSE(QFileInfo::exists(root() + "/Shed"));
}

TEST_F(ProjectToolsUITest, ImportAsksBeforeOverwritingAndNamesADamagedArchive)
{
    touch(root() + "/Shelf/top.tvn", "mine");
    const QString shelf = TykSettings::libraryDir() + "/in/Shelf.zip";
    QDir().mkpath(QFileInfo(shelf).absolutePath());
    ASSERT_TRUE(TestZip::write(shelf, {{"top.tvn", "theirs"}}));
    ProjectToolsUI& ui = make();

    // The first answer goes to the file chooser, the second to the overwrite question.
    prompts.answer(shelf);
    prompts.answer(1); // Cancel
    ui.importButton->click();
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].title, "Project Exists");
    EXPECT_EQ(prompts.asked[1].text, "Project exists, overwrite?");
    EXPECT_EQ(read(root() + "/Shelf/top.tvn"), "mine");

    touch(shelf, "PK\x03\x04 damaged");
    // With the group present the overwrite question comes in between; with it removed, that
    // question is not asked. Only the last prompt is compared, because it is the damage message in
    // both rounds.
    for (bool exists : {true, false}) {
        if (!exists)
            QDir(root() + "/Shelf").removeRecursively();
        prompts.asked.clear();
        prompts.answer(shelf);
        prompts.answer(0); // OK to the overwrite question, when asked
        ui.importButton->click();
        ASSERT_FALSE(prompts.asked.isEmpty());
        EXPECT_EQ(prompts.asked.last().id, 60) << exists;
        EXPECT_EQ(prompts.asked.last().text, "Shelf.zip") << exists;
    }
}

TEST_F(ProjectToolsUITest, NewGroupRefusesNamesThatLeaveTheProjectsFolder)
{
    ProjectToolsUI& ui = make();
    prompts.answer(QStringLiteral("a/b"));
    ui.newButton->click();
    EXPECT_EQ(prompts.asked.last().title, "Failure");
    EXPECT_EQ(prompts.asked.last().text, "Failed to create project group");
    EXPECT_FALSE(QFileInfo::exists(root() + "/a"));
    prompts.answer(QStringLiteral("Bench"));
    ui.newButton->click();
    // The new group is selected at once, and its title starts out as the folder's name.
    EXPECT_EQ(ui._currentProject(), "Bench");
    EXPECT_EQ(ui.title(), "Bench");
}

TEST_F(ProjectToolsUITest, SettingsPageLoadsAndSavesTheRecord)
{
    touch(root() + "/Desk/a.mpc");
    touch(root() + "/Desk/b.pdf");
    touch(root() + "/Desk/c.jpg");
    ProjectTools::update("Desk", "Desk", 1234567, "oak", "<p>Hi</p>", {});
    ProjectToolsUI& ui = make();
    choose(ui.groupItem("Desk"), "Edit Information\u2026");
    EXPECT_EQ(ui.projectListWidget->currentWidget(), ui.projectCfgPage);
    // The field shows the price in the record's own six-digit form, not as it was passed in.
    EXPECT_EQ(ui.priceLineEdit->text(), "1.23457e+06");
    EXPECT_EQ(ui.keywordsLineEdit->text(), "oak");
    EXPECT_EQ(ui.mpcsLineEdit->text(), "1");
    EXPECT_EQ(ui.pdfsLineEdit->text(), "1");
    EXPECT_EQ(ui.imagesLineEdit->text(), "1");

    // Saving does not reject text that is not a number; it is stored as 0. The new title goes into
    // the record only, and the folder is still called Desk.
    ui.priceLineEdit->setText("cheap");
    ui.titleLineEdit->setText("Writing desk");
    ui.saveButton->click();
    EXPECT_EQ(ui.projectListWidget->currentWidget(), ui.projectListPage);
    EXPECT_EQ(ProjectTools::_readInfo("Desk").value("Price"), "0");
    EXPECT_EQ(ProjectTools::getTitle("Desk"), "Writing desk");

    // Discarding reloads what the record holds.
    ui.titleLineEdit->setText("Scrap");
    ui.quitButton->click();
    EXPECT_EQ(ui.title(), "Writing desk");
}

TEST_F(ProjectToolsUITest, OpeningAProjectReachesTheWindow)
{
    touch(root() + "/Box/a.tvn");
    touch(root() + "/Box/old.mpc");
    ProjectToolsUI& ui = make();
    ui.projectTree->itemDoubleClicked(file("Box", "a.tvn"), 0);
    choose(file("Box", "old.mpc"), "Open");
    // Full paths, in the order of opening: a double click and the menu's Open take the same way,
    // and so do both kinds of project.
    EXPECT_EQ(window.opened, (QStringList{root() + "/Box/a.tvn", root() + "/Box/old.mpc"}));
    choose(ui.groupItem("Box"), "Add Current Board");
    // The window receives the group's folder, not a file name.
    EXPECT_EQ(window.savedTo, QStringList{root() + "/Box"});
}

TEST_F(ProjectToolsUITest, BranchElbowIsDrawnDottedInGrey)
{
    touch(root() + "/Box/a.tvn");
    touch(root() + "/Box/b.tvn");
    ProjectToolsUI& ui = make();
    // A fixed size keeps the rows and the indentation the same from run to run.
    ui.resize(279, 565);
    ui.groupItem("Box")->setExpanded(true);
    ui.show();
    // The viewport is grabbed rather than the whole tree, because visualItemRect() gives its
    // coordinates within the viewport.
    const QImage image = ui.projectTree->viewport()->grab().toImage();
    ui.hide();
    // Along the row of a file's elbow, grey pixels alternate with gaps.
    const QRect row = ui.projectTree->visualItemRect(file("Box", "a.tvn"));
    const QColor grey(130, 130, 130);
    int greys = 0, adjacent = 0;
    const int y = (row.top() + row.bottom()) / 2;
    // Stops at the row's left edge, so only the indentation with its branch lines is looked at,
    // not the icon or the text.
    for (int x = 0; x < row.left(); ++x) {
        if (image.pixelColor(x, y) == grey) {
            ++greys;
            if (x > 0 && image.pixelColor(x - 1, y) == grey)
                ++adjacent;
        }
    }
    // Dots at x = 10, 12 and 14 would give three greys and no neighbours; a solid line from 10 to
    // 14 would give five greys and four neighbours.
    EXPECT_GE(greys, 3);
    EXPECT_EQ(adjacent, 0);
}

TEST_F(ProjectToolsUITest, DescriptionEditorHandsBackItsHtml)
{
    ProjectToolsUI& ui = make();
    ui.descriptionTextEdit->setText("plain");
    // The function works on the open dialog in the user's place; the answer 0 then accepts it, and
    // the edited text reaches the panel.
    prompts.answer(0, [](QDialog* dialog) {
        auto* editor = dialog->findChild<MRichTextEdit*>();
        editor->setText("<p>see https://example.org/x</p>");
    });
    ui.editButton->click();
    EXPECT_EQ(prompts.asked.last().title, "EditingDescription");
    EXPECT_TRUE(ui.descriptionTextEdit->textEdit()->toHtml().contains("href=\"https://example.org/x\""));
}

TEST(MRichTextEdit, BareAddressesBecomeLinksOutsideTagsAndLinks)
{
    const struct {
        const char* in;
        // An address inside a tag or an existing link must stay as it is: a second link around it
        // would nest anchors or break the attribute.
        const char* out;
    } cases[] = {
        {"<p>go https://a.org/b now</p>", "<p>go <a href=\"https://a.org/b\">https://a.org/b</a> now</p>"},
        {"<a href=\"https://a.org\">https://a.org</a>", "<a href=\"https://a.org\">https://a.org</a>"},
        {"<img src=\"http://x.org/p.png\">", "<img src=\"http://x.org/p.png\">"},
        {"no address", "no address"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MRichTextEdit::linkAddresses(c.in), c.out) << c.in;
    MRichTextEdit edit;
    edit.setText("<b>bold</b>");
    EXPECT_EQ(edit.toPlainText(), "bold");
    // Text that merely resembles markup is shown as typed, where "<b>bold</b>" above is taken as
    // HTML.
    edit.setText("1 < 2 <b>");
    EXPECT_EQ(edit.toPlainText(), "1 < 2 <b>");
}

TEST_F(ProjectToolsUITest, SamplesUnpackOnceAndHostileArchivesAreSkipped)
{
    TykSettings settings;
    // Points the store at this machine, so building the panel does not reach a real service.
    settings.setValue(QLatin1String(DownloadManager::PatternUrlKey), QStringLiteral("http://127.0.0.1:9"));
    settings.sync();
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    // The samples are looked for under the current directory, so it is switched before the panel
    // is built and restored right after, before the temporary folder goes away.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    QDir().mkpath("samples");
    ASSERT_TRUE(TestZip::write("samples/Shelf.zip", {{"top.tvn", "top"}}));
    // An empty group name would make the projects folder the target, and this entry would then
    // land in the Shelf group.
    ASSERT_TRUE(TestZip::write("samples/.zip", {{"Shelf/evil.tvn", "evil"}}));
    // From the folder Climb, two steps up lead past the projects folder into the library folder,
    // which is where the check below looks for out.tvn.
    ASSERT_TRUE(TestZip::write("samples/Climb.zip", {{"../../out.tvn", "out"}}));
    touch(work.path() + "/samples/Broken.zip", "PK\x03\x04 cut");
    touch(root() + "/Kept/mine.tvn", "mine");
    ASSERT_TRUE(TestZip::write("samples/Kept.zip", {{"mine.tvn", "sample"}}));
    make();
    QDir::setCurrent(before);
    EXPECT_EQ(read(root() + "/Shelf/top.tvn"), "top");
    EXPECT_FALSE(QFileInfo::exists(root() + "/Shelf/evil.tvn"));
    EXPECT_FALSE(QFileInfo::exists(root() + "/Climb"));
    EXPECT_FALSE(QFileInfo::exists(root() + "/Broken"));
    EXPECT_FALSE(QFileInfo::exists(TykSettings::libraryDir() + "/out.tvn"));
    EXPECT_EQ(read(root() + "/Kept/mine.tvn"), "mine"); // the user's group stays as it is
    // The group is in the tree without a rescan, so the samples are unpacked before the tree is
    // filled.
    EXPECT_NE(panel->groupItem("Shelf"), nullptr);
    settings.remove(QLatin1String(DownloadManager::PatternUrlKey));
}

// The store page against the stand-in's seeded catalogue: its projects
// listed with their thumbnails, a double click opening the store item window
// on a project, and that window's "installed" filling the group's record.
class ProjectStorePage : public ProjectToolsUITest {
protected:
    void SetUp() override
    {
        ProjectToolsUITest::SetUp();
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        settings.setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
        settings.sync();
    }
    void TearDown() override
    {
        // The item windows are top-level and the fixture holds no pointer to them, so they are
        // found by type. They are deleted before the base class destroys the panel.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<PatternQuorrel*>(top))
                delete top;
        TykSettings().remove(QLatin1String(DownloadManager::PatternUrlKey));
        ProjectToolsUITest::TearDown();
    }
    // Turns the event loop until the condition holds, and returns false after ten seconds.
    // Pictures and replies arrive only while the loop runs.
    static bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 10000);
    }
    WebServiceProcess service;
};

TEST_F(ProjectStorePage, AStoreEntryOpensTheItemWindowOnAProject)
{
    ProjectToolsUI& ui = make();
    ui.storeLineEdit->setText("birdhouse");
    QTest::mouseClick(ui.storeSearchButton, Qt::LeftButton);
    // Checked without waiting: the search has finished by the time the click returns. Only the
    // thumbnails come later.
    ASSERT_EQ(ui.storeList->count(), 1);
    QListWidgetItem* entry = ui.storeList->item(0);
    EXPECT_EQ(entry->text(), "Birdhouse");
    // The entry carries its id and title joined by a colon, from which the item window is opened.
    EXPECT_EQ(entry->data(Qt::UserRole).toString(), "2001:Birdhouse");
    // The placeholder is black; the stand-in's picture is not.
    const auto centre = [entry] {
        return QColor(entry->icon().pixmap(120, 120).toImage().pixel(60, 60));
    };
    EXPECT_EQ(centre(), QColor(Qt::black));
    ASSERT_TRUE(waitFor([&] { return centre() != QColor(Qt::black); }));
    EXPECT_EQ(service.count("/detail.php"), 1);

    emit ui.storeList->itemDoubleClicked(entry);
    PatternQuorrel* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<PatternQuorrel*>(top))
            window = found;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->kind(), PatternQuorrel::Project);
    ASSERT_NE(window->item(), nullptr);
    EXPECT_TRUE(window->item()->itemIsA("Project"));
    // The window fills in its labels only after the store has replied, hence the wait.
    ASSERT_TRUE(waitFor([&] { return window->findChild<QLabel*>("titleLabel")->text() == "Birdhouse"; }));

    // Installed: the unpacked group gets its record from the store.
    touch(root() + "/Birdhouse/Birdhouse.tvn", "board");
    // The file above stands in for the unpacking. The archive's name leads to the group and the id
    // to the store entry, and the record is there as soon as the signal returns.
    emit window->installed("Birdhouse.zip", "2001");
    EXPECT_TRUE(QFileInfo::exists(root() + "/Birdhouse/project.xml"));
    QString title, keywords, description;
    float price = 0;
    QByteArray thumb;
    ProjectTools::info("Birdhouse", title, price, keywords, description, thumb);
    EXPECT_EQ(title, "Birdhouse");
    // The group's folder was made after the panel, so finding it in the tree shows that the signal
    // also led to a rescan.
    EXPECT_NE(panel->groupItem("Birdhouse"), nullptr);
}

} // namespace
