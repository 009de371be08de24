// The SVG library panel against the stand-in: the lazy branches, the search
// branch, placing through a recording host, drags, the recent drawings, the
// menu of the user's own SVGs and the theme tints.
#include "PanelWait.h"
#include "WebServiceProcess.h"
#include "mainwindow/ScriptedPrompts.h"

#include "core/TykSettings.h"
#include "editor/DropImport.h"
#include "panels/SvgCatalog.h"
#include "panels/SvgLibrary.h"
#include "panels/SvgLibraryHost.h"
#include "panels/SvgTree.h"
#include "web/dialogs/DownloadManager.h"
#include "widgets/HbTheme.h"
#include "widgets/RecentItems.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace svglibrarytest {
namespace {

using panelwait::spin;
using panelwait::waitFor;

// The default content for user files. The placing test compares it byte for byte with what the
// window receives.
const QByteArray Square = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
                          "<rect x=\"2\" y=\"2\" width=\"6\" height=\"6\" fill=\"black\"/></svg>";



// Records what the panel asks the window to place, with the bytes of the
// file at that moment (it is removed afterwards).
class RecordingHost : public SvgLibraryHost {
public:
    // Registers itself as the window for as long as it lives, so a test creates it before placing
    // anything and keeps it in scope until the panel is idle.
    RecordingHost() { setInstance(this); }
    ~RecordingHost() override { setInstance(nullptr); }
    bool placeSvg(const QString& path, bool fillResolving, QString& messages) override
    {
        QFile f(path);
        bytes << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        paths << path;
        fills << fillResolving;
        // Passes back what the test has set beforehand. Success with a text stands for warnings,
        // failure without one for an error that has no explanation.
        messages = answer;
        return succeed;
    }
    // The three lists grow by one entry per call, so the same index in each describes the same
    // placement.
    QStringList paths;
    QList<QByteArray> bytes;
    QList<bool> fills;
    QString answer;
    bool succeed = true;
};

// A null branch gives an empty list, so a missing branch shows up as a failed comparison and not
// as a crash.
QStringList texts(const QTreeWidgetItem* branch)
{
    QStringList out;
    for (int i = 0; branch && i < branch->childCount(); ++i)
        out << branch->child(i)->text(0);
    return out;
}

QStringList topTexts(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

// Runs a panel against its own service, an empty user folder and an empty recent list. Questions
// to the user are answered from a script and recorded, so no dialog waits for input.
class SvgLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearUserData();
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings().setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
    }
    void TearDown() override
    {
        // The panel goes first, while the address and the folder it works with are still in place.
        panel.reset();
        TykSettings().remove(QLatin1String(DownloadManager::PatternUrlKey));
        clearUserData();
    }
    static void clearUserData()
    {
        QDir(TykSettings::libraryDir()).removeRecursively();
        // An entry left by another test would bring up a Recent branch and shift the positions
        // that the tests check.
        RecentItems::save(QStringLiteral("svg"), {});
    }
    // Writes straight into the user folder, past the panel and addUserSvg(). A panel that is
    // already open shows the file after refreshMine(). EXPECT_TRUE is used because ASSERT_TRUE
    // cannot stand in a function that returns a value.
    static QString addMine(const QString& name, const QByteArray& bytes = Square)
    {
        const QString path = SvgCatalog::userDir() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A panel shown once, its collections loaded.
    SvgLibrary& shown()
    {
        panel = std::make_unique<SvgLibrary>();
        panel->resize(300, 600);
        panel->show();
        // The collections arrive through the event loop, so the branches are not there directly
        // after show().
        EXPECT_TRUE(waitFor([this] { return branch(SvgLibrary::CollectionBranch) != nullptr; }));
        return *panel;
    }
    // Returns the first top-level item of the kind, or null. Without a collection name any branch
    // of the kind matches, which is enough to wait for the collections. Look a branch up again
    // after an action that may rebuild the tree.
    QTreeWidgetItem* branch(int kind, const QString& collection = QString()) const
    {
        QTreeWidget* tree = panel->tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            if (item->data(0, SvgLibrary::KindRole).toInt() == kind &&
                (collection.isEmpty() || item->data(0, SvgLibrary::CollectionRole).toString() == collection))
                return item;
        }
        return nullptr;
    }
    // Accepts a null branch, so it can be combined with branch() directly; the result is null if
    // either lookup fails.
    static QTreeWidgetItem* childWithId(QTreeWidgetItem* branch, const QString& id)
    {
        for (int i = 0; branch && i < branch->childCount(); ++i)
            if (branch->child(i)->data(0, SvgLibrary::IdRole).toString() == id)
                return branch->child(i);
        return nullptr;
    }
    // Several tests wait for this besides the visible result, because the panel can still be at
    // work when a branch or a host call appears.
    bool idle() const { return !panel->isBusy(); }

