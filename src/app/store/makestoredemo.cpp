// hb-storedemo: the demo account's purchased collection for the web
// services' stand-in, "Birds" (3001) of its seeded store: a collection
// database of a few drawn birds in two categories, written where the
// stand-in's download route serves the store id's collection from
// ("patterns/3001/3001.mpn5").
//
//   hb-storedemo DOWNLOADS-FOLDER
#include "core/Fio.h"
#include "library/Database.h"
#include "patterns/Pattern.h"
#include "platform/webservice/StoreRoutes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Builds a SQLite collection file for one item of the seeded store and places it in a downloads
// folder. The entry point finds the item's title by id, empties and recreates the item's folder,
// then passes path and title on to be written as tag, category and item rows. Each pattern starts
// as a grid of heights, becomes a Pattern, is saved into two memory buffers and ends as encoded
// text in its row. The exit code is 2 for wrong arguments and 1 for an item not found or a
// database that could not be written.
constexpr int DemoCollection = 3001;
constexpr int Side = 96;

// A bird seen from the side: a round body, a smaller head ahead of it and a
// tail behind, each a dome; `head` and `tail` shift and size the parts.
std::vector<float> bird(double head, double tail)
{
    std::vector<float> cells(size_t(Side) * Side, 0.0f);
    // Height of a half sphere of radius r at (cx, cy): 1 at the centre, 0 from the rim outwards.
    // At half the radius d is 0.25 and the height about 0.87; the d < 1 test keeps the root's
    // argument positive.
    const auto dome = [](double u, double v, double cx, double cy, double r) {
        const double d = ((u - cx) * (u - cx) + (v - cy) * (v - cy)) / (r * r);
        return d < 1.0 ? std::sqrt(1.0 - d) : 0.0;
    };
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            // Maps cells 0 to 95 onto -1 to 1 with both ends included, which is why the divisor is
            // Side - 1.
            const double u = 2.0 * x / (Side - 1) - 1, v = 2.0 * y / (Side - 1) - 1;
            // The higher part wins instead of the two adding up, so head and body merge without a
            // bump where they overlap. A larger `head` both lowers and widens the head: 0.15 moves
            // its centre from v = -0.35 to -0.20 and its radius from 0.25 to 0.325.
            double height = std::max(dome(u, v, 0.0, 0.1, 0.5), 0.8 * dome(u, v, 0.45, -0.35 + head, 0.25 + head / 2));
            // The tail: a wedge behind the body.
            if (u < -0.4 && u > -0.95 && std::abs(v - 0.2) < (-0.4 - u) * tail)
                height = std::max(height, 0.4);
            // The body's peak of 1 becomes 229.5, within the full scale of 255 that the Pattern is
            // given later. Cells are stored row by row.
            cells[size_t(y) * Side + size_t(x)] = float(std::clamp(height * 0.9, 0.0, 1.0) * 255);
        }
    }
    return cells;
}

// The collection database as the library keeps one: its title tag, the
// category tree and one item per pattern (header and detail records).
bool writeCollection(const QString& path, const QString& title)
{
    struct Entry {
        int category;
        const char* name;
        double head, tail;
    };
    // The first number must be the ID of a row in the category list below.
    const Entry entries[] = {{2, "Finch", 0.0, 0.6}, {2, "Robin", 0.05, 0.4}, {3, "Owl", 0.15, 0.2}};
    // The tables are created unconditionally, so one left from an earlier run would make CREATE
    // TABLE fail.
    QFile::remove(path);
    bool ok = true;
    {
        // The connection and its query live in an inner block so that both are destroyed before
        // removeDatabase, which Qt requires to be called with no open query on the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storedemo"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("CREATE TABLE Tag (Name TEXT, Value TEXT)")) &&
             q.exec(QStringLiteral("CREATE TABLE Category (ID INTEGER PRIMARY KEY, Parent INTEGER, Name TEXT)")) &&
             q.exec(QStringLiteral("CREATE TABLE Item (ID INTEGER PRIMARY KEY, CategoryID INTEGER, Type TEXT, "
                                   "Header TEXT, Detail TEXT, Name TEXT)"));
        if (ok) {
            q.prepare(QStringLiteral("INSERT INTO Tag (Name, Value) VALUES ('title', ?)"));
            q.addBindValue(title);
            ok = q.exec();
        }
        // Parent 0 matches no row, which makes "Birds" the root of the other two.
        const struct {
            int id, parent;
            const char* name;
        } categories[] = {{1, 0, "Birds"}, {2, 1, "Songbirds"}, {3, 1, "Birds of prey"}};
        for (const auto& c : categories) {
            if (!ok)
                break;
            q.prepare(QStringLiteral("INSERT INTO Category (ID, Parent, Name) VALUES (?, ?, ?)"));
            q.addBindValue(c.id);
            q.addBindValue(c.parent);
            q.addBindValue(QString::fromLatin1(c.name));
            ok = q.exec();
        }
        int id = 1;
        for (const Entry& e : entries) {
            if (!ok)
                break;
            const std::vector<float> cells = bird(e.head, e.tail);
            Pattern pattern(QString::fromLatin1(e.name), Side, Side, cells.data(), 255, 0, 0, 0, 0);
            QByteArray header, detail;
            QBuffer h(&header), d(&detail);
            ok = h.open(QIODevice::WriteOnly) && d.open(QIODevice::WriteOnly);
            if (ok) {
                // The two writers end with this block, before the byte arrays are encoded for the
                // row.
                Fio headerFio(h, Fio::Write), detailFio(d, Fio::Write);
                ok = pattern.save(&headerFio, &detailFio);
            }
            q.prepare(QStringLiteral(
                "INSERT INTO Item (ID, CategoryID, Type, Header, Detail, Name) VALUES (?, ?, 'Pattern', ?, ?, ?)"));
            q.addBindValue(id++);
            q.addBindValue(e.category);
            q.addBindValue(Database::binaryEncode(header));
            q.addBindValue(Database::binaryEncode(detail));
            q.addBindValue(QString::fromLatin1(e.name));
            // A pattern that failed to save leaves ok false, so its row is bound but not inserted
            // and the loop stops at the next bird.
            ok = ok && q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("storedemo"));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hb-storedemo DOWNLOADS-FOLDER\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QString collection;
    for (const QJsonValue& value : StoreRoutes::seededItems()) {
        const QJsonObject item = value.toObject();
        if (item.value(QStringLiteral("id")).toInt() == DemoCollection)
            collection = item.value(QStringLiteral("title")).toString();
    }
    // An item with an empty title ends here too, the same as an id that was not found.
    if (collection.isEmpty()) {
        std::fprintf(stderr, "hb-storedemo: the seeded store has no collection %d\n", DemoCollection);
        return 1;
    }
    const QString folder = QStringLiteral("%1/patterns/%2").arg(root).arg(DemoCollection);
    // Everything in this item's folder is deleted, not just the database; folders of other ids are
    // untouched.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = QStringLiteral("%1/%2.mpn5").arg(folder).arg(DemoCollection);
    if (!writeCollection(path, collection)) {
        std::fprintf(stderr, "hb-storedemo: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
