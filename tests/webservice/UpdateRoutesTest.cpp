// The stand-in's update service and pattern downloads: checks list the
// versions of a kind and major with each file's size and digest, a listed
// version serves its file, and store items come from their id's folder.
#include "WebServiceProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

void put(const QTemporaryDir& root, const QString& path, const QByteArray& bytes)
{
    const QString full = root.filePath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QUrl check(const WebServiceProcess& service, const char* name, const char* version, const char* os = "mac")
{
    QUrl url = service.url(QStringLiteral("/check.php"));
    url.setQuery(QUrlQuery{{"os", os}, {"name", name}, {"version", version}, {"type", "release"}});
    return url;
}

QJsonArray listedVersions(const WebServiceProcess& service, const char* name, const char* os)
{
    return WebServiceProcess::send("GET", check(service, name, "6.000", os))
        .json()
        .value("version")
        .toArray();
}

TEST(UpdateRoutes, ChecksListVersionsWithSizesAndDigestsAndServeTheirFiles)
{
    QTemporaryDir root;
    put(root, "updates/Plankwise/Plankwise_6_012_00100.dmg", "older");
    put(root, "updates/Plankwise/Plankwise_6_013_00200.dmg", "newer!");
    put(root, "updates/Plankwise/Plankwise_5_999_00001.dmg", "other major");
    put(root, "updates/Plankwise/.Plankwise_6_014_00001.dmg", "hidden");
    put(root, "updates/Readme/Readme_6_013.txt", "notes");
    WebServiceProcess service({QStringLiteral("--downloads-folder"), root.path()});
    ASSERT_TRUE(service.start()) << qPrintable(service.error());

    const WebServiceProcess::Reply listed =
        WebServiceProcess::send("GET", check(service, "Plankwise", "6.000"));
    ASSERT_EQ(listed.status, 200);
    const QJsonObject reply = listed.json();
    EXPECT_EQ(reply.value("status").toString(), "OK");
    EXPECT_EQ(reply.value("version").toArray(), (QJsonArray{"6.013.00200", "6.012.00100"}));
    const QJsonObject newer = reply.value("files").toObject().value("6.013.00200").toObject();
    EXPECT_EQ(newer.value("size").toInt(), 6);
    EXPECT_EQ(newer.value("sha256").toString(),
              QString::fromLatin1(QCryptographicHash::hash("newer!", QCryptographicHash::Sha256).toHex()));

    const WebServiceProcess::Reply file =
        WebServiceProcess::send("GET", check(service, "Plankwise", "6.013.00200"));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, "newer!");
    EXPECT_EQ(file.header("Content-Type"), "application/x-apple-diskimage");
    EXPECT_EQ(file.header("Content-Disposition"), "attachment; filename=\"Plankwise_6_013_00200.dmg\"");
    const WebServiceProcess::Reply notes = WebServiceProcess::send("GET", check(service, "Readme", "6.013"));
    EXPECT_EQ(notes.body, "notes");
    EXPECT_EQ(notes.header("Content-Type"), "text/plain");

    for (const auto& [name, version] : {std::pair{"Plankwise", "6.014.00001"}, std::pair{"Plankwise", "6.12"},
                                        std::pair{"Firmware", "nonsense"}})
        EXPECT_NE(WebServiceProcess::send("GET", check(service, name, version)).status, 200)
            << name << version;
    // A kind that is no plain folder name lists nothing.
    EXPECT_TRUE(WebServiceProcess::send("GET", check(service, "../Plankwise", "6.000"))
                    .json()
                    .value("version")
                    .toArray()
                    .isEmpty());
}

// A file in a system's subfolder is listed to that system alone; the
// kind's own folder is listed to every system, and a system's file wins for
// a version both hold.
TEST(UpdateRoutes, AnInstallerForOneSystemIsListedToThatSystemOnly)
{
    QTemporaryDir root;
    put(root, "updates/Plankwise/Plankwise_6_001_00001.dmg", "every system");
    put(root, "updates/Plankwise/windows/Plankwise_6_002_00002.exe", "windows");
    put(root, "updates/Plankwise/linux/Plankwise_6_001_00001.bin", "linux's own");
    WebServiceProcess service({QStringLiteral("--downloads-folder"), root.path()});
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    EXPECT_EQ(listedVersions(service, "Plankwise", "windows"), (QJsonArray{"6.002.00002", "6.001.00001"}));
    EXPECT_EQ(listedVersions(service, "Plankwise", "linux"), (QJsonArray{"6.001.00001"}));
    EXPECT_EQ(listedVersions(service, "Plankwise", "mac"), (QJsonArray{"6.001.00001"}));
    // A word that is no plain folder name reaches no subfolder.
    EXPECT_EQ(listedVersions(service, "Plankwise", "../Plankwise/windows"), (QJsonArray{"6.001.00001"}));
    EXPECT_EQ(listedVersions(service, "Plankwise", ""), (QJsonArray{"6.001.00001"}));
    EXPECT_EQ(WebServiceProcess::send("GET", check(service, "Plankwise", "6.002.00002", "linux")).status,
              404);
    EXPECT_EQ(WebServiceProcess::send("GET", check(service, "Plankwise", "6.001.00001", "linux")).body,
              "linux's own");
}