    // Members are destroyed in reverse order, so the panel ends before the prompts and the service
    // it uses.
    WebServiceProcess service;
    ScriptedPrompts prompts;
    std::unique_ptr<SvgLibrary> panel;
};

TEST_F(SvgLibraryTest, FirstShowAsksForTheCollectionsOnceAndSkipsAll)
{
    SvgLibrary& library = shown();
    EXPECT_EQ(service.count("/search.php"), 1);
    // "All" is the search's collection, not a branch; no recent drawings and
    // no user files: only the collections.
    EXPECT_EQ(topTexts(library.tree()), QStringList({"Leaves (1)", "Rings (5)", "Stars (12)"}));
    // The placeholder child makes an unloaded branch expandable. It cannot be selected, so it does
    // not pass for a drawing.
    EXPECT_EQ(texts(branch(SvgLibrary::CollectionBranch, "Rings")), QStringList({"Loading…"}));
    EXPECT_FALSE(library.tree()->topLevelItem(0)->child(0)->flags() & Qt::ItemIsSelectable);

    library.hide();
    library.show();
    // Gives an unwanted second request the time to reach the service before the count is read.
    spin(100);
    EXPECT_EQ(service.count("/search.php"), 1);
    // The static pointer follows the life of the panel: set while it exists, null once it is
    // destroyed.
    EXPECT_EQ(SvgLibrary::_self, &library);
    panel.reset();
    EXPECT_EQ(SvgLibrary::_self, nullptr);
}

// The name "All" is matched without regard to case, so "aLL" is left out too and Oak remains as
// the single branch.
TEST_F(SvgLibraryTest, AllInAnyCaseGetsNoBranch)
{
    ASSERT_TRUE(service.script(
        "/search.php", {QJsonObject{{"status", 200},
                                    {"body", QJsonObject{{"collections", QJsonArray{QJsonObject{{"name", "aLL"}, {"count", 9}},
                                                                                    QJsonObject{{"name", "Oak"}, {"count", 2}}}}}}}}));
    SvgLibrary& library = shown();
    EXPECT_EQ(topTexts(library.tree()), QStringList({"Oak (2)"}));
}

// Expanding a branch starts the load, and the loaded mark keeps a second expansion from asking the
// service again.
TEST_F(SvgLibraryTest, ExpandingLoadsEveryPageOnce)
{
    SvgLibrary& library = shown();
    QTreeWidgetItem* stars = branch(SvgLibrary::CollectionBranch, "Stars");
    stars->setExpanded(true);
    // The mark alone is not enough to wait for: the panel must be idle as well before children and
    // thumbnails are checked.
    ASSERT_TRUE(waitFor([&] { return stars->data(0, SvgLibrary::LoadedRole).toInt() == 1 && idle(); }));
    // Pages of ten: both pages, in order, each with its tinted thumbnail.
    ASSERT_EQ(stars->childCount(), 12);
    // Twelve drawings need two pages. The first begins with star-3 and the second ends with
    // star-14, so these two show that the pages were appended in order.
    EXPECT_EQ(stars->child(0)->data(0, SvgLibrary::IdRole).toString(), "star-3");
    EXPECT_EQ(stars->child(11)->data(0, SvgLibrary::IdRole).toString(), "star-14");
    // The untinted picture is stored under its own role, next to the icon made from it, so a
    // change of theme can tint it afresh.
    EXPECT_EQ(stars->child(0)->data(0, SvgLibrary::ThumbRole).value<QPixmap>().size(),
              QSize(SvgLibrary::OnlineThumb, SvgLibrary::OnlineThumb));
    EXPECT_FALSE(stars->child(0)->icon(0).isNull());
    EXPECT_TRUE(stars->child(0)->flags() & Qt::ItemIsDragEnabled);
    // The count is remembered instead of written out, so the check below does not depend on how
    // many requests a load takes.
    const int asked = service.count("/search.php");

    stars->setExpanded(false);
    stars->setExpanded(true);
    spin(100);
    EXPECT_EQ(service.count("/search.php"), asked);
    EXPECT_EQ(library.tree()->topLevelItemCount(), 3);
}

