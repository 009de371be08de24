// Update checks against the stand-in's update service, the addresses of every
// kind, the update channel, and the status button's update offer.
#include "DownloadFixture.h"

#include "core/TykSettings.h"
#include "widgets/StatusButton.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {

using D = DownloadManager;

// Adds nothing to DownloadTest; it only gives these tests a suite name of their own.
class UpdateCheck : public DownloadTest {};

// Returns the query pairs in the order they stand in the address, so a comparison with a list
// checks the order as well as the contents. Full decoding makes a value such as "release,beta"
// compare as plain text, however its comma was sent.
QList<QPair<QString, QString>> items(const QUrl& url)
{
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

TEST_F(UpdateCheck, TheNewestIsTheFirstListedNotDownloadedAndTheLatestTheHighest)
{
    serve("updates/Plankwise/Plankwise_6_013_00200.dmg", "newer installer");
    serve("updates/Plankwise/Plankwise_6_012_00100.dmg", "older installer");
    // The newer one is on this computer already.
    QFile stored(manager()->path(D::Plankwise, "Plankwise_6_013_00200.dmg"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("newer installer");
    stored.close();
    // The file was written without the manager's knowledge, so the folder is listed again before
    // the check. The check has to see 6.013.00200 as stored for the next expectations to hold.
    manager()->getFileList(D::Plankwise);

    QList<QString> newest;
    // 6.013.00200 is passed over because it is stored, which leaves 6.012.00100 as the newest to
    // offer. The update list still holds both, and latestAvailable() gives the highest whether or
    // not it is stored.
    EXPECT_TRUE(manager()->checkForUpdate(D::Plankwise, 6, newest, false));
    EXPECT_EQ(newest, QList<QString>({"6", "012", "00100"}));
    EXPECT_EQ(manager()->getUpdateList(D::Plankwise), QStringList({"6.013.00200", "6.012.00100"}));
    QList<QString> latest;
    EXPECT_TRUE(manager()->latestAvailable(D::Plankwise, 6, latest));
    EXPECT_EQ(latest, QList<QString>({"6", "013", "00200"}));
    // Another major lists nothing.
    EXPECT_FALSE(manager()->checkForUpdate(D::Plankwise, 5, newest, false));
    // A check that finds nothing empties the list for that kind; the two entries of the check
    // before do not linger.
    EXPECT_TRUE(manager()->getUpdateList(D::Plankwise).isEmpty());
}

TEST_F(UpdateCheck, ADuplicateIsListedOnceAndAnErrorStatusListsNothing)
{
    // Two replies are queued and each check uses up one. The first repeats a version and adds "x",
    // which is no version, so three entries shrink to one. The second arrives with HTTP status 200
    // but says "NO" in its body, and that alone makes the check fail.
    ASSERT_TRUE(script(
        "/check.php",
        {QJsonObject{{"status", 200},
                     {"body", QJsonObject{{"status", "OK"},
                                          {"version", QJsonArray{"6.001.00010", "6.001.00010", "x"}}}}},
         QJsonObject{{"status", 200}, {"body", QJsonObject{{"status", "NO"}}}}}));
    QList<QString> newest;
    EXPECT_TRUE(manager()->checkForUpdate(D::Readme, 6, newest, false));
    EXPECT_EQ(manager()->getUpdateList(D::Readme), QStringList({"6.001.00010"}));
    // A marker value: a failed check must leave the caller's list as it was, neither cleared nor
    // half filled.
    newest = {"kept"};
    EXPECT_FALSE(manager()->checkForUpdate(D::Readme, 6, newest, false));
    EXPECT_EQ(newest, QList<QString>({"kept"}));
    EXPECT_TRUE(manager()->getUpdateList(D::Readme).isEmpty());
}

TEST_F(UpdateCheck, UnreachableWithTheFlagShowsTheHost)
{
    TykSettings settings;
    // The test counts on nothing listening at this port of the local computer, so the connection
    // fails without any outside network.
    settings.setValue(QLatin1String(D::UpdateUrlKey), QStringLiteral("http://127.0.0.1:9"));
    settings.sync();
    MessageWatcher watcher;
    QList<QString> newest{"kept"};
    EXPECT_FALSE(manager()->checkForUpdate(D::Firmware, 3, newest, true));
    EXPECT_EQ(newest, QList<QString>({"kept"}));
    ASSERT_EQ(watcher.titles, QStringList({"Check for update failed"}));
    // The message names the host alone, without scheme or port.
    EXPECT_EQ(watcher.texts.value(0), "Unable to connect to 127.0.0.1.");
    // The same failure without the flag returns false silently; the watcher still holds just the
    // one title from before.
    EXPECT_FALSE(manager()->checkForUpdate(D::Firmware, 3, newest, false));
    EXPECT_EQ(watcher.titles.size(), 1);
}

TEST_F(UpdateCheck, PlainHttpToAnotherHostIsNeverAsked)
{
    TykSettings settings;
    settings.setValue(QLatin1String(D::UpdateUrlKey), QStringLiteral("http://updates.example.com"));
    settings.sync();
    QList<QString> newest;
    EXPECT_FALSE(manager()->checkForUpdate(D::Plankwise, 6, newest, false));
    RecordingObserver observer;
    manager()->downloadFile(D::Plankwise, "6.012.00100", &observer);
    // A refused download still reports to its observer, with an empty file name. The wait allows
    // for a report that comes after downloadFile() has returned.
    ASSERT_TRUE(waitFor([&] { return !observer.heard.isEmpty(); }));
    EXPECT_EQ(observer.heard.first().file, QString());
}

TEST_F(UpdateCheck, Addresses)
{
    const QString base = service.base().toString();
    // For a pattern the first number is the id in the path, and the two zeros leave no trace in
    // the address.
    const QUrl pattern = manager()->genUrl(D::Pattern, 1234, 0, 0);
    EXPECT_EQ(pattern.toString(QUrl::RemoveQuery), base + "/api.php/Patterns/download/id/1234");
    EXPECT_FALSE(pattern.hasQuery());
    // A library item uses the same path as a pattern; only the "fmt" entry tells the two requests
    // apart.
    const QUrl library = manager()->genUrl(D::Library, 77, 0, 0);
    EXPECT_EQ(library.path(), "/api.php/Patterns/download/id/77");
    EXPECT_EQ(items(library), (QList<QPair<QString, QString>>{{"fmt", "mpn5"}}));

    // The check names the system it runs on: the service lists the
    // installers made for it.
#ifdef Q_OS_LINUX
    EXPECT_EQ(D::systemName(), "linux");
#endif
    // The minor is padded to three digits and a build of 0 is left out, so 6, 12, 0 becomes
    // "6.012". With build 123, padded to five digits, it becomes "6.012.00123".
    const QUrl installer = manager()->genUrl(D::Plankwise, 6, 12, 0);
    EXPECT_EQ(installer.path(), "/check.php");
    EXPECT_EQ(items(installer), (QList<QPair<QString, QString>>{
                                    {"os", D::systemName()}, {"name", "Plankwise"}, {"version", "6.012"}}));
    EXPECT_EQ(QUrlQuery(manager()->genUrl(D::Plankwise, 6, 12, 123)).queryItemValue("version"),
              "6.012.00123");

    // Downloads send the version's own channel word, never the update channel.
    manager()->setUpdateType("release,beta");
    // The word after the comma is split off the version and sent as "type". It stays "beta"
    // although the channel was just set to "release,beta"; a version without such a word, as
    // below, sends no "type" at all.
    EXPECT_EQ(
        items(manager()->downloadUrl(D::Firmware, "6.012.00123,beta")),
        (QList<QPair<QString, QString>>{
            {"os", D::systemName()}, {"name", "Firmware"}, {"version", "6.012.00123"}, {"type", "beta"}}));
    EXPECT_EQ(QUrlQuery(manager()->downloadUrl(D::Readme, "6.012")).queryItemValue("version"), "6.012");
    EXPECT_FALSE(QUrlQuery(manager()->downloadUrl(D::Readme, "6.012")).hasQueryItem("type"));
    // Text that is not a number becomes id 0, so the address keeps its usual form.
    EXPECT_EQ(manager()->downloadUrl(D::Project, "not a number").path(), "/api.php/Patterns/download/id/0");
    // Checks send it after os, name and version.
    EXPECT_EQ(
        items(manager()->checkUrl(D::Plankwise, 6)),
        (QList<QPair<QString, QString>>{
            {"os", D::systemName()}, {"name", "Plankwise"}, {"version", "6.000"}, {"type", "release,beta"}}));
}

// Setting a channel other than "release" writes update.txt, and getUpdateType() reads it back.
// Without the file the answer is the standard one, which depends on whether this is a beta.
TEST_F(UpdateCheck, TheChannelIsTheFirstWordOfUpdateTxt)
{
    const QString file = TykSettings::downloadDir() + "/update.txt";
    const QString standard = TykSettings::isBeta() ? "release,beta" : "release";
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(manager()->getUpdateType(), standard);
    manager()->setUpdateType("beta");
    EXPECT_EQ(manager()->getUpdateType(), "beta");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "beta");
    written.close();
    manager()->setUpdateType("release");
    // "release" is not written but removes the file, so the channel falls back to the standard. In
    // a beta that means "release,beta", not "release".
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(manager()->getUpdateType(), standard);
    manager()->setUpdateType("nightly");
    // An empty channel also clears what was set, here "nightly".
    manager()->setUpdateType(QString());
    EXPECT_EQ(manager()->getUpdateType(), standard);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    // A file edited by hand may have leading blanks and further words: "  alpha   more words"
    // gives "alpha".
    written.write("  alpha   more words\n");
    written.close();
    EXPECT_EQ(manager()->getUpdateType(), "alpha");
    manager()->setUpdateType(QString());
}

// Works on the shared manager without the download fixture, so whatever offer it makes has to be
// withdrawn again at the end.
TEST(InstallUpdate, TheActionIsMadeOnceListedOnceAndEachOfferIsAnnounced)
{
    DownloadManager* manager = DownloadManager::getInstance();
    QMainWindow window;
    // The window is the button's parent and deletes it, so there is no delete here.
    auto* button = new StatusButton(&window);
    MessageWatcher watcher;
    manager->_setUpdateAvailable(true);
    QAction* action = manager->installUpdateAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Install Update");
    EXPECT_FALSE(action->icon().pixmap(16, 16).isNull());
    manager->_setUpdateAvailable(true);
    // A second offer reuses the same action and does not add it to the menu again, yet it is
    // announced again: one menu entry, two messages.
    EXPECT_EQ(manager->installUpdateAction(), action);
    EXPECT_EQ(button->menu()->actions().count(action), 1);
    EXPECT_EQ(watcher.titles, QStringList({"Plankwise Update Available", "Plankwise Update Available"}));
    EXPECT_EQ(watcher.texts.value(0), "A new Plankwise release is available");

    QSignalSpy requested(manager, &DownloadManager::installUpdateRequested);
    action->trigger();
    // Two offers have been made by now, and one trigger must still give one signal. Connecting the
    // action anew at each offer would give two.
    EXPECT_EQ(requested.count(), 1);

    // Withdrawing the offer takes the action out of the menu without a message, so the count of
    // titles stays at two. A later offer puts the same action back once.
    manager->_setUpdateAvailable(false);
    EXPECT_FALSE(button->menu()->actions().contains(action));
    EXPECT_EQ(watcher.titles.size(), 2);
    manager->_setUpdateAvailable(true);
    EXPECT_EQ(button->menu()->actions().count(action), 1);
    manager->_setUpdateAvailable(false);
}

} // namespace
