// The side dock's "Libraries" tab as the program installs it: the pattern
// tool window with its library browser, which lists the basic library that
// ships in the data folder beside the program.
#include "app/AppServices.h"
#include "core/TykSettings.h"
#include "library/DataIndex.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/LibraryPrompts.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace librariestabtest {

namespace {

class NoLibraryQuestions : public LibraryPrompts {
public:
    bool question(QWidget*, const QString&, const QString&) override { return false; }
};

QStringList namesUnder(QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

} // namespace

TEST(LibrariesTab, ShowsTheShippedBasicLibrary)
{
    const QString saved = QDir::currentPath();
    // Start-up's working folder: the program's own, with the data beside it.
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(HB_PROGRAM).absolutePath()));
    ASSERT_TRUE(QFileInfo::exists("data/01_Basic/03_Stars/01_Five Point Star.ptn"));
    NoLibraryQuestions questions;
    LibraryPrompts::setInstance(&questions);
    TykSettings().clear();
    PanelRegistry::clear();
    AppServices::installPanels();
    {
        auto form = std::make_unique<MainForm>(false);
        QTabWidget* tabs = nullptr;
        int libraries = -1;
        for (QTabWidget* candidate : form->findChildren<QTabWidget*>())
            for (int i = 0; i < candidate->count(); ++i)
                if (candidate->tabToolTip(i) == "Libraries") {
                    tabs = candidate;
                    libraries = i;
                }
        ASSERT_NE(tabs, nullptr);
        PatternTools* tools = form->sideDock().patternTools();
        ASSERT_NE(tools, nullptr);
        EXPECT_TRUE(tabs->widget(libraries)->isAncestorOf(tools));

        // What showing the tab does (this process draws no GL window).
        ColWidget* browser = tools->colWidget();
        ASSERT_NE(browser, nullptr);
        browser->rescan();
        QTreeWidgetItem* basic = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QTreeWidgetItemIterator it(browser->itemList); *it; ++it)
                    if ((*it)->text(0) == "Basic")
                        basic = *it;
                return basic != nullptr;
            },
            20000));
        // The categories in the order the folder walk meets them, their
        // order prefixes hidden.
        QStringList categories = namesUnder(basic);
        categories.sort();
        EXPECT_EQ(categories, QStringList({"Borders", "Domes", "Ripples", "Stars", "Text"}));
        // A category lists its patterns from the built-in index.
        QTreeWidgetItem* stars = nullptr;
        for (int i = 0; i < basic->childCount(); ++i)
            if (basic->child(i)->text(0) == "Stars")
                stars = basic->child(i);
        ASSERT_NE(stars, nullptr);
        stars->setExpanded(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stars->childCount() > 0; }, 10000));
        EXPECT_EQ(namesUnder(stars),
                  QStringList({"Five Point Star", "Six Point Star", "Compass Rose", "Sunburst"}));
    }
    PanelRegistry::clear();
    LibraryPrompts::setInstance(nullptr);
    QDir::setCurrent(saved);
}

// The built-in index is the shipped basic library's: every pattern of it,
// under its path in the data folder, and nothing else.
TEST(LibrariesTab, TheBuiltInIndexCoversTheBasicLibrary)
{
    QFile resource(DataIndex::resourcePath);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QList<DataIndexEntry> entries = DataIndex::decode(resource.readAll());
    QStringList indexed;
    for (const DataIndexEntry& e : entries) {
        indexed << e.relPath;
        EXPECT_TRUE(e.category.startsWith("Basic/")) << e.category.toStdString();
        EXPECT_FALSE(QImage::fromData(e.png).isNull()) << e.relPath.toStdString();
    }
    const QDir data(QFileInfo(HB_PROGRAM).absolutePath() + "/data");
    QStringList shipped;
    for (QDirIterator it(data.filePath("01_Basic"), {"*.ptn"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        shipped << data.relativeFilePath(it.next());
    ASSERT_FALSE(shipped.isEmpty());
    indexed.sort();
    shipped.sort();
    EXPECT_EQ(indexed, shipped);
}

} // namespace librariestabtest