// An expansion that comes while another request is running is not queued. The branch stays
// unloaded with its placeholder, and the user can open it again later.
TEST_F(SvgLibraryTest, ExpandingWhileASearchWaitsKeepsLoadingUntilLater)
{
    SvgLibrary& library = shown();
    QTreeWidgetItem* rings = branch(SvgLibrary::CollectionBranch, "Rings");
    // The search's reply takes a while; the expansion comes meanwhile.
    ASSERT_TRUE(service.script("/search.php", {QJsonObject{{"status", 200},
                                                           {"delay", 600},
                                                           {"body", QJsonObject{{"search", QJsonArray{}}}}}}));
    library.search("  oak  ");
    // Puts the expansion about 200 ms into a reply that is held back for 600 ms, so it meets a
    // busy panel. With the panel as context object, the timer does not fire once the panel is
    // gone.
    QTimer::singleShot(200, &library, [rings] { rings->setExpanded(true); });
    ASSERT_TRUE(waitFor([&] { return branch(SvgLibrary::SearchBranch) && idle(); }));
    spin(100);
    EXPECT_EQ(texts(rings), QStringList({"Loading…"}));
    // The mark has to stay 0 here; otherwise the next expansion would take the placeholder for the
    // finished content.
    EXPECT_EQ(rings->data(0, SvgLibrary::LoadedRole).toInt(), 0);

    // The item is still expanded, and expanding it once more would cause no signal, so it is
    // collapsed first.
    rings->setExpanded(false);
    rings->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return rings->data(0, SvgLibrary::LoadedRole).toInt() == 1; }));
    EXPECT_EQ(rings->childCount(), 5);
}

TEST_F(SvgLibraryTest, SearchBranchIsReusedAndCountsUserFilesFirst)
{
    // One of the two user files matches the search and the other does not, so the count shows that
    // user files are filtered by name as well.
    addMine("Oak bark.svg");
    addMine("Birch.svg");
    SvgLibrary& library = shown();
    // A search of blanks does nothing and creates no branch.
    library.search("   ");
    spin(100);
    EXPECT_EQ(branch(SvgLibrary::SearchBranch), nullptr);

    library.search("oak");
    ASSERT_TRUE(waitFor([&] { return branch(SvgLibrary::SearchBranch) && idle(); }));
    QTreeWidgetItem* found = branch(SvgLibrary::SearchBranch);
    EXPECT_EQ(library.tree()->indexOfTopLevelItem(found), 0);
    // The count covers both sources: one user file and one drawing of the catalogue.
    EXPECT_EQ(found->text(0), "Search: \"oak\" (2)");
    EXPECT_EQ(texts(found), QStringList({"Oak bark", "Oak leaf"}));
    EXPECT_EQ(found->child(0)->data(0, SvgLibrary::IdRole).toString(), "my:Oak bark.svg");

    // A later search fills the same branch in place, above "My SVGs" now.
    library.refreshMine();
    // The service fails for the next search. The panel treats this as no results, and the title
    // still shows the typed text with its percent sign.
    ASSERT_TRUE(service.script("/search.php", {QJsonObject{{"status", 500}, {"body", "down"}}}));
    library.search("50%2");
    // Reads through the old pointer on purpose: the branch must be the same item, filled again and
    // not replaced.
    ASSERT_TRUE(waitFor([&] { return found->text(0).startsWith("Search: \"50") && idle(); }));
    EXPECT_EQ(found, branch(SvgLibrary::SearchBranch));
    EXPECT_EQ(found->text(0), "Search: \"50%2\" (0)");
    EXPECT_EQ(found->childCount(), 0);
}

