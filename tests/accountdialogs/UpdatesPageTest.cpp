// The updates page over the stand-in's update checks, and the downloads
// tree with its menu.
#include "account/dialogs/ManageDialog.h"

#include "WebServiceProcess.h"
#include "core/TykSettings.h"
#include "link/Packager.h"
#include "webdialogs/FirmwareImages.h"
#include "web/dialogs/DownloadManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using D = DownloadManager;

QJsonObject listed(const QJsonArray& versions)
{
    return {{"status", 200}, {"body", QJsonObject{{"status", "OK"}, {"version", versions}}}};
}

class UpdatesPageTest : public ::testing::Test {
protected:
    UpdatesPageTest()
        : service({QStringLiteral("--test-control"), QStringLiteral("--downloads-folder"), files.path()})
    {}
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        settings.clear();
        settings.setValue(QLatin1String(D::UpdateUrlKey), service.base().toString());
        settings.sync();
        QDir(TykSettings::downloadDir()).removeRecursively();
        D::getInstance()->setUpdateType(QString());
        // The warnings of failed checks are modal boxes: answer each.
        boxes.setInterval(20);
        QObject::connect(&boxes, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    warnings << box->text();
                    box->done(0);
                }
        });
        boxes.start();
        dialog = std::make_unique<ManageDialog>();
    }
    void TearDown() override
    {
        dialog.reset();
        TykSettings().clear();
        QDir(TykSettings::downloadDir()).removeRecursively();
    }
    void downloaded(D::DLTypeEnum kind, const QString& name)
    {
        const QString path = D::getInstance()->path(kind, name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // A firmware package of one newer-line image, as the service lists it.
    void serveFirmware(const QString& fileName, const QByteArray& tvf)
    {
        QTemporaryDir source;
        QFile image(source.filePath("main.tvf"));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(tvf);
        image.close();
        const QString archive = files.filePath("updates/Firmware/" + fileName);
        QDir().mkpath(QFileInfo(archive).path());
        ASSERT_FALSE(Packager(archive).package(source.path()));
    }
    void storeImage(D::FWTypeEnum kind, const QString& name, const QByteArray& bytes)
    {
        QDir(D::getInstance()->path(kind)).removeRecursively();
        QDir().mkpath(D::getInstance()->path(kind));
        QFile file(D::getInstance()->path(kind, name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The firmware files of the downloads tree that carry the current mark.
    QStringList markedFirmware() const
    {
        QStringList out;
        QTreeWidgetItem* firmware = dialog->downloadsTree->topLevelItem(D::Firmware);
        for (int i = 0; firmware && i < firmware->childCount(); ++i)
            if (!firmware->child(i)->icon(0).isNull())
                out << firmware->child(i)->text(0);
        return out;
    }
    QStringList rows() const
    {
        QStringList out;
        QTableWidget* t = dialog->updatesTable;
        for (int r = 0; r < t->rowCount(); ++r) {
            auto* label = t->cellWidget(r, 0) ? t->cellWidget(r, 0)->findChild<QLabel*>() : nullptr;
            out << t->item(r, 1)->text() + "|" + t->item(r, 2)->text() + "|" + (label ? label->text() : "?");
        }
        return out;
    }

    QTemporaryDir files;
    WebServiceProcess service;
    QTimer boxes;
    QStringList warnings;
    std::unique_ptr<ManageDialog> dialog;
};

TEST_F(UpdatesPageTest, NewestTwoOfEachKindAndBothMachineLines)
{
    ASSERT_TRUE(
        service.script("/check.php", {listed({"6.000.00050", "6.001", "6.000.00055,beta"}),
                                      listed({"3.105", "3.104", "3.103"}),
                                      listed({"6.002.00001", "6.001.00001"}), listed({"6.001.00010"})}));
    downloaded(D::Plankwise, "Plankwise_6_000_00055.dmg");
    downloaded(D::Plankwise, "plankwise_6_001_00010.dmg");
    downloaded(D::Readme, "Readme_6_001_00010.txt");
    dialog->updatePushButton->click();
    EXPECT_EQ(dialog->stackedWidget->currentIndex(), ManageDialog::UpdatesIndex);
    EXPECT_EQ(rows(), (QStringList{"Plankwise 6.001||Install", "Plankwise 6.000.00055|beta|Installed",
                                   "Firmware 6.002.00001||Download", "Firmware 6.001.00001||Download",
                                   "Firmware 3.105||Download", "Firmware 3.104||Download",
                                   "Readme 6.001.00010||Open"}));
    EXPECT_TRUE(warnings.isEmpty());

    // A read-me row opens its text and keeps "Open".
    emit dialog->updatesTable->cellClicked(6, 0);
    EXPECT_EQ(rows().value(6), "Readme 6.001.00010||Open");
    // "Download" queues the row under its version and channel.
    emit dialog->updatesTable->cellClicked(2, 0);
    ASSERT_EQ(dialog->queue().size(), 1);
    EXPECT_EQ(dialog->runningDownload(), "6.002.00001,");
}

TEST_F(UpdatesPageTest, UnreachableServiceWarnsForEachCheckAndListsNothing)
{
    service.stop();
    dialog->updatePushButton->click();
    EXPECT_EQ(warnings.size(), 4);
    EXPECT_EQ(dialog->updatesTable->rowCount(), 0);
}

TEST_F(UpdatesPageTest, DownloadsTreeAndItsMenu)
{
    for (const char* name : {"Firmware_5_012_00100.tvf", "Firmware_5_012_00099.tvf", "Firmware_3_105.mwm"})
        downloaded(D::Firmware, name);
    for (const char* name : {"Readme_6_000_00001.txt", "Readme_6_000_00002.txt", "Readme_6_000_00003.txt"})
        downloaded(D::Readme, name);
    dialog->defaultFirmwareNewer = {"5", "012", "00100"};
    dialog->updateDownloadView(dialog->downloadsTree);
    QTreeWidget* tree = dialog->downloadsTree;
    ASSERT_EQ(tree->topLevelItemCount(), 6);
    QTreeWidgetItem* firmware = tree->topLevelItem(D::Firmware);
    QTreeWidgetItem* readme = tree->topLevelItem(D::Readme);
    EXPECT_EQ(firmware->childCount(), 3);
    EXPECT_EQ(readme->childCount(), 2);
    int marked = 0;
    for (int i = 0; i < firmware->childCount(); ++i)
        marked += firmware->child(i)->icon(0).isNull() ? 0 : 1;
    EXPECT_EQ(marked, 1);

    EXPECT_EQ(dialog->_fillDownloadMenu(readme), nullptr);
    QMenu* menu = dialog->_fillDownloadMenu(readme->child(0));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Read", "Explore...", "Delete"}));

    // Delete takes the file and its item; the kind stays.
    const QString name = readme->child(0)->text(0);
    tree->setCurrentItem(readme->child(0));
    dialog->deleteMenuClicked();
    EXPECT_FALSE(QFile::exists(D::getInstance()->path(D::Readme, name)));
    EXPECT_EQ(readme->childCount(), 1);
    EXPECT_EQ(tree->topLevelItemCount(), 6);
}

TEST_F(UpdatesPageTest, SetAsDefaultInstallsTheFileAndRereadsBothLines)
{
    storeImage(D::TVF, "main.tvf", newerFirmware(6, 11, 5));
    storeImage(D::MWM, "firmware.mwm", mwmFile(3, 105));
    serveFirmware("Firmware_6_012_00100.pkg", newerFirmware(6, 12, 100));
    QList<QString> newest;
    ASSERT_TRUE(D::getInstance()->checkForUpdate(D::Firmware, 6, newest, false));
    ASSERT_EQ(D::getInstance()->downloadFile(D::Firmware, "6.012.00100", nullptr), "Firmware_6_012_00100.pkg");
    downloaded(D::Firmware, "Firmware_6_011_00005.pkg");
    downloaded(D::Firmware, "Firmware_3_105.mwm");

    // The dialog reads what is stored when it opens.
    dialog = std::make_unique<ManageDialog>();
    EXPECT_EQ(dialog->defaultFirmwareNewer, (QStringList{"6", "011", "00005"}));
    EXPECT_EQ(dialog->defaultFirmwareOlder, (QStringList{"3", "105"}));
    dialog->updateDownloadView(dialog->downloadsTree);
    EXPECT_EQ(markedFirmware(), (QStringList{"Firmware_6_011_00005.pkg", "Firmware_3_105.mwm"}));

    // "Set as Default" on the newer package installs it and marks it.
    QTreeWidgetItem* firmware = dialog->downloadsTree->topLevelItem(D::Firmware);
    QTreeWidgetItem* package = nullptr;
    for (int i = 0; i < firmware->childCount(); ++i)
        if (firmware->child(i)->text(0) == "Firmware_6_012_00100.pkg")
            package = firmware->child(i);
    ASSERT_NE(package, nullptr);
    QMenu* menu = dialog->_fillDownloadMenu(package);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().value(0)->text(), "Set as Default");
    dialog->downloadsTree->setCurrentItem(package);
    dialog->defaultMenuClicked();
    EXPECT_EQ(D::getInstance()->getDefault(D::TVF), (QList<QString>{"6", "012", "00100"}));
    EXPECT_EQ(dialog->defaultFirmwareNewer, (QStringList{"6", "012", "00100"}));
    EXPECT_EQ(markedFirmware(), (QStringList{"Firmware_6_012_00100.pkg", "Firmware_3_105.mwm"}));

    // Firmware stored another way changes nothing until the action reads
    // again, which it does also without a file item.
    storeImage(D::MWM, "firmware.mwm", mwmFile(3, 106));
    EXPECT_TRUE(dialog->_isDefault("Firmware_3_105.mwm"));
    dialog->downloadsTree->setCurrentItem(nullptr);
    dialog->defaultMenuClicked();
    EXPECT_EQ(dialog->defaultFirmwareOlder, (QStringList{"3", "106"}));
    EXPECT_FALSE(dialog->_isDefault("Firmware_3_105.mwm"));
    EXPECT_EQ(markedFirmware(), QStringList{"Firmware_6_012_00100.pkg"});
}

} // namespace
