// Qt's file dialog, shown with the fit installed, opens large enough for its
// columns, each as wide as its contents.
#include "widgets/FileDialogFit.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

TEST(FileDialogFit, AShownFileDialogFitsItsColumns)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("a board with a rather long name.tvn"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(123456, 'x'));
    file.close();

    FileDialogFit::install();
    FileDialogFit::install(); // a second call adds nothing
    QFileDialog dialog(nullptr, "Open Board", dir.path(), "Boards (*.tvn)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(400, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_GE(dialog.width(), FileDialogFit::MinimumWidth);
    EXPECT_GE(dialog.height(), FileDialogFit::MinimumHeight);

    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QTest::qWait(200); // the folder is read on a thread of its own
    QHeaderView* header = view->header();
    ASSERT_GE(header->count(), 4);
    for (int section = 1; section < header->count(); ++section) {
        EXPECT_EQ(header->sectionResizeMode(section), QHeaderView::ResizeToContents) << section;
        // Every column inside the view: nothing cut off at the right.
        EXPECT_LE(header->sectionViewportPosition(section) + header->sectionSize(section), view->viewport()->width())
            << section;
    }
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
}
