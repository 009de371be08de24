/*
 * Fills a temporary folder with files and checks which of them SamplesDialog turns into
 * DialogButton rows. The rows' name and preview labels are compared with the files on disk, then
 * one row is opened through FakeOpener. That fake records the path and reports failure, so the
 * dialog's handling of a refused open is exercised without loading a project.
 */
#include "widgets/SamplesDialog.h"
#include "widgets/DialogButton.h"
#include "widgets/ProjectOpener.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FakeOpener : public ProjectOpener {
public:
    bool fileOpen(const QString& path, bool remember, bool asTemplate, double, double) override
    {
        opened << path;
        EXPECT_TRUE(remember);
        EXPECT_FALSE(asTemplate);
        return false;
    }
    QStringList opened;
};

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(SamplesDialog, RowsForSampleProjectsOnly)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    // Big.MPJ has no row in the expected list, so the suffix match is case-sensitive. Box.bmp
    // starts out empty and is overwritten by the real image below.
    for (const char* name : {"Sign.mpj", "Box.lid.mpc", "Set.mpw", "Big.MPJ", "notes.txt", "Box.bmp"})
        touch(dir.filePath(name));
    QImage preview(40, 20, QImage::Format_RGB32);
    preview.fill(Qt::red);
    ASSERT_TRUE(preview.save(dir.filePath("Box.bmp"), "BMP"));

    FakeOpener opener;
    auto* chooser = new SamplesDialog(nullptr, &dir, &opener);
    QStringList names;
    for (DialogButton* b : chooser->buttons())
        names << b->nameLabel()->text();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Box.lid.mpc", "Set.mpw", "Sign.mpj"}));

    for (DialogButton* b : chooser->buttons()) {
        // Box.lid.mpc pairs with Box.bmp, so the preview's name is cut at the first dot, not the
        // last.
        const bool hasPreview = b->nameLabel()->text() == "Box.lid.mpc";
        EXPECT_EQ(!b->previewLabel()->pixmap().isNull(), hasPreview) << b->nameLabel()->text().toStdString();
        if (hasPreview) {
            // The 40x20 image is enlarged 3.5 times to 140x70, keeping its proportions.
            EXPECT_EQ(b->previewLabel()->pixmap().size(), QSize(140, 70));
        }
    }

    chooser->show();
    chooser->buttons().first()->openButton()->click();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().startsWith(dir.absolutePath() + "/"));
    EXPECT_FALSE(chooser->isVisible()); // a failed open still closes it
    delete chooser;

    QTemporaryDir empty;
    QDir emptyDir(empty.path());
    SamplesDialog none(nullptr, &emptyDir, &opener);
    EXPECT_TRUE(none.buttons().isEmpty());
    DialogButton row(nullptr, "x.mpj", &opener, &emptyDir);
    QString nothing;
    EXPECT_FALSE(row.getFileName(nothing));
}
