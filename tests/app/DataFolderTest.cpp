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
    touch(folder + "/hbbits.xml");
    touch(folder + "/data/surfaces.mpn");
    touch(folder + "/woods1/Pine_Natural.jpg");
}

// Answers the next message boxes from a timer, keeping what they said.
struct BoxAnswerer {
    QString title, text, informative;
    int boxes = 0;
    QTimer timer;
    BoxAnswerer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    ++boxes;
                    title = box->windowTitle();
                    text = box->text();
                    informative = box->informativeText();
                    box->accept();
                }
            }
        });
        timer.start(20);
    }
};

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

    BoxAnswerer answer;
    EXPECT_EQ(Startup::reportMissingDataFiles(), -1);
    EXPECT_EQ(answer.boxes, 1);
    EXPECT_EQ(answer.title, "Install Error");
    EXPECT_EQ(
        answer.text,
        "Files required for the Hobbelstane Plankwise have been moved or are missing.  Please re-install.");
    EXPECT_EQ(logStream(), nullptr);
}

// Each required file missing on its own: the folder is refused, and the
// user's message names the file and where it was looked for.
TEST_F(DataFolderTest, EachMissingRequiredFileIsNamedInTheMessage)
{
    ASSERT_EQ(DataFolder::requiredFiles(),
              QStringList({"hbbits.xml", "data/surfaces.mpn", "woods1/Pine_Natural.jpg"}));
    for (const QString& file : DataFolder::requiredFiles()) {
        SCOPED_TRACE(file.toStdString());
        QTemporaryDir folder;
        const QString program = folder.path() + "/lib/hobbelstane";
        giveDataFiles(program);
        ASSERT_TRUE(DataFolder::hasDataFiles(program));
        ASSERT_TRUE(QFile::remove(program + "/" + file));
        // A directory of the file's name is not the file.
        ASSERT_TRUE(QDir().mkpath(program + "/" + file));
        EXPECT_EQ(DataFolder::missingFiles(program), QStringList{file});
        EXPECT_FALSE(DataFolder::enterDataFolder(program));

        BoxAnswerer answer;
        EXPECT_EQ(Startup::reportMissingDataFiles(), -1);
        EXPECT_EQ(answer.boxes, 1);
        EXPECT_EQ(answer.title, "Install Error");
        EXPECT_TRUE(answer.informative.contains(QDir::toNativeSeparators(program)))
            << answer.informative.toStdString();
        EXPECT_TRUE(answer.informative.endsWith("\n" + file)) << answer.informative.toStdString();
        QDir::setCurrent(saved);
    }
}

} // namespace datafoldertest
