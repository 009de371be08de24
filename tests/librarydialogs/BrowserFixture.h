// A browser over folders and collection files made for the test, with the
// shipped "data" folder in a working folder of its own.
#pragma once

#include "core/TykSettings.h"
#include "library/LibraryCollection.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/ColWidgetItem.h"
#include "library/dialogs/DragList.h"
#include "patterns/Pattern.h"
#include "widgets/RecentItems.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Heights repeat every 7 samples while a row has 16, so each row starts 2 steps further on (16 %
// 7) and the relief varies in both directions. For base 1 they run from 1 to 7.
inline Pattern makeTestPattern(const QString& name, float base = 1.0f)
{
    std::vector<float> v(16 * 16);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = base + float(i % 7);
    Pattern p(name, 16, 16, v.data(), 0, 0, 0, 0, 0);
    p.setItemName(name, false);
    return p;
}

// Tests lay out files below work, load them into the browser with walk or a scan, and then look
// entries up by their label.
class BrowserFixture : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the browser that shows its files.
    QTemporaryDir work;
    QString oldCurrent;
    std::unique_ptr<ColWidget> browser;
    bool noStop = false;

    void SetUp() override
    {
        oldCurrent = QDir::currentPath();
        // Changes the working folder before the browser is built, so relative paths resolve inside
        // work from the start.
        QDir::setCurrent(work.path());
        QDir().mkpath(work.filePath("data"));
        RecentItems::save("patterns", {});
        // The one-time library questions belong to the tests that ask them.
        {
            TykSettings settings;
            for (const char* key : {"patterns/myPatternsFolderMigrated", "patterns/migrationFlagRevalidated",
                                    "patterns/orderPrefixesRemoved"})
                settings.setValue(key, true);
            // "Scale to fit board" starts from its default.
            settings.remove(QStringLiteral("/state/library/scaleToFit"));
        }
        // These flags belong to the class and not to one browser, so they are set before the
        // constructor runs and are not reset in TearDown.
        ColWidget::migrationOffered = true;
        ColWidget::tidyOffered = true;
        browser = std::make_unique<ColWidget>();
    }

    void TearDown() override
    {
        // The order matters: the browser goes first, then the collection it may have used, and the
        // old working folder is restored before work is deleted.
        browser.reset();
        LibraryCollection::closeCurrent();
        QDir::setCurrent(oldCurrent);
    }

    QString path(const QString& relative) const { return work.filePath(relative); }

    void writePattern(const QString& relative, const QString& name, float base = 1.0f)
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(makeTestPattern(name, base).save(file)) << qPrintable(file);
    }

    // Folder entries made by a walk: their display names by folder path.
    QStringList folderNames() const
    {
        QStringList names;
        for (QTreeWidgetItemIterator it(browser->itemList); *it; ++it)
            if (auto* e = dynamic_cast<ColWidgetItem*>(*it); e && e->id.group >= 0)
                names << e->text(0);
        names.sort();
        return names;
    }

    // Returns the first entry in tree order with this label, or null if there is none or it is not
    // a ColWidgetItem. Labels should therefore be unique within a test.
    ColWidgetItem* entryNamed(const QString& text) const
    {
        for (QTreeWidgetItemIterator it(browser->itemList); *it; ++it)
            if ((*it)->text(0) == text)
                return dynamic_cast<ColWidgetItem*>(*it);
        return nullptr;
    }

    // Scans a folder into the tree and then calls reparent, so tests look at the tree after both
    // steps.
    void walk(const QString& relative, bool readOnly = false)
    {
        browser->scanDirectory(path(relative), noStop, browser->itemList, readOnly);
        browser->itemList->reparent();
    }
};