// The user's branch loads on expansion like a collection, but from the folder. A refresh keeps a
// loaded branch loaded and in its place below Recent.
TEST_F(SvgLibraryTest, MineSitsBelowRecentAndKeepsItsLoadedState)
{
    addMine("Birch.svg");
    // Recorded before the panel is built, so the Recent branch is there from the start.
    RecentItems::add("svg", "star-3", "Star 3", QPixmap());
    SvgLibrary& library = shown();
    EXPECT_EQ(topTexts(library.tree()).mid(0, 2), QStringList({"Recent (1)", "My SVGs (1)"}));
    QTreeWidgetItem* mine = branch(SvgLibrary::MineBranch);
    EXPECT_EQ(texts(mine), QStringList({"Loading…"}));
    mine->setExpanded(true);
    // Checked without waiting, since the files are local and the branch is filled during the
    // expansion itself.
    EXPECT_EQ(texts(mine), QStringList({"Birch"}));

    addMine("Ash.svg");
    library.refreshMine();
    // Looked up again because the refresh may have replaced the item.
    mine = branch(SvgLibrary::MineBranch);
    EXPECT_EQ(mine->text(0), "My SVGs (2)");
    // The new file appears sorted among the others. A branch that had lost its loaded state would
    // show the placeholder here.
    EXPECT_EQ(texts(mine), QStringList({"Ash", "Birch"}));
    EXPECT_EQ(library.tree()->indexOfTopLevelItem(mine), 1);
}

// Follows a drawing from the tree through a file to the window, first from the catalogue by
// activation, then from the user's folder with the button, then again from Recent with a failure.
TEST_F(SvgLibraryTest, PlacingHandsTheDrawingToTheWindowAndRemembersIt)
{
    RecordingHost host;
    addMine("Birch.svg");
    SvgLibrary& library = shown();
    QTreeWidgetItem* leaves = branch(SvgLibrary::CollectionBranch, "Leaves");
    leaves->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return leaves->data(0, SvgLibrary::LoadedRole).toInt() == 1 && idle(); }));

    // Activation returns before the drawing is placed, hence the wait. If the wait fails, the text
    // of the first message box is printed, which usually tells the reason.
    library.onItemActivated(leaves->child(0), 0);
    ASSERT_TRUE(waitFor([&] { return host.paths.size() == 1 && idle(); }))
        << (prompts.asked.isEmpty() ? "" : qPrintable(prompts.asked[0].text));
    EXPECT_TRUE(host.bytes[0].contains("<svg"));
    EXPECT_TRUE(host.fills[0]); // a catalogue drawing: the fill-resolving reader
    // The panel removes the file once the window has read it, so a host must not keep the path for
    // later use.
    EXPECT_FALSE(QFileInfo::exists(host.paths[0]));
    // Success without a message shows no box.
    EXPECT_TRUE(prompts.asked.isEmpty());
    QTreeWidgetItem* recent = branch(SvgLibrary::RecentBranch);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(library.tree()->indexOfTopLevelItem(recent), 0);
    EXPECT_EQ(texts(recent), QStringList({"Oak leaf"}));

    // A user file goes to the path reader; warnings follow in a box.
    QTreeWidgetItem* mine = branch(SvgLibrary::MineBranch);
    mine->setExpanded(true);
    host.answer = "1 shape skipped";
    // The button acts on the current item of the tree, while activation hands its item over.
    library.tree()->setCurrentItem(mine->child(0));
    library.onPlaceClicked();
    ASSERT_TRUE(waitFor([&] { return host.paths.size() == 2 && idle(); }));
    // A user file is placed with the flag off, in contrast to the catalogue drawing above.
    EXPECT_FALSE(host.fills[1]);
    EXPECT_EQ(host.bytes[1], Square);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, "SVG Import Warnings");
    EXPECT_EQ(prompts.asked[0].text, "1 shape skipped");

    // A failure without text names the id.
    host.succeed = false;
    host.answer.clear();
    // The newest entry comes first, so child 0 of Recent is the Birch drawing placed just before.
    library.placeCentered(branch(SvgLibrary::RecentBranch)->child(0));
    ASSERT_TRUE(waitFor([&] { return host.paths.size() == 3 && idle(); }));
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].title, "SVG Import Error");
    // The text uses the id with its prefix and suffix, not the name shown in the tree.
    EXPECT_EQ(prompts.asked[1].text, "Could not place \"my:Birch.svg\".");

    // The button without an SVG item selected.
    library.tree()->setCurrentItem(branch(SvgLibrary::MineBranch));
    library.onPlaceClicked();
    ASSERT_EQ(prompts.asked.size(), 3);
    EXPECT_EQ(prompts.asked[2].title, "Place on Board");
    EXPECT_EQ(prompts.asked[2].text, "Select an SVG first.");
}

