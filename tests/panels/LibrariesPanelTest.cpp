// The Libraries tab's one search box: which browsers get tabs, where typing
// and Return go, clearing, and a tab switch running the text.
#include "PanelWait.h"
#include "WebServiceProcess.h"
#include "mainwindow/ScriptedPrompts.h"

#include "core/TykSettings.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/PatternTools.h"
#include "panels/LibrariesPanel.h"
#include "panels/ProjectToolsUI.h"
#include "panels/SvgLibrary.h"
#include "panels/SvgTree.h"
#include "web/dialogs/DownloadManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace librariespaneltest {
namespace {

QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

class LibrariesPanelTest : public ::testing::Test {
protected:
    ScriptedPrompts prompts;
};

TEST_F(LibrariesPanelTest, WithoutSvgOnlyPatternsAndProjectsAndBothSearch)
{
    auto* tools = new PatternTools;
    auto* projects = new ProjectToolsUI;
    LibrariesPanel panel(tools, projects, nullptr);
    EXPECT_EQ(tabTexts(panel.tabs()), QStringList({"Patterns", "Projects"}));
    EXPECT_EQ(tools->parentWidget()->parentWidget(), panel.tabs());
    EXPECT_EQ(panel.searchBox()->placeholderText(), "Search…");
    EXPECT_TRUE(panel.searchBox()->isClearButtonEnabled());
    ColWidget* browser = tools->colWidget();
    ASSERT_NE(browser, nullptr);

    // Patterns: typing waits for Return.
    panel.showPatternsTab();
    QTest::keyClicks(panel.searchBox(), "oak");
    EXPECT_TRUE(browser->termsEdit->text().isEmpty());
    EXPECT_EQ(browser->tabWidget->currentWidget(), browser->browseTab);
    QTest::keyClick(panel.searchBox(), Qt::Key_Return);
    EXPECT_EQ(browser->termsEdit->text(), "oak");
    EXPECT_EQ(browser->tabWidget->currentWidget(), browser->searchTab);

    // Clearing ends the search at once and shows the browse page.
    panel.searchBox()->clear();
    EXPECT_TRUE(browser->termsEdit->text().isEmpty());
    EXPECT_EQ(browser->tabWidget->currentWidget(), browser->browseTab);

    // Projects: every keystroke, and the switch itself carries the text.
    QTest::keyClicks(panel.searchBox(), "sh");
    panel.tabs()->setCurrentWidget(projects);
    EXPECT_EQ(projects->browseLineEdit->text(), "sh");
    QTest::keyClicks(panel.searchBox(), "e");
    EXPECT_EQ(projects->browseLineEdit->text(), "she");
    QTest::keyClick(panel.searchBox(), Qt::Key_Backspace);
    EXPECT_EQ(projects->browseLineEdit->text(), "sh");
    // The pattern browser heard none of it.
    EXPECT_TRUE(browser->termsEdit->text().isEmpty());
}

TEST_F(LibrariesPanelTest, SwitchingToSvgRunsTheTextThere)
{
    WebServiceProcess service;
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    TykSettings().setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
    auto* projects = new ProjectToolsUI;
    // Made hidden, as the window makes its panels.
    auto* svg = new SvgLibrary;
    svg->hide();
    projects->hide();
    LibrariesPanel panel(nullptr, projects, svg);
    panel.resize(300, 500);
    panel.show();
    EXPECT_EQ(tabTexts(panel.tabs()), QStringList({"Projects", "SVG"}));
    // Only the page in front shows; the SVG page asks the service nothing yet.
    EXPECT_TRUE(projects->isVisible());
    EXPECT_FALSE(svg->isVisible());
    QTest::qWait(100);
    EXPECT_EQ(service.count("/search.php"), 0);

    QTest::keyClicks(panel.searchBox(), "oak");
    panel.tabs()->setCurrentWidget(svg);
    const auto searchBranch = [svg]() -> QTreeWidgetItem* {
        for (int i = 0; i < svg->tree()->topLevelItemCount(); ++i)
            if (svg->tree()->topLevelItem(i)->data(0, SvgLibrary::KindRole).toInt() == SvgLibrary::SearchBranch)
                return svg->tree()->topLevelItem(i);
        return nullptr;
    };
    ASSERT_TRUE(panelwait::waitFor(
        [&] { return searchBranch() && svg->tree()->topLevelItemCount() > 1 && !svg->isBusy(); }));
    EXPECT_EQ(searchBranch()->text(0), "Search: \"oak\" (1)");
    // The collections of the first showing came too.
    EXPECT_GT(svg->tree()->topLevelItemCount(), 1);
    TykSettings().remove(QLatin1String(DownloadManager::PatternUrlKey));
}

} // namespace
} // namespace librariespaneltest