// Under the demo account the update service lists what a program run meets
// at start: the running version's notes, a newer Windows installer and
// firmware of both lines; a file of the downloads folder wins for a version both hold.
TEST(UpdateRoutes, TheDemoAccountListsTheStartupUpdates)
{
    QTemporaryDir root;
    put(root, "updates/Firmware/Firmware_3_106.mwm", "the test's own");
    WebServiceProcess service({"--demo-account", "--downloads-folder", root.path()});
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    const struct {
        const char* kind;
        const char* major;
        QJsonArray versions;
    } cases[] = {
        {"Readme", "6.000", {"6.000.00055"}},
        {"Firmware", "3.000", {"3.106"}},
        {"Firmware", "6.000", {"6.012.00100"}},
    };
    for (const auto& c : cases) {
        const QJsonObject reply = WebServiceProcess::send("GET", check(service, c.kind, c.major)).json();
        EXPECT_EQ(reply.value("version").toArray(), c.versions) << c.kind << c.major;
        const QJsonObject file = reply.value("files").toObject().value(c.versions[0].toString()).toObject();
        EXPECT_GT(file.value("size").toInt(), 0) << c.kind;
        EXPECT_EQ(file.value("sha256").toString().size(), 64) << c.kind;
    }
    EXPECT_EQ(WebServiceProcess::send("GET", check(service, "Firmware", "3.106")).body, "the test's own");
    // Its newer installer is a Windows one: no other system is offered it.
    EXPECT_EQ(listedVersions(service, "Plankwise", "windows"), (QJsonArray{"6.001.00010"}));
    EXPECT_TRUE(listedVersions(service, "Plankwise", "linux").isEmpty());
    EXPECT_TRUE(listedVersions(service, "Plankwise", "mac").isEmpty());
    EXPECT_GE(
        WebServiceProcess::send("GET", check(service, "Plankwise", "6.001.00010", "windows")).body.size(),
        1 << 20);

    // Without the demo account nothing is listed but the folder's files.
    WebServiceProcess plain({"--downloads-folder", root.path()});
    ASSERT_TRUE(plain.start()) << qPrintable(plain.error());
    EXPECT_TRUE(
        WebServiceProcess::send("GET", check(plain, "Readme", "6.000")).json().value("version").toArray().isEmpty());
}

TEST(UpdateRoutes, StoreItemsComeFromTheirIdsFolder)
{
    QTemporaryDir root;
    put(root, "patterns/77/Garden.mpn", "pattern");
    put(root, "patterns/77/Garden.mpn5", "collection");
    WebServiceProcess service({QStringLiteral("--downloads-folder"), root.path()});
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    const auto get = [&](const QString& path, const QString& query = QString()) {
        QUrl url = service.url(path);
        url.setQuery(query);
        return WebServiceProcess::send("GET", url);
    };
    const WebServiceProcess::Reply pattern = get("/api.php/Patterns/download/id/77");
    EXPECT_EQ(pattern.body, "pattern");
    EXPECT_EQ(pattern.header("Content-Type"), "application/hobbelstane pattern");
    const WebServiceProcess::Reply collection = get("/api.php/Patterns/download/id/77", "fmt=mpn5");
    EXPECT_EQ(collection.body, "collection");
    EXPECT_EQ(collection.header("Content-Type"), "application/hobbelstane library");
    EXPECT_EQ(get("/api.php/Patterns/download/id/78").status, 404);
    EXPECT_EQ(get("/api.php/Patterns/download/id/..%2F77").status, 404);
}

// A store project with an archive in its id's folder is listed by that
// archive's MD5, so that the client's check meets the bytes it downloads; a
// project without one and a pattern keep the catalogue's checksum.
TEST(UpdateRoutes, AServedProjectIsListedByItsArchivesDigest)
{
    QTemporaryDir root;
    put(root, "store/catalogue.json", R"({"items":[
        {"id":5,"kind":"Project","title":"Shelf","checksum":"ab12"},
        {"id":6,"kind":"Project","title":"Bench","checksum":"cd34"},
        {"id":7,"kind":"Pattern","title":"Leaf","checksum":"ef56"}]})");
    put(root, "patterns/5/Shelf.zip", "the first archive");
    put(root, "patterns/7/Leaf.ptn", "a pattern");
    WebServiceProcess service({QStringLiteral("--downloads-folder"), root.path()});
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    const auto listed = [&] {
        QUrl url = service.url("/api.php/Patterns/checksum/fileId/title/kind/id/");
        url.setQuery("id=1-");
        QMap<QString, QString> out;
        for (const QJsonValue& v : WebServiceProcess::send("GET", url).json().value("search").toArray())
            out.insert(v.toObject().value("title").toString(), v.toObject().value("checksum").toString());
        return out;
    };
    const auto md5 = [](const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    };
    QMap<QString, QString> found = listed();
    EXPECT_EQ(found.value("Shelf"), md5("the first archive"));
    EXPECT_EQ(found.value("Bench"), "cd34");
    EXPECT_EQ(found.value("Leaf"), "ef56");
    // A replaced archive is listed by its new digest.
    put(root, "patterns/5/Shelf.zip", "the second, longer archive");
    EXPECT_EQ(listed().value("Shelf"), md5("the second, longer archive"));
    const WebServiceProcess::Reply pattern = WebServiceProcess::send("GET", service.url("/api.php/Patterns/download/id/7"));
    EXPECT_EQ(pattern.header("Content-Type"), "application/hobbelstane pattern");
}

} // namespace
