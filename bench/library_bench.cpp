// Cost of the pattern library's storage: the collection text encoding of
// 16 MiB against Qt's Base64 of the same bytes, and the conversion of an
// older collection of 5,000 items of 64 KiB against copying its rows with
// one INSERT ... SELECT in one transaction.
#include "library/Database.h"
#include "library/LibraryCollectionDB.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <random>

namespace {

// The same length and seed give the same bytes in each run. Each byte is the low eight bits of one
// draw, and as all are overwritten the array need not be initialised.
QByteArray randomBytes(qsizetype n, unsigned seed)
{
    QByteArray bytes(n, Qt::Uninitialized);
    std::mt19937 rng(seed);
    for (char& c : bytes)
        c = char(rng());
    return bytes;
}

void EncodingVsBase64(benchmark::State& state)
{
    const QByteArray bytes = randomBytes(16 * 1024 * 1024, 1);
    // Both results live outside the two comparisons because decoding reads what the last encoding
    // round left in them.
    QString text;
    QByteArray base64;
    for (auto _ : state) {
        // Targets: at most 1.5 each, against Qt's Base64 of the same bytes in
        // interleaved rounds.
        const BenchStats::Comparison encode = BenchReport::interleaved(
            state, "ratio_encode", "QByteArray::toBase64", BenchReport::GoalEnum::AtMost, 1.5, 5,
            [&] { text = Database::binaryEncode(bytes); }, [&] { base64 = bytes.toBase64(); });
        // Has to follow the encoding. Both sides compare their result with the original bytes, so
        // that cost is the same in each and pulls the ratio a little towards 1.
        const BenchStats::Comparison decode = BenchReport::interleaved(
            state, "ratio_decode", "QByteArray::fromBase64", BenchReport::GoalEnum::AtMost, 1.5, 5,
            [&] {
                if (Database::binaryDecode(text) != bytes)
                    state.SkipWithError("round trip differs");
            },
            [&] {
                if (QByteArray::fromBase64(base64) != bytes)
                    state.SkipWithError("round trip differs");
            });
        state.SetIterationTime(encode.work.wall + decode.work.wall);
        state.counters["encode_ms"] = encode.work.wall * 1000.0;
        state.counters["decode_ms"] = decode.work.wall * 1000.0;
        state.counters["toBase64_ms"] = encode.reference.wall * 1000.0;
        state.counters["fromBase64_ms"] = decode.reference.wall * 1000.0;
        // Formed from the summed times, so the slower direction weighs more than it would in a
        // mean of the two ratios.
        state.counters["ratio"] =
            (encode.work.wall + decode.work.wall) / (encode.reference.wall + decode.reference.wall);
    }
}

constexpr int itemCount = 5000;
constexpr int itemTextSize = 64 * 1024;

// Shared by the source and the copy: INSERT ... SELECT * matches columns by position, so both
// tables need the same ones in the same order.
const char* const itemTable = "CREATE TABLE Item (ID INTEGER PRIMARY KEY, CategoryID INTEGER, Type VARCHAR(50), "
                              "Header TEXT, Detail TEXT, Name VARCHAR(50), Desc VARCHAR(500), "
                              "DateCreated VARCHAR(50), DateChanged VARCHAR(50))";

// Stops at the first statement that fails. Those before it stay in effect unless the caller has a
// transaction open.
bool execAll(QSqlDatabase& db, const QStringList& statements)
{
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            return false;
    }
    return true;
}

