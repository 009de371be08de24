#include "app/BasicLibrary.h"
#include "app/DataFolder.h"
#include "app/Startup.h"
#include "core/LogStream.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace datafoldertest {

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

void giveDataFiles(const QString& folder)
{
    touch(folder + "/data/surfaces.mpn");
    touch(folder + "/woods1/Pine_Natural.jpg");
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        exe = root.path() + "/bin";
        QDir().mkpath(exe);
    }
    void TearDown() override { QDir::setCurrent(saved); }

    QString saved = QDir::currentPath();
    QTemporaryDir root;
    QString exe;
};

} // namespace

TEST_F(DataFolderTest, BesideTheExecutable)
{
    giveDataFiles(exe);
    giveDataFiles(root.path()); // the nearer one wins
    ASSERT_TRUE(DataFolder::enterDataFolder(exe));
    EXPECT_EQ(QDir::currentPath(), QDir(exe).canonicalPath());
}

TEST_F(DataFolderTest, OneFolderUp)
{
    touch(exe + "/data/surfaces.mpn"); // half of them beside it is not enough
    giveDataFiles(root.path());
    ASSERT_TRUE(DataFolder::enterDataFolder(exe));
    EXPECT_EQ(QDir::currentPath(), QDir(root.path()).canonicalPath());
    // The basic library goes where the data files are, not beside the executable.
    EXPECT_EQ(DataFolder::foundFolder(), QDir(root.path()).canonicalPath());
    EXPECT_EQ(BasicLibrary::dataFolder(), QDir(root.path()).canonicalPath() + "/data");
}

TEST_F(DataFolderTest, NeitherShowsTheInstallErrorAndLogsNothing)
{
    touch(root.path() + "/woods1/Pine_Natural.jpg");
    EXPECT_FALSE(DataFolder::enterDataFolder(exe));
    EXPECT_FALSE(DataFolder::enterDataFolder(root.path() + "/missing"));

    QString title, text;
    int boxes = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                ++boxes;
                title = box->windowTitle();
                text = box->text();
                box->accept();
            }
        }
    });
    answer.start(20);
    EXPECT_EQ(Startup::reportMissingDataFiles(), -1);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title, "Install Error");
    EXPECT_EQ(text, "Files required for the Hobbelstane Plankwise have been moved or are missing.  Please re-install.");
    EXPECT_EQ(logStream(), nullptr);
}

} // namespace datafoldertest
