// Downloads from the stand-in: observers, aborts, the folders replies land
// in, and every way a reply can fail, none of which may leave a file.
#include "DownloadFixture.h"

#include "core/TykSettings.h"
#include "support/FileSizeLimit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <memory>


namespace {

using D = DownloadManager;

class DownloadFile : public DownloadTest {
protected:
    // An installer the update service lists, with the check that lists it.
    QByteArray listInstaller(const QString& version = "6.012.00123")
    {
        QByteArray bytes(100000, '\0');
        // A fixed pattern makes the content the same on each run. The largest product, 99999 *
        // 7919, is about 792 million and still fits an int.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) >> 3);
        // The file name takes the version with underscores: 6.012.00123 becomes
        // Plankwise_6_012_00123.dmg. replace changes the string in place, so it works on a copy.
        serve("updates/Plankwise/Plankwise_" + QString(version).replace('.', '_') + ".dmg", bytes);
        QList<QString> newest;
        // Downloads of an installer are held to what the last check listed, so this has to come
        // before downloadFile.
        EXPECT_TRUE(manager()->checkForUpdate(D::Plankwise, 6, newest, false));
        return bytes;
    }
    static QByteArray readStored(D::DLTypeEnum kind, const QString& name)
    {
        QFile file(DownloadManager::getInstance()->path(kind, name));
        // The marker tells a file that is absent from one that is empty when a comparison fails.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QJsonObject fileReply(const QByteArray& body, const char* mime, const QString& name)
    {
        // The body travels as base64 because JSON cannot carry raw bytes. The file name goes into
        // the header just as given, which lets a test send one with path parts in it.
        return {{"status", 200},
                {"contentType", mime},
                {"bodyBase64", QString::fromLatin1(body.toBase64())},
                {"headers", QJsonObject{{"Content-Disposition", "attachment; filename=\"" + name + "\""}}}};
    }
};

TEST_F(DownloadFile, AListedInstallerIsStoredCheckedAndListed)
{
    const QByteArray bytes = listInstaller();
    // Without an observer the call waits for the download and returns the stored name, or an empty
    // string on failure. With one, the result arrives through complete while the event loop runs.
    EXPECT_EQ(manager()->downloadFile(D::Plankwise, "6.012.00123", nullptr), "Plankwise_6_012_00123.dmg");
    EXPECT_EQ(readStored(D::Plankwise, "Plankwise_6_012_00123.dmg"), bytes);
    EXPECT_TRUE(manager()->isDownloaded(D::Plankwise, {"6", "012", "00123"}));
    // The channel word goes along; the stand-in serves the same file.
    RecordingObserver observer;
    manager()->downloadFile(D::Plankwise, "6.012.00123,beta", &observer);
    ASSERT_TRUE(waitFor([&] { return !observer.heard.isEmpty(); }));
    // The observer gets the name exactly as it was asked for, channel word included, next to the
    // name of the stored file.
    EXPECT_EQ(observer.heard.first().name, "6.012.00123,beta");
    EXPECT_EQ(observer.heard.first().file, "Plankwise_6_012_00123.dmg");
}

TEST_F(DownloadFile, TwoObserversShareOneRequestAndBothHear)
{
    serve("patterns/4242/Rosette.mpn", QByteArray(5000, 'r'));
    RecordingObserver first, second;
    // Status 0 with a delay serves the usual file 300 ms late, so the second call is made while
    // the first request is still under way.
    ASSERT_TRUE(script("/api.php/Patterns/download/id/4242", {QJsonObject{{"status", 0}, {"delay", 300}}}));
    manager()->downloadFile(D::Pattern, "4242", &first);
    manager()->downloadFile(D::Pattern, "4242", &second);
    ASSERT_TRUE(waitFor([&] { return !first.heard.isEmpty() && !second.heard.isEmpty(); }));
    // A second, mistaken completion would arrive a little later, so the counts of 1 are checked
    // only after some more turns of the event loop.
    spin(100);
    EXPECT_EQ(service.count("/api.php/Patterns/download/id/4242"), 1);
    ASSERT_EQ(first.heard.size(), 1);
    ASSERT_EQ(second.heard.size(), 1);
    EXPECT_EQ(first.heard.first().file, "Rosette.mpn");
    EXPECT_EQ(second.heard.first().file, "Rosette.mpn");
    EXPECT_EQ(second.heard.first().kind, D::Pattern);
    EXPECT_EQ(readStored(D::Pattern, "Rosette.mpn"), QByteArray(5000, 'r'));
}

TEST_F(DownloadFile, ForgetProgressRemovesOneObserverOnly)
{
    serve("patterns/7/Leaf.mpn", "leaf");
    ASSERT_TRUE(script("/api.php/Patterns/download/id/7", {QJsonObject{{"status", 0}, {"delay", 300}}}));
    RecordingObserver stays;
    // Held by pointer but kept alive to the end: this test is about an observer that is forgotten,
    // and its record is still read below.
    auto leaves = std::make_unique<RecordingObserver>();
    manager()->downloadFile(D::Pattern, "7", leaves.get());
    manager()->downloadFile(D::Pattern, "7", &stays);
    // Called while the reply is held back. The request has to go on for the observer that remains.
    manager()->forgetProgress(leaves.get());
    ASSERT_TRUE(waitFor([&] { return !stays.heard.isEmpty(); }));
    EXPECT_TRUE(leaves->heard.isEmpty());
    EXPECT_EQ(stays.heard.first().file, "Leaf.mpn");
}

// Ends another observer when it hears the end, as a dialog closing a window.
class EndingObserver : public RecordingObserver {
public:
    // Owned here, so that resetting it inside complete really destroys the second observer.
    std::unique_ptr<RecordingObserver> other;
    void complete(DownloadManager::DLTypeEnum kind, QString name, QString file) override
    {
        RecordingObserver::complete(kind, name, file);
        // The manager may be part way through telling its observers at this point, so an
        // observer's end must take it off the list even during that round.
        other.reset();
    }
};

TEST_F(DownloadFile, AnObserverEndedByAnotherIsNotCalled)
{
    serve("patterns/9/Wave.mpn", "wave");
    EndingObserver first;
    first.other = std::make_unique<RecordingObserver>();
    // Only for registering: the object is gone once the first observer has heard, so the pointer
    // must not be used after the wait.
    RecordingObserver* second = first.other.get();
    manager()->downloadFile(D::Pattern, "9", &first);
    manager()->downloadFile(D::Pattern, "9", second);
    // Had the second been called after its end, the address sanitizer or a
    // crash would say so; the first heard the stored file.
    ASSERT_TRUE(waitFor([&] { return !first.heard.isEmpty(); }));
    spin(50);
    EXPECT_EQ(first.heard.first().file, "Wave.mpn");
    EXPECT_EQ(first.other, nullptr);
}

TEST_F(DownloadFile, AfterAbortOrTheObserversEndNothingIsHeardOrStored)
{
    serve("patterns/11/Vine.mpn", "vine");
    serve("patterns/12/Knot.mpn", "knot");
    ASSERT_TRUE(script("/api.php/Patterns/download/id/11", {QJsonObject{{"status", 0}, {"delay", 300}}}));
    ASSERT_TRUE(script("/api.php/Patterns/download/id/12", {QJsonObject{{"status", 0}, {"delay", 300}}}));
    RecordingObserver aborted;
    manager()->downloadFile(D::Pattern, "11", &aborted);
    auto gone = std::make_unique<RecordingObserver>();
    manager()->downloadFile(D::Pattern, "12", gone.get());
    // Lets both requests get going before they are ended, well inside the 300 ms for which their
    // replies are held back.
    spin(50);
    manager()->abortDownload(D::Pattern, "11");
    // Destroying the only observer has to end its download as surely as the explicit abort above.
    gone.reset();
    // Outlasts the 300 ms delay by far, so a reply that was not dropped would have been heard or
    // stored by now.
    spin(1000);
    EXPECT_TRUE(aborted.heard.isEmpty());
    EXPECT_EQ(aborted.progressCalls, 0);
    EXPECT_EQ(storedFiles(), QStringList());
    // The address is free again: a new request is sent and stored.
    RecordingObserver again;
    manager()->downloadFile(D::Pattern, "11", &again);
    ASSERT_TRUE(waitFor([&] { return !again.heard.isEmpty(); }));
    EXPECT_EQ(again.heard.first().file, "Vine.mpn");
}

TEST_F(DownloadFile, APatternAsZipLandsInProjectButIsListedAsAPattern)
{
    serve("patterns/55/Bundle.zip", "PK\x03\x04 zip");
    RecordingObserver observer;
    manager()->downloadFile(D::Pattern, "55", &observer);
    ASSERT_TRUE(waitFor([&] { return !observer.heard.isEmpty(); }));
    EXPECT_EQ(observer.heard.first().file, "Bundle.zip");
    // The folder follows what arrived, a zip, and not the kind that was asked for.
    EXPECT_EQ(storedFiles(), QStringList({"Project/Bundle.zip"}));
    // Listed under the kind asked for, not under the folder's.
    EXPECT_EQ(manager()->downloadedFiles(D::Pattern), QStringList({"Bundle.zip"}));
    EXPECT_EQ(manager()->downloadedFiles(D::Project), QStringList());
    serve("patterns/56/Set.mpn5", "collection");
    // Collections are fetched by number from the same served patterns folder, only under another
    // kind.
    EXPECT_EQ(manager()->downloadFile(D::Library, "56", nullptr), "Set.mpn5");
    EXPECT_EQ(readStored(D::Library, "Set.mpn5"), "collection");
}

TEST_F(DownloadFile, FailuresCompleteWithAnEmptyNameAndLeaveNoFile)
{
    // The listing is fetched once, before the loop. Checks and downloads share /check.php, so a
    // check made inside the loop would use up the reply scripted for the download.
    const QByteArray bytes = listInstaller();
    // Short enough that the reply delayed by 4000 ms comes too late. TearDown sets it back to 0.
    DownloadManager::setDownloadTimeout(1);
    QByteArray wrong = bytes;
    // One flipped bit leaves the size as listed, so only the digest can tell; the wrong size case
    // is instead one byte short, 99999 of 100000.
    wrong[500] = char(wrong[500] ^ 1);
    // The last two replies carry the right bytes under the right name, so their content type alone
    // has to be enough to refuse them.
    const struct {
        const char* label;
        QJsonObject reply;
    } cases[] = {
        {"time-out", {{"status", 0}, {"delay", 4000}}},
        {"401", {{"status", 401}, {"body", QJsonObject{{"error", "sign in"}}}}},
        {"403", {{"status", 403}, {"body", QJsonObject{{"error", "forbidden"}}}}},
        {"404", {{"status", 404}, {"body", "not found"}, {"contentType", "text/plain"}}},
        {"429", {{"status", 429}, {"body", QJsonObject{{"error", "slow down"}}}}},
        {"JSON object", {{"status", 200}, {"body", QJsonObject{{"error", "no such version"}}}}},
        {"cut short", {{"status", 0}, {"cutShort", true}}},
        {"wrong digest", fileReply(wrong, "application/x-apple-diskimage", "Plankwise_6_012_00123.dmg")},
        {"wrong size",
         fileReply(bytes.left(99999), "application/x-apple-diskimage", "Plankwise_6_012_00123.dmg")},
        {"another family", fileReply(bytes, "text/plain", "Plankwise_6_012_00123.dmg")},
        {"unknown type", fileReply(bytes, "application/octet-stream", "Plankwise_6_012_00123.dmg")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(script("/check.php", {c.reply})) << c.label;
        RecordingObserver observer;
        manager()->downloadFile(D::Plankwise, "6.012.00123", &observer);
        ASSERT_TRUE(waitFor([&] { return !observer.heard.isEmpty(); }, 15000)) << c.label;
        spin(50);
        // A failure is reported once, as a success is; the short wait before gives a repeated
        // report time to show.
        ASSERT_EQ(observer.heard.size(), 1) << c.label;
        EXPECT_EQ(observer.heard.first().file, QString()) << c.label;
        EXPECT_EQ(storedFiles(), QStringList()) << c.label;
        EXPECT_FALSE(manager()->isDownloaded(D::Plankwise, {"6", "012", "00123"})) << c.label;
    }
    // Blocking, the same: an empty name.
    ASSERT_TRUE(script("/check.php", {QJsonObject{{"status", 0}, {"cutShort", true}}}));
    EXPECT_EQ(manager()->downloadFile(D::Plankwise, "6.012.00123", nullptr), QString());
    EXPECT_EQ(storedFiles(), QStringList());
}

// An installer of several of the save's pieces is written while it arrives:
// one whose bytes changed after they were listed, or one cut short, leaves no
// file (nor a temporary one) whether waited for or watched; the listed bytes
// land whole.
TEST_F(DownloadFile, AStreamedInstallerIsStoredOnlyWhenWholeAndAsListed)
{
    const QString file = QStringLiteral("Plankwise_6_012_00123.dmg");
    // The 321 extra bytes make the last part an uneven one, so the end of the file is not on a
    // whole megabyte.
    QByteArray listed(12 * 1024 * 1024 + 321, '\0');
    // With about 12.6 million bytes the product reaches nearly 100 billion, beyond an int, hence
    // the 64-bit factor.
    for (int i = 0; i < listed.size(); ++i)
        listed[i] = char((qint64(i) * 7919) >> 5);
    const QString source = serve("updates/Plankwise/" + file, listed);
    QList<QString> newest;
    // The check must see the original bytes, since the listing made from them is what each later
    // download is compared with.
    ASSERT_TRUE(manager()->checkForUpdate(D::Plankwise, 6, newest, false));
    // The changed byte is ten from the end and the size stays the same, so the difference cannot
    // show until nearly everything has arrived.
    QByteArray changed = listed;
    changed[changed.size() - 10] = char(changed[changed.size() - 10] ^ 1);
    const struct {
        const char* label;
        QByteArray served;
        bool cutShort;
        // The name expected back; empty where the download must be refused.
        QString stored;
    } cases[] = {
        {"changed after listing", changed, false, QString()},
        {"cut short", listed, true, QString()},
        {"as listed", listed, false, file},
    };
    for (const bool watched : {false, true}) {
        for (const auto& c : cases) {
            // The "as listed" case leaves its file behind, and the second pass would otherwise
            // find it while expecting an empty folder.
            QFile::remove(manager()->path(D::Plankwise, file));
            // Replaces the served file without a new check, so the listing goes on describing the
            // original.
            serve("updates/Plankwise/" + file, c.served);
            if (c.cutShort) {
                ASSERT_TRUE(script("/check.php", {QJsonObject{{"status", 0}, {"cutShort", true}}}))
                    << c.label;
            }
            QString stored;
            if (watched) {
                RecordingObserver observer;
                manager()->downloadFile(D::Plankwise, "6.012.00123", &observer);
                ASSERT_TRUE(waitFor([&] { return !observer.heard.isEmpty(); }, 15000)) << c.label;
                stored = observer.heard.first().file;
                spin(20);
            } else {
                stored = manager()->downloadFile(D::Plankwise, "6.012.00123", nullptr);
            }
            EXPECT_EQ(stored, c.stored) << c.label << (watched ? " watched" : " waited for");
            EXPECT_EQ(storedFiles(), c.stored.isEmpty() ? QStringList() : QStringList{"Plankwise/" + file})
                << c.label << (watched ? " watched" : " waited for");
            if (!c.stored.isEmpty()) {
                // Comparing inside EXPECT_TRUE keeps a failure from printing two arrays of 12 MB.
                EXPECT_TRUE(readStored(D::Plankwise, file) == listed) << c.label;
            }
        }
    }
}

TEST_F(DownloadFile, AStoreItemCutShortIsNotStored)
{
    // No digest guards store items: the length the server promised does.
    // The close can race the end of the body, so a few rounds.
    serve("patterns/61/Border.mpn", QByteArray(200000, 'b'));
    // Each round scripts its own cut reply and uses a new observer, so the rounds do not influence
    // one another.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(
            script("/api.php/Patterns/download/id/61", {QJsonObject{{"status", 0}, {"cutShort", true}}}));
        RecordingObserver observer;
        manager()->downloadFile(D::Pattern, "61", &observer);
        ASSERT_TRUE(waitFor([&] { return !observer.heard.isEmpty(); }));
        EXPECT_EQ(observer.heard.first().file, QString()) << round;
        EXPECT_EQ(storedFiles(), QStringList()) << round;
    }
}

TEST_F(DownloadFile, AVersionWithoutAListedDigestIsNotStored)
{
    // The reply names a version and nothing to verify it by. The check still succeeds and lists
    // it; only the download is refused.
    ASSERT_TRUE(script(
        "/check.php",
        {QJsonObject{{"status", 200},
                     {"body", QJsonObject{{"status", "OK"}, {"version", QJsonArray{"3.105.00042"}}}}}}));
    QList<QString> newest;
    EXPECT_TRUE(manager()->checkForUpdate(D::Firmware, 3, newest, false));
    EXPECT_EQ(manager()->getUpdateList(D::Firmware), QStringList({"3.105.00042"}));
    // The type and the file name are those of firmware, which leaves the absent digest as the
    // reason for the empty result.
    ASSERT_TRUE(script("/check.php", {fileReply("firmware", "application/hobbelstane firmware",
                                                "Firmware_3_105_00042.pkg")}));
    EXPECT_EQ(manager()->downloadFile(D::Firmware, "3.105.00042", nullptr), QString());
    EXPECT_EQ(storedFiles(), QStringList());
}

TEST_F(DownloadFile, AFailedWriteStoresNothingAndKeepsTheGoodFile)
{
    serve("patterns/90/Shell.mpn", "new shell");
    // The good file bears the name the download will arrive under, so a write straight into it
    // would destroy it.
    QFile old(manager()->path(D::Pattern, "Shell.mpn"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("good shell");
    old.close();
    // Files may grow no larger than 4 bytes in this process for a moment:
    // the write fails part way, as on a full disk (root ignores modes).
    FileSizeLimit limit(4);
    ASSERT_TRUE(limit.active());
    const QString stored = manager()->downloadFile(D::Pattern, "90", nullptr);
    // The limit binds every write of the process, the test's own output included, so it is lifted
    // before any result is checked.
    limit.lift();
    EXPECT_EQ(stored, QString());
    EXPECT_EQ(readStored(D::Pattern, "Shell.mpn"), "good shell");
    // Also shows that no partly written temporary file stays beside the good one.
    EXPECT_EQ(storedFiles(), QStringList({"Pattern/Shell.mpn"}));
}

TEST_F(DownloadFile, HostileNamesNeverLeaveTheFolder)
{
    // Taken before the first download, to compare with at the end.
    const QStringList before = filesOutsideDownloads();
    // Only the last part of a path is kept, so "sub/../../y.mpn" is stored as y.mpn. A name that
    // is empty, is ".." or begins with a dot is refused.
    const struct {
        QString name;
        QString stored;
    } cases[] = {
        {"../../x", "x"}, {"/abs", "abs"}, {".hidden", ""},
        {"", ""},         {"..", ""},      {"sub/../../y.mpn", "y.mpn"},
    };
    int id = 300;
    for (const auto& c : cases) {
        // Counted up first, so the six names use 301 to 306, each with its own address and its own
        // scripted reply.
        ++id;
        const QString path = QStringLiteral("/api.php/Patterns/download/id/%1").arg(id);
        ASSERT_TRUE(script(path, {fileReply("hostile", "application/hobbelstane pattern", c.name)}));
        EXPECT_EQ(manager()->downloadFile(D::Pattern, QString::number(id), nullptr), c.stored)
            << c.name.toStdString();
        if (!c.stored.isEmpty()) {
            EXPECT_EQ(readStored(D::Pattern, c.stored), "hostile");
        }
    }
    EXPECT_EQ(storedFiles(), QStringList({"Pattern/abs", "Pattern/x", "Pattern/y.mpn"}));
    EXPECT_EQ(filesOutsideDownloads(), before);
}

TEST_F(DownloadFile, ALinkInTheFolderIsNotFollowed)
{
    QTemporaryDir outside;
    const QString target = outside.filePath("victim");
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    // The link stands under the very name the reply will carry, so writing through it would change
    // the file outside.
    ASSERT_TRUE(QFile::link(target, manager()->path(D::Pattern, "Trap.mpn")));
    ASSERT_TRUE(script("/api.php/Patterns/download/id/5",
                       {fileReply("overwritten", "application/hobbelstane pattern", "Trap.mpn")}));
    // The download is refused; the empty name shows that it was not reported as stored.
    EXPECT_EQ(manager()->downloadFile(D::Pattern, "5", nullptr), QString());
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "keep");
}

TEST_F(DownloadFile, ProgressReachesEveryObserver)
{
    // 4 << 20 is 4194304 bytes, large enough for progress to be reported on the way.
    serve("patterns/8/Big.mpn", QByteArray(4 << 20, 'b'));
    RecordingObserver first, second;
    manager()->downloadFile(D::Pattern, "8", &first);
    manager()->downloadFile(D::Pattern, "8", &second);
    ASSERT_TRUE(waitFor([&] { return !first.heard.isEmpty() && !second.heard.isEmpty(); }));
    EXPECT_GT(first.progressCalls, 0);
    // Both observers join before the event loop runs again, so neither can miss a report that the
    // other gets.
    EXPECT_EQ(first.progressCalls, second.progressCalls);
    // The last report has to reach the full length, not stop at the piece before it.
    EXPECT_EQ(first.lastReceived, 4 << 20);
}

} // namespace
