// The simulator project copied beside a G-code file saved elsewhere: its
// "files" names the saved G-code, every other key stays, and a source that is
// no project leaves the copy already there as it was.
#include "compiler/Piece.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace simulatorprojecttest {

namespace {

// Writes the bytes and closes the file when it goes out of scope, so the data is on disk before
// the code under test reads it. The ASSERT macros leave put() alone, not the test that called it:
// after a failed write the failure is recorded and the test runs on.
void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// An unreadable file and an empty one both give an empty array, so callers compare the result with
// bytes that are not empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SimulatorProject, CopyNamesTheSavedGCodeAndKeepsEveryOtherKey)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Sign_Front_Good.camotics"));
    const QString destination = dir.filePath(QStringLiteral("Saved_Front_Good.camotics"));
    put(source, "{\"units\": \"metric\", \"resolution\": 0.508, \"tools\": {\"1\": {\"shape\": \"conical\"}},"
                " \"files\": [\"Sign_Front_Good.nc\", \"other.nc\"]}");
    // An empty string means success; a failure comes back as its message.
    ASSERT_TRUE(Piece::copySimulatorProject(source, destination, QStringLiteral("Saved_Front_Good.nc")).isEmpty());
    const QJsonObject copy = QJsonDocument::fromJson(contents(destination)).object();
    EXPECT_EQ(copy.value(QStringLiteral("files")).toArray(), QJsonArray{QStringLiteral("Saved_Front_Good.nc")});
    EXPECT_EQ(copy.value(QStringLiteral("units")).toString(), QStringLiteral("metric"));
    EXPECT_EQ(copy.value(QStringLiteral("resolution")).toDouble(), 0.508);
    EXPECT_EQ(copy.value(QStringLiteral("tools")).toObject().value(QStringLiteral("1")).toObject(),
              (QJsonObject{{QStringLiteral("shape"), QStringLiteral("conical")}}));
    // The four keys are units, resolution, tools and files; the count catches a key added to the
    // copy.
    EXPECT_EQ(copy.size(), 4);
}

TEST(SimulatorProject, SourceThatIsNoProjectIsRefusedAndTheOldCopyKept)
{
    const struct {
        const char* name;
        QByteArray bytes; // null: no source file
    } cases[] = {
        {"an array", "[{\"files\": []}]"},
        {"cut short", "{\"units\": \"imperial\", \"tools\": {"},
        {"trailing text", "{\"units\": \"imperial\"} x"},
        {"empty", ""},
        {"missing", QByteArray()},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Sign_Front_Good.camotics"));
        const QString destination = dir.filePath(QStringLiteral("Saved_Front_Good.camotics"));
        // QByteArray() is null and writes no source at all, while the "empty" case is non-null and
        // writes a file of zero bytes.
        if (!c.bytes.isNull())
            put(source, c.bytes);
        const QByteArray earlier("{\"files\": [\"Earlier.nc\"]}\n");
        put(destination, earlier);
        const QString failed = Piece::copySimulatorProject(source, destination, QStringLiteral("Saved.nc"));
        EXPECT_TRUE(failed.contains(source)) << c.name << ": " << failed.toStdString();
        // The comparison is byte for byte, final newline included, so even rewriting the same JSON
        // in another layout would fail.
        EXPECT_EQ(contents(destination), earlier) << c.name;
    }
}

} // namespace simulatorprojecttest