// The drawing is recorded as recent even though the download gives nothing and the window is not
// called.
TEST_F(SvgLibraryTest, AFailedDownloadIsStillRecent)
{
    RecordingHost host;
    SvgLibrary& library = shown();
    QTreeWidget tree;
    // Created without a parent and then put into a tree of the test, which owns it from then on.
    // The panel does not list the drawing, since the service does not know it.
    auto* gone = SvgLibrary::addSvgItem(nullptr, {"gone-drawing", "Gone", QPixmap()});
    tree.addTopLevelItem(gone);
    library.placeCentered(gone);
    ASSERT_TRUE(waitFor([&] { return !prompts.asked.isEmpty() && idle(); }));
    // An empty download ends the placement with a message before the host is reached.
    EXPECT_TRUE(host.paths.isEmpty());
    EXPECT_EQ(prompts.asked[0].title, "SVG Library");
    EXPECT_EQ(prompts.asked[0].text, "Could not download \"gone-drawing\".");
    EXPECT_EQ(texts(branch(SvgLibrary::RecentBranch)), QStringList({"Gone"}));
}

// The data of a drag holds the id under one private format and nothing else, neither text nor a
// file address. Making this data is also what records the drawing as recent.
TEST_F(SvgLibraryTest, ADragCarriesOnlyTheIdAndRecordsIt)
{
    SvgLibrary& library = shown();
    QTreeWidget other;
    auto* branchItem = new QTreeWidgetItem(&other);
    // Marks the item as a branch by hand, so the tree can tell it from a drawing.
    branchItem->setData(0, SvgLibrary::KindRole, int(SvgLibrary::CollectionBranch));
    auto* item = SvgLibrary::addSvgItem(branchItem, {QString::fromUtf8("eichel-blatt-ü"), "Eichel", QPixmap()});

    // The caller owns the returned object. A selection made of a branch alone gives one without
    // any format.
    std::unique_ptr<QMimeData> none(library.tree()->mimeData({branchItem}));
    EXPECT_TRUE(none->formats().isEmpty());

    // The branch comes first in the list, so it has to be skipped and not taken for the dragged
    // item.
    std::unique_ptr<QMimeData> data(library.tree()->mimeData({branchItem, item}));
    EXPECT_EQ(data->formats(), QStringList({"application/vnd.tykworks.svgid"}));
    // The id travels as UTF-8: the letter ü becomes the two bytes C3 BC.
    EXPECT_EQ(data->data("application/vnd.tykworks.svgid"), QByteArray("eichel-blatt-\xc3\xbc"));
    EXPECT_EQ(library.tree()->mimeTypes(), QStringList({"application/vnd.tykworks.svgid"}));
    // Recorded at once, shown on the next turn.
    EXPECT_EQ(RecentItems::load("svg").size(), 1);
    // The tree does not change within the call. The branch appears when waitFor() lets the event
    // loop run.
    EXPECT_EQ(branch(SvgLibrary::RecentBranch), nullptr);
    ASSERT_TRUE(waitFor([&] { return branch(SvgLibrary::RecentBranch) != nullptr; }));
    EXPECT_EQ(texts(branch(SvgLibrary::RecentBranch)), QStringList({"Eichel"}));
}

