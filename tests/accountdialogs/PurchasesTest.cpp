// The purchase tables: the stand-in's purchase lists for the signed-in demo
// account, the rows and their states over a catalogue the test fills, and the
// check of a purchased project's archive before it is unpacked.
#include "account/dialogs/ManageDialog.h"

#include "AccountStandIn.h"
#include "RowState.h"
#include "WebServiceProcess.h"
#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "core/TykSettings.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/MediaManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString state(QTableWidget* table, int row)
{
    return rowState(table, row);
}

QString text(QTableWidget* table, int row, int column)
{
    return table->item(row, column) ? table->item(row, column)->text() : QString("-");
}

class PurchasesTest : public AccountStandInTest {
protected:
    void SetUp() override
    {
        AccountStandInTest::SetUp();
        TykSettings settings;
        // Downloads wait on an address nobody answers; completions come by hand.
        settings.setValue(QLatin1String(DownloadManager::PatternUrlKey),
                          QStringLiteral("http://127.0.0.1:9"));
        settings.sync();
        ManageDialog::setCatalogueLookup([this](const QString& checksum, QString* kind, QString* name) {
            if (!catalogue.contains(checksum))
                return false;
            *kind = catalogue.value(checksum);
            *name = names.value(checksum);
            return true;
        });
    }
    void TearDown() override
    {
        dialog.reset();
        ManageDialog::setCatalogueLookup({});
        AccountStandInTest::TearDown();
    }
    ManageDialog& make()
    {
        dialog = std::make_unique<ManageDialog>();
        return *dialog;
    }

    QMap<QString, QString> catalogue; // checksum -> kind
    QMap<QString, QString> names;     // checksum -> local file name
    std::unique_ptr<ManageDialog> dialog;
};

TEST_F(PurchasesTest, DemoAccountListsWhatTheStoreServes)
{
    signIn();
    const AccountManager::Purchases bought = AccountManager::getInstance()->fetchPurchases();
    EXPECT_EQ(bought.status, 200);
    // A project the store serves is listed by the digest of its archive.
    static const QRegularExpression birdhouse(QStringLiteral("^Birdhouse \\(2001:[0-9a-f]{32}\\)$"));
    EXPECT_EQ(bought.projects.filter(birdhouse).size(), 1) << qPrintable(bought.projects.join('|'));
    EXPECT_EQ(bought.patterns.size(), 3);
    EXPECT_EQ(bought.collections.size(), 1);

    // The token goes in the body; a wrong computer id is refused.
    const QJsonObject wrong{{"token", "not-a-token"}, {"cid", AccountManager::getInstance()->computerId()}};
    const auto refused = WebServiceProcess::send("POST", service.url(AccountRoutes::PurchasesPath),
                                                 QJsonDocument(wrong).toJson());
    EXPECT_EQ(refused.json().value("status").toObject().value("id").toInt(), 401);
    EXPECT_FALSE(refused.json().contains("patterns"));
}

TEST_F(PurchasesTest, SignedOutOrRefusedListsGiveNoRows)
{
    ManageDialog& d = make();
    d.refresh();
    EXPECT_EQ(d.patternsList->rowCount(), 0);
    EXPECT_EQ(service.count(AccountRoutes::PurchasesPath), 0); // nothing asked without a sign-in
    const AccountManager::Purchases refused = AccountManager::parsePurchases(
        {{"status", QVariantMap{{"id", 401}}}, {"patterns", QVariantList{"A (1:a)"}}});
    EXPECT_EQ(refused.status, 401);
    EXPECT_TRUE(refused.patterns.isEmpty());
}

TEST_F(PurchasesTest, RowsShowTheirStateFromTheCatalogue)
{
    catalogue.insert("ab34", "Pattern");
    ManageDialog& d = make();
    d.fillContentTable(d.patternsList,
                       {"Rose (12:AB34)", "Old Mill (Oak) (40:ab12)", "no identifier", "Tulip (13:cd)"});
    ASSERT_EQ(d.patternsList->rowCount(), 4);
    EXPECT_EQ(state(d.patternsList, 0), "Installed");
    EXPECT_EQ(text(d.patternsList, 0, 1), "Rose");
    EXPECT_EQ(text(d.patternsList, 1, 1), "Old Mill (Oak)");
    EXPECT_EQ(text(d.patternsList, 1, 2), "40:ab12");
    EXPECT_EQ(state(d.patternsList, 1), "Install");
    EXPECT_EQ(text(d.patternsList, 2, 1), "Tulip");
    EXPECT_EQ(state(d.patternsList, 3), "none"); // the skipped entry's row stays empty, last
    EXPECT_TRUE(d.patternsList->isColumnHidden(2));

    catalogue.insert("ab34", "Project");
    d.fillContentTable(d.projectsList, {"Rose (12:AB34)"});
    EXPECT_EQ(state(d.projectsList, 0), "Open");

    // A collection installed in a folder needs no catalogue entry.
    const QString folder = TykSettings::libraryDir() + "/Birds";
    QDir().mkpath(folder);
    TykSettings().setValue(DownloadManager::installedCollectionKey(3001), folder);
    d.fillContentTable(d.collectionsList, {"Birds (3001:ff00)", "Fish (3002:ee00)"});
    EXPECT_EQ(state(d.collectionsList, 0), "Installed");
    EXPECT_EQ(state(d.collectionsList, 1), "Install");

    d.fillContentTable(d.patternsList, {});
    EXPECT_EQ(d.patternsList->rowCount(), 0);

    // Without a catalogue the rows stay empty.
    ManageDialog::setCatalogueLookup({});
    d.fillContentTable(d.patternsList, {"Rose (12:AB34)"});
    EXPECT_EQ(d.patternsList->rowCount(), 1);
    EXPECT_EQ(state(d.patternsList, 0), "none");
}

