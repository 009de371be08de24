// The SVG side as the program installs it: the "Libraries" tab over the
// pattern, project and SVG browsers, the "Mallowyard" tab, and Import SVG
// through the real readers onto a board and into "My SVGs".
#include "mainwindow/ScriptedPrompts.h"

#include "app/AppServices.h"
#include "board/Board.h"
#include "carving/CarvingGroup.h"
#include "core/MachineTargets.h"
#include "core/TykSettings.h"
#include "library/dialogs/LibraryPrompts.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "panels/LibrariesPanel.h"
#include "panels/MallowyardPanel.h"
#include "panels/SvgCatalog.h"
#include "panels/SvgLibrary.h"
#include "panels/SvgTree.h"
#include "views/BoardWin.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace svglibrarytabtest {
namespace {

// Answers no to each library question at once, so that no message box waits for a user during the
// tests.
class NoLibraryQuestions : public LibraryPrompts {
public:
    bool question(QWidget*, const QString&, const QString&) override { return false; }
};

class SvgLibraryTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        LibraryPrompts::setInstance(&questions);
        TykSettings().clear();
        // The library folder outlives a single test, so SVGs kept by an earlier one would change
        // the count shown beside "My SVGs".
        QDir(TykSettings::libraryDir() + "/My SVGs").removeRecursively();
        // The registry is emptied before the panels are installed, and both come before the form,
        // which finds its dock pages already registered when it is built.
        PanelRegistry::clear();
        AppServices::installPanels();
        form = std::make_unique<MainForm>(false);
    }
    void TearDown() override
    {
        // The form goes first, while the registry and the question handler it may still use are in
        // place; the handler is a member of this fixture and must not stay installed after it.
        form.reset();
        PanelRegistry::clear();
        LibraryPrompts::setInstance(nullptr);
        QDir(TykSettings::libraryDir() + "/My SVGs").removeRecursively();
    }
    // Finds a page by its tab's tool tip in whichever tab widget of the form holds it. Without a
    // match it gives null, which the callers' qobject_cast passes on to their null checks.
    QWidget* dockPage(const QString& toolTip) const
    {
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabToolTip(i) == toolTip)
                    return tabs->widget(i);
        return nullptr;
    }
    void openBoard()
    {
        form->documentTabs().createWin(form->imports().makeTracingBoard(12, 8, 0.75, QLatin1String(MachineTargets::_tarvishName)), nullptr,
                        true);
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is flushed and closed when f goes out of scope, so the caller can have the path
        // read at once.
        return f.fileName();
    }

    NoLibraryQuestions questions;
    ScriptedPrompts prompts;
    QTemporaryDir files;
    std::unique_ptr<MainForm> form;
};

TEST_F(SvgLibraryTab, LibrariesHoldsThreeBrowsersAndTheStoreHasItsTab)
{
    auto* libraries = qobject_cast<LibrariesPanel*>(dockPage("Libraries"));
    ASSERT_NE(libraries, nullptr);
    QStringList tabs;
    for (int i = 0; i < libraries->tabs()->count(); ++i)
        tabs << libraries->tabs()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Patterns", "Projects", "SVG"}));
    // The browser inside the tab, the dock's registered panel and the static pointer must be one
    // object, or an import would refresh a tree the user does not see.
    EXPECT_EQ(libraries->tabs()->widget(2), SvgLibrary::_self);
    EXPECT_EQ(form->sideDock().panel(QLatin1String(SideDockController::SvgLibraryKey)), SvgLibrary::_self);
    EXPECT_NE(qobject_cast<MallowyardPanel*>(dockPage("Mallowyard")), nullptr);
}

TEST_F(SvgLibraryTab, ImportSvgPlacesTheShapesAndKeepsTheFile)
{
    openBoard();
    Board* board = form->activeWin()->board();
    const QString path = write("Shapes.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80mm\" height=\"60mm\" "
                                             "viewBox=\"0 0 80 60\"><circle cx=\"20\" cy=\"20\" r=\"12\"/>"
                                             "<rect x=\"40\" y=\"10\" width=\"30\" height=\"20\" rx=\"4\"/>"
                                             "<path d=\"M10 50 C30 35 50 65 70 50 L70 58 L10 58 Z\"/></svg>");
    // The answer is queued before the import starts, because the file dialog opens and closes
    // inside importSvgFile. The cast relies on the next dialog shown being a QFileDialog.
    prompts.answer(QDialog::Accepted, [path](QDialog* d) { static_cast<QFileDialog*>(d)->selectFile(path); });
    form->imports().importSvgFile();
    const QList<CarvingNode*>& roots = board->rootList(0);
    ASSERT_EQ(roots.size(), 1);
    ASSERT_EQ(roots[0]->type, CarvingNode::GroupNodeType);
    EXPECT_EQ(roots[0]->name, "svg_group");
    // The circle, the rectangle and the path each become one child of a single group, so the board
    // gains one root and not three.
    EXPECT_EQ(static_cast<CarvingGroup*>(roots[0])->children.size(), 3);
    EXPECT_TRUE(QFileInfo::exists(SvgCatalog::userDir() + "/Shapes.svg"));
    SvgLibrary* library = SvgLibrary::_self;
    ASSERT_NE(library, nullptr);
    QStringList top;
    for (int i = 0; i < library->tree()->topLevelItemCount(); ++i)
        top << library->tree()->topLevelItem(i)->text(0);
    EXPECT_TRUE(top.contains("My SVGs (1)")) << top.join(", ").toStdString();

    // A file that is no SVG: the reader's message, the board as it was,
    // nothing more in "My SVGs".
    const QString bad = write("Bad.svg", "this is not a drawing");
    prompts.answer(QDialog::Accepted, [bad](QDialog* d) { static_cast<QFileDialog*>(d)->selectFile(bad); });
    form->imports().importSvgFile();
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().title, "Import Error");
    EXPECT_FALSE(prompts.asked.last().text.isEmpty());
    EXPECT_EQ(board->rootList(0).size(), 1);
    // Still 1, from Shapes.svg: the file that failed to read was not copied to the user's folder.
    EXPECT_EQ(SvgCatalog::userSvgCount(), 1);
}

} // namespace
} // namespace svglibrarytabtest