// The menu depends on the item and on the file behind it at this moment: it takes a drawing of the
// user's own that is still a plain file in the folder.
TEST_F(SvgLibraryTest, MenuOnlyForUserFilesThatAreThere)
{
    const QString birch = addMine("Birch.svg");
    addMine("Ash.svg");
    SvgLibrary& library = shown();
    QTreeWidgetItem* mine = branch(SvgLibrary::MineBranch);
    mine->setExpanded(true);
    QTreeWidgetItem* leaves = branch(SvgLibrary::CollectionBranch, "Leaves");
    leaves->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return leaves->data(0, SvgLibrary::LoadedRole).toInt() == 1 && idle(); }));

    // No item, a branch and a drawing from the catalogue get no menu. Null is the answer, so the
    // caller has to check for it.
    EXPECT_EQ(library.contextMenuFor(nullptr), nullptr);
    EXPECT_EQ(library.contextMenuFor(mine), nullptr);
    EXPECT_EQ(library.contextMenuFor(leaves), nullptr);
    EXPECT_EQ(library.contextMenuFor(leaves->child(0)), nullptr);
    // The caller owns the menu and has to delete it.
    std::unique_ptr<QMenu> menu(library.contextMenuFor(childWithId(mine, "my:Birch.svg")));
    ASSERT_NE(menu, nullptr);
    QStringList actions;
    // Separators have no text, so they are written as a bar to make their position part of the
    // comparison.
    for (QAction* a : menu->actions())
        actions << (a->isSeparator() ? QString("|") : a->text());
    EXPECT_EQ(actions, QStringList({"Rename \"Birch\"...", "|", "Delete \"Birch\""}));

    // Gone from outside the program; a link planted in its place.
    QFile::remove(birch);
    // The tree still shows the item, as the panel has not been refreshed. The file itself is
    // checked when the menu is asked for.
    EXPECT_EQ(library.contextMenuFor(childWithId(mine, "my:Birch.svg")), nullptr);
    ASSERT_TRUE(QFile::link(SvgCatalog::userDir() + "/Ash.svg", birch));
    // The link leads to an existing drawing, so a mere test for existence would accept it.
    EXPECT_EQ(library.contextMenuFor(childWithId(mine, "my:Birch.svg")), nullptr);
    // Ids that would name the folder or what is above it.
    for (const char* id : {"my:..", "my:.", "my:", "my:../x.svg"}) {
        // Put into the branch by hand, where the other conditions for a menu hold, so the refusal
        // comes from the id.
        QTreeWidgetItem* item = SvgLibrary::addSvgItem(mine, {id, "x", QPixmap()});
        EXPECT_EQ(library.contextMenuFor(item), nullptr) << id;
    }
}

// The panel leaves the rules for names to the catalogue and shows its message. After a rename it
// updates the user's branch and the recent entry together.
TEST_F(SvgLibraryTest, RenameTakesTheCataloguesRulesAndFollowsInRecent)
{
    addMine("Birch.svg");
    addMine("Ash.svg");
    RecentItems::add("svg", "my:Birch.svg", "Birch", QPixmap());
    SvgLibrary& library = shown();
    QTreeWidgetItem* mine = branch(SvgLibrary::MineBranch);
    mine->setExpanded(true);

    // The same name and white space do nothing; the character rule warns.
    for (const char* typed : {"Birch", "   ", "a/b"})
        prompts.answer(QString::fromUtf8(typed));
    // Each round takes the next scripted answer. The item is looked up every time, because a
    // rename may rebuild the branch.
    for (int i = 0; i < 3; ++i)
        library.renameItem(childWithId(branch(SvgLibrary::MineBranch), "my:Birch.svg"));
    // Three questions and one box. The unchanged name and the blanks end without a message, and
    // the third answer is the one that is refused.
    ASSERT_EQ(prompts.asked.size(), 4);
    EXPECT_EQ(prompts.asked[0].title, "Rename SVG");
    EXPECT_EQ(prompts.asked[0].text, "New name for \"Birch\":");
    EXPECT_EQ(prompts.asked[3].what, "box");
    EXPECT_TRUE(prompts.asked[3].text.startsWith("A name cannot contain")) << qPrintable(prompts.asked[3].text);
    EXPECT_TRUE(QFileInfo::exists(SvgCatalog::userDir() + "/Birch.svg"));

    prompts.answer(QStringLiteral("Ash"));
    library.renameItem(childWithId(branch(SvgLibrary::MineBranch), "my:Birch.svg"));
    // The catalogue refuses the taken name, and its text reaches the user unchanged.
    EXPECT_EQ(prompts.asked.last().text, "\"Ash\" is already in the library.");

    prompts.answer(QStringLiteral("  ..Oak..  "));
    library.renameItem(childWithId(branch(SvgLibrary::MineBranch), "my:Birch.svg"));
    EXPECT_TRUE(QFileInfo::exists(SvgCatalog::userDir() + "/Oak.svg"));
    EXPECT_EQ(texts(branch(SvgLibrary::MineBranch)), QStringList({"Ash", "Oak"}));
    // The entry changes its id in place. Two entries would mean that the old id stayed behind,
    // pointing to a file that is gone.
    ASSERT_EQ(RecentItems::load("svg").size(), 1);
    EXPECT_EQ(RecentItems::load("svg")[0].id, "my:Oak.svg");
    EXPECT_EQ(texts(branch(SvgLibrary::RecentBranch)), QStringList({"Oak"}));
}