// An older collection: a few categories and 5,000 items whose Detail holds
// 64 KiB of encoded text.
bool makeSource(const QString& path)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-source"));
        db.setDatabaseName(path);
        // The chain ends by opening a transaction, so the 5,000 inserts are committed together;
        // otherwise SQLite would commit each row on its own. Categories 1 and 3 are their own
        // parents, and category 2, which takes the items, lies under 1.
        ok = db.open() &&
             execAll(db, {"CREATE TABLE Category (ID INTEGER PRIMARY KEY, Parent INTEGER, Name VARCHAR(50))",
                          itemTable,
                          "CREATE TABLE Tag (ID INTEGER PRIMARY KEY, Name VARCHAR(32), Value VARCHAR(500))",
                          "INSERT INTO Category VALUES (1, 1, 'Top'), (2, 1, 'Leaves'), (3, 3, 'Self')"}) &&
             db.transaction();
        QSqlQuery insert(db);
        // Prepared once and bound again for each row. The placeholders 0 to 3 are ID, Header,
        // Detail and Name; the other columns are constants.
        ok = ok && insert.prepare("INSERT INTO Item VALUES (?, 2, 'Pattern', ?, ?, ?, '', "
                                  "'2020-01-01T00:00:00.000', NULL)");
        const QString header = Database::binaryEncode(randomBytes(300, 2));
        for (int i = 1; ok && i <= itemCount; ++i) {
            // The seed is the item's number, so details differ from row to row while the header is
            // the same in all. 65,536 × 3 / 4 = 49,152 bytes are encoded, and the text is then cut
            // to at most 65,533 characters.
            QString detail = Database::binaryEncode(randomBytes(itemTextSize * 3 / 4, unsigned(i)));
            detail.truncate(itemTextSize - 3);
            insert.bindValue(0, i);
            insert.bindValue(1, header);
            insert.bindValue(2, detail);
            insert.bindValue(3, QStringLiteral("item %1").arg(i));
            ok = insert.exec();
        }
        // Committed only if every insert succeeded.
        ok = ok && db.commit();
        db.close();
    }
    // Qt wants no connection or query object left when a connection is removed, which is why they
    // all live in the inner block above.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-source"));
    return ok;
}

// The reference: the same rows copied by SQLite alone.
bool insertSelect(const QString& from, const QString& to)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-copy"));
        db.setDatabaseName(to);
        ok = db.open() && execAll(db, {itemTable});
        QSqlQuery attach(db);
        // The path is bound and not pasted into the statement, so quotes in it need no escaping.
        ok = ok && attach.prepare(QStringLiteral("ATTACH DATABASE ? AS source"));
        attach.addBindValue(from);
        // The copy runs in a transaction of its own. DETACH waits for the commit, because SQLite
        // does not detach a database in the middle of a transaction.
        ok = ok && attach.exec() && db.transaction() &&
             execAll(db, {"INSERT INTO Item SELECT * FROM source.Item"}) && db.commit() &&
             execAll(db, {"DETACH DATABASE source"});
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-copy"));
    return ok;
}

void ConvertVsInsertSelect(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("old.mpn"));
    // Built once, before the rounds; both sides read this same file.
    if (!makeSource(source)) {
        state.SkipWithError("cannot build the source");
        return;
    }
    const QString target = dir.filePath(QStringLiteral("new.mpn5"));
    const QString copy = dir.filePath(QStringLiteral("copy.mpn5"));
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "convert_collection", "plain insert-select copy", BenchReport::GoalEnum::AtMost, 2, 3,
            [&](BenchStats::Stopwatch& w) {
                // Only the span between start and stop counts, so checking the result and deleting
                // the file stay out of the time.
                w.start();
                const bool converted = LibraryCollectionDB::convert(source, target);
                w.stop();
                if (!converted)
                    state.SkipWithError("convert failed");
                QFile::remove(target);
            },
            [&](BenchStats::Stopwatch& w) {
                w.start();
                const bool copied = insertSelect(source, copy);
                w.stop();
                if (!copied)
                    state.SkipWithError("copy failed");
                // The next round's CREATE TABLE would fail on a copy left behind.
                QFile::remove(copy);
            });
        state.SetIterationTime(c.work.wall);
        state.counters["convert_ms"] = c.work.wall * 1000.0;
        state.counters["insert_select_ms"] = c.reference.wall * 1000.0;
    }
}

} // namespace

BENCHMARK(EncodingVsBase64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ConvertVsInsertSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Freed blocks are kept for the next round instead of being handed back
    // to the system: otherwise every round pays the first touches of fresh
    // pages, which cost the machine (twice as many for the two-byte text as
    // for Base64) and not the encoding.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    // Qt loads its SQLite driver as a plugin, which needs the application object, so this precedes
    // the benchmarks that open databases.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