TEST_F(PurchasesTest, RebuildDropsOnlyThatTablesQueuedRows)
{
    ManageDialog& d = make();
    d.fillContentTable(d.patternsList, {"Rose (12:a)", "Oak (14:b)"});
    d.fillContentTable(d.projectsList, {"Shelf (40:c)", "Bench (41:d)"});
    emit d.projectsList->cellClicked(0, 0);
    emit d.patternsList->cellClicked(0, 0);
    emit d.projectsList->cellClicked(1, 0);
    d.fillContentTable(d.patternsList, {"Rose (12:a)"});
    ASSERT_EQ(d.queue().size(), 2);
    EXPECT_EQ(d.queue()[0]->text(), "40:c");
    EXPECT_EQ(d.queue()[1]->text(), "41:d");
}

TEST_F(PurchasesTest, ProjectArchiveWithAnotherDigestIsNotUnpacked)
{
    ManageDialog& d = make();
    const QByteArray archive = "PK\x05\x06" + QByteArray(18, '\0'); // an empty zip
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex());
    d.fillContentTable(d.projectsList,
                       {"Shelf (40:0123456789abcdef0123456789abcdef)", "Bench (41:" + digest + ")"});
    DownloadManager* manager = DownloadManager::getInstance();
    QDir().mkpath(manager->path(DownloadManager::Project));
    for (const char* name : {"Shelf.zip", "Bench.zip"}) {
        QFile file(manager->path(DownloadManager::Project, name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(archive);
    }
    emit d.projectsList->cellClicked(0, 0);
    emit d.projectsList->cellClicked(1, 0);
    d.complete(DownloadManager::Project, "40", "Shelf.zip");
    EXPECT_EQ(state(d.projectsList, 0), "Install");
    EXPECT_FALSE(QFile::exists(manager->path(DownloadManager::Project, "Shelf.zip")));
    EXPECT_FALSE(QFileInfo::exists(TykSettings::projectsDir() + "/Shelf"));
    // The listed archive goes on to the download manager's open.
    d.complete(DownloadManager::Project, "41", "Bench.zip");
    EXPECT_TRUE(QFile::exists(manager->path(DownloadManager::Project, "Bench.zip")));
    EXPECT_NE(state(d.projectsList, 1), "bar");
}

TEST_F(PurchasesTest, AnInstalledProjectOffersOpenExploreAndRestore)
{
    catalogue.insert("ab12", "Project");
    names.insert("ab12", "Shelf.tvn");
    ManageDialog& d = make();
    d.fillContentTable(d.projectsList, {"Pine (39:ffff)", "Shelf (40:AB12)"});
    ASSERT_EQ(state(d.projectsList, 1), "Open");
    emit d.projectsList->cellClicked(1, 0);
    auto* menu = d.projectsList->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        EXPECT_EQ(action->data().toInt(), 1);
    }
    menu->hide();
    EXPECT_EQ(texts, (QStringList{"Open", "Explore", "Restore"}));
    // Nothing unpacked or opened: the dialog stays.
    menu->actions().first()->trigger();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(TykSettings::projectsDir() + "/Shelf"));
}

TEST_F(PurchasesTest, AFinishedDownloadIsScannedIntoTheCatalogue)
{
    // The real catalogue behind the tables, asked as the program asks it.
    QTemporaryDir folder;
    MediaManager media(folder.path());
    ManageDialog::setCatalogueLookup([&media](const QString& checksum, QString* kind, QString* name) {
        MediaManager::KindEnum found = MediaManager::Library;
        if (!media.isAvailable(checksum, true, &found))
            return false;
        *kind = MediaManager::kindToString(found);
        *name = media.getName(checksum);
        return true;
    });
    const QByteArray archive = "PK\x05\x06" + QByteArray(18, '\0'); // an empty zip
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex());
    DownloadManager* manager = DownloadManager::getInstance();
    QDir().mkpath(manager->path(DownloadManager::Project));
    QFile file(manager->path(DownloadManager::Project, "Bench.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();

    ManageDialog& d = make();
    const QStringList entries{"Bench (41:" + digest.toUpper() + ")"};
    d.fillContentTable(d.projectsList, entries);
    ASSERT_EQ(state(d.projectsList, 0), "Install");
    emit d.projectsList->cellClicked(0, 0);
    d.complete(DownloadManager::Project, "41", "Bench.zip");
    media.waitForScans();
    EXPECT_TRUE(media.isAvailable(digest, true));
    // The next rebuild finds the project on this computer.
    d.fillContentTable(d.projectsList, entries);
    EXPECT_EQ(state(d.projectsList, 0), "Open");
}

} // namespace