// The question comes before the file is touched. The item is taken from Recent, yet the file and
// the entries in both branches are removed.
TEST_F(SvgLibraryTest, DeleteAsksAndRemovesFromBothBranches)
{
    const QString birch = addMine("Birch.svg");
    addMine("Ash.svg");
    RecentItems::add("svg", "my:Birch.svg", "Birch", QPixmap());
    SvgLibrary& library = shown();
    branch(SvgLibrary::MineBranch)->setExpanded(true);

    // The scripted answer is the position of the button in the list "Yes", "No".
    prompts.answer(1); // No
    library.deleteItem(childWithId(branch(SvgLibrary::RecentBranch), "my:Birch.svg"));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, "Delete SVG");
    EXPECT_EQ(prompts.asked[0].text, QString("Delete \"Birch\" from My SVGs?\n\nThis removes the file from\n%1\n\n"
                                             "Anything already placed on a board is not affected.")
                                         .arg(QDir::toNativeSeparators(birch)));
    EXPECT_EQ(prompts.asked[0].buttons, QStringList({"Yes", "No"}));
    EXPECT_TRUE(QFileInfo::exists(birch));

    prompts.answer(0); // Yes
    // Looked up again, since the refused attempt gives no promise that the old item still exists.
    library.deleteItem(childWithId(branch(SvgLibrary::RecentBranch), "my:Birch.svg"));
    EXPECT_FALSE(QFileInfo::exists(birch));
    // Birch was the one recent entry, and an empty Recent branch is removed from the tree.
    EXPECT_EQ(branch(SvgLibrary::RecentBranch), nullptr);
    EXPECT_EQ(texts(branch(SvgLibrary::MineBranch)), QStringList({"Ash"}));
}

// Switches from dark to light and back. If a tint started from the picture tinted before, the
// result could depend on the themes passed through; starting from the stored picture gives the
// same colour again.
TEST_F(SvgLibraryTest, RetintStartsFromTheUntintedPicture)
{
    SvgLibrary& library = shown();
    // The black square covers 64 of 256 pixels, a quarter of the picture, and is drawn in a single
    // colour, so it qualifies for tinting.
    QPixmap black(16, 16);
    black.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the item.
        QPainter p(&black);
        p.fillRect(4, 4, 8, 8, Qt::black);
    }
    QTreeWidgetItem* item = SvgLibrary::addSvgItem(branch(SvgLibrary::CollectionBranch, "Stars"), {"x", "X", black});
    // Reads the icon as shown. Pixel (8, 8) lies inside the square that spans 4 to 11.
    const auto centre = [item] {
        return item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    HbTheme::apply(HbTheme::Dark);
    library.retintForTheme();
    const QColor dark = centre();
    HbTheme::apply(HbTheme::Light);
    library.retintForTheme();
    const QColor light = centre();
    HbTheme::apply(HbTheme::Dark);
    library.retintForTheme();
    // Back to the first tint: each one starts from the stored picture.
    EXPECT_EQ(centre(), dark);
    EXPECT_NE(dark, light);
    // The stored picture is still black after three tints, so the tints change the icon alone.
    EXPECT_EQ(item->data(0, SvgLibrary::ThumbRole).value<QPixmap>().toImage().pixelColor(8, 8), QColor(Qt::black));
    // The theme belongs to the whole program and not to the panel, so it is set back to light and
    // the stored mode is removed for the tests that follow.
    HbTheme::apply(HbTheme::Light);
    TykSettings().remove("ui/themeMode");
}

TEST_F(SvgLibraryTest, ASearchBeforeTheCollectionsArrivedStillLoadsThem)
{
    // The first show's collections wait; a search asked meanwhile runs and
    // the collections come afterwards.
    ASSERT_TRUE(service.script("/search.php", {QJsonObject{{"status", 200},
                                                           {"delay", 300},
                                                           {"body", QJsonObject{{"search", QJsonArray{}}}}}}));
    // Built by hand, because shown() would wait for the collections and the search could not come
    // before them.
    panel = std::make_unique<SvgLibrary>();
    panel->search("oak");
    panel->show();
    // Needs both the collections and an idle panel, since either request may finish last.
    ASSERT_TRUE(waitFor([&] { return branch(SvgLibrary::CollectionBranch) != nullptr && idle(); }));
    EXPECT_NE(branch(SvgLibrary::SearchBranch), nullptr);
}

} // namespace
} // namespace svglibrarytest
