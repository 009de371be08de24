// The rules a download passes before it is stored: the server's file name,
// the folder its MIME type may select for the kind asked for, and the check
// reply that lists versions with their sizes and digests.
#include "web/dialogs/DownloadManager.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(StoreRules, FileNamesKeepTheLastComponentAndRefuseTheRest)
{
    // An empty stored name means the name was refused. Slashes and backslashes both separate
    // components, so "..\\..\\win.exe" leaves "win.exe", while "dir/" and "dir/.." leave nothing
    // usable. A leading dot and control characters are refused as well. The length limit of 255
    // counts UTF-8 bytes, not letters.
    const struct {
        QString server;
        QString stored;
    } cases[] = {
        {"Plankwise_6_012_00123.dmg", "Plankwise_6_012_00123.dmg"},
        {"../../x", "x"},
        {"/abs", "abs"},
        {"a/b/c.zip", "c.zip"},
        {"..\\..\\win.exe", "win.exe"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"dir/..", ""},
        {".hidden", ""},
        {"dir/", ""},
        {QString("bad\nname"), ""},
        {QString("bell\x07"), ""},
        {QString("nul") + QChar(0) + "x", ""},
        {QString(255, 'a'), QString(255, 'a')},
        {QString(256, 'a'), ""},
        // 128 two-byte letters: 256 bytes.
        {QString(128, QChar(0xe9)), ""},
        {QString::fromUtf8("Motif d\xc3\xa9"
                           "cor.mpn"),
         QString::fromUtf8("Motif d\xc3\xa9"
                           "cor.mpn")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadManager::safeFileName(c.server), c.stored) << c.server.toStdString();
}

TEST(StoreRules, TheMimeTypeSelectsAFolderOnlyWithinTheKindsFamily)
{
    using D = DownloadManager;
    // The folder is an int because -1, which is no kind, stands for an answer that may not be
    // stored. The requested kind sets the limits and the MIME type chooses within them: a pattern
    // request answered with a zip goes to the project folder, but one answered with firmware goes
    // nowhere. Letter case and anything after a semicolon make no difference.
    const struct {
        D::DLTypeEnum requested;
        const char* mime;
        int folder;
    } cases[] = {
        {D::Firmware, "application/hobbelstane firmware; v=2", D::Firmware},
        {D::Plankwise, "application/x-apple-diskimage", D::Plankwise},
        {D::Plankwise, "Application/VND.Microsoft.Portable-Executable", D::Plankwise},
        {D::Readme, "text/plain; charset=utf-8", D::Readme},
        {D::Project, "application/zip", D::Project},
        {D::Pattern, "application/zip", D::Project},
        {D::Pattern, "application/hobbelstane pattern", D::Pattern},
        {D::Library, "application/hobbelstane library", D::Library},
        {D::Library, "application/hobbelstane project", D::Project},
        // Another family's answer lands nowhere.
        {D::Project, "application/x-apple-diskimage", -1},
        {D::Pattern, "application/hobbelstane firmware", -1},
        {D::Plankwise, "text/plain", -1},
        {D::Readme, "application/zip", -1},
        {D::Firmware, "application/x-apple-diskimage", -1},
        {D::Pattern, "application/octet-stream", -1},
        {D::Plankwise, "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(D::folderKind(c.requested, QString::fromLatin1(c.mime)), c.folder)
            << c.requested << " " << c.mime;
}

// Text that is not a JSON object gives an empty map, so a slip in a test's body behaves like the
// reply {}.
QMap<QString, QVariant> reply(const char* json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

TEST(StoreRules, ACheckReplyListsEachVersionOnceWithTheFilesItDescribes)
{
    // Read as hexadecimal, 64 letters a are 32 bytes of 0xaa, the value compared at the end.
    const QString digest(64, 'a');
    QStringList versions;
    QHash<QString, DownloadManager::FileCheck> files;
    // The list holds a repeated version, a word that is no version and a bare number, none of
    // which may add an entry. Among the files, the beta has a size of -1 and 6.999 is described
    // but not listed, so only 6.013.00200 keeps its description.
    const QByteArray body =
        "{\"status\":\"OK\",\"version\":[\"6.013.00200\",\"nonsense\",7,\"6.012.00100,beta\","
        "\"6.013.00200\"],\"files\":{\"6.013.00200\":{\"size\":12,\"sha256\":\"" +
        digest.toLatin1() + "\"},\"6.012.00100,beta\":{\"size\":-1,\"sha256\":\"" + digest.toLatin1() +
        "\"},\"6.999\":{\"size\":3,\"sha256\":\"" + digest.toLatin1() + "\"}}}";
    ASSERT_TRUE(DownloadManager::parseCheckReply(reply(body.constData()), &versions, &files));
    EXPECT_EQ(versions, QStringList({"6.013.00200", "6.012.00100,beta"}));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.value("6.013.00200").size, 12);
    EXPECT_EQ(files.value("6.013.00200").sha256, QByteArray(32, char(0xaa)));
}

TEST(StoreRules, ABadCheckReplyListsNothing)
{
    // None of these has the exact status "OK": one is in lower case, two lack it and one says
    // "ERROR". Listing versions or files does not make up for that.
    const char* cases[] = {
        "{\"status\":\"ok\",\"version\":[\"6.012\"]}",
        "{\"version\":[\"6.012\"]}",
        "{\"status\":\"ERROR\",\"version\":[\"6.012\"],\"files\":{\"6.012\":{\"size\":1,\"sha256\":\"00\"}}}",
        "{}",
    };
    for (const char* body : cases) {
        // Starts with an old entry to show that a refused reply also empties the list it was
        // given.
        QStringList versions{"stale"};
        QHash<QString, DownloadManager::FileCheck> files;
        EXPECT_FALSE(DownloadManager::parseCheckReply(reply(body), &versions, &files)) << body;
        EXPECT_TRUE(versions.isEmpty()) << body;
        EXPECT_TRUE(files.isEmpty()) << body;
    }
    // Sizes and digests that do not read describe no file.
    QStringList versions;
    QHash<QString, DownloadManager::FileCheck> files;
    // The status is good, so the reply is accepted although no file description is: the first size
    // is text, the second is not a whole number, and the third digest is not hexadecimal.
    ASSERT_TRUE(DownloadManager::parseCheckReply(
        reply("{\"status\":\"OK\",\"version\":[\"6.012\",\"6.013\",\"6.014\"],\"files\":{"
              "\"6.012\":{\"size\":\"12\",\"sha256\":\""
              "0000000000000000000000000000000000000000000000000000000000000000"
              "\"},"
              "\"6.013\":{\"size\":1.5,\"sha256\":\""
              "0000000000000000000000000000000000000000000000000000000000000000"
              "\"},"
              "\"6.014\":{\"size\":4,\"sha256\":\"zz\"}}}"),
        &versions, &files));
    // A version without a usable description stays in the list; only its entry in files is
    // missing.
    EXPECT_EQ(versions.size(), 3);
    EXPECT_TRUE(files.isEmpty());
}

} // namespace
