// hb-storedemo: the demo account's purchased pattern for the web services'
// stand-in. The stand-in's seeded store lists "Oak leaf" (1001) under a
// checksum; the program draws the leaf as a pattern whose uuid is that
// checksum (the store knows a pattern by its uuid) and writes it where the
// stand-in's download route serves store id 1001 from.
//
//   hb-storedemo DOWNLOADS-FOLDER
#include "patterns/Pattern.h"
#include "platform/webservice/StoreRoutes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int DemoPattern = 1001;
constexpr int Side = 96;

// "0123456789abcdef0123456789abcdef" as a uuid; null when it is no such text.
QUuid uuidOf(const QString& hex)
{
    if (hex.size() != 32)
        return {};
    return QUuid::fromString(QStringLiteral("{%1-%2-%3-%4-%5}")
                                 .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12)));
}

// A leaf: a pointed oval raised to a rounded ridge, with a midrib and side
// veins cut into it.
std::vector<float> leaf()
{
    std::vector<float> cells(size_t(Side) * Side, 0.0f);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const double u = 2.0 * x / (Side - 1) - 1, v = 2.0 * y / (Side - 1) - 1;
            const double halfWidth = 0.55 * std::cos(v * 1.5707963);
            if (std::abs(v) > 0.95 || std::abs(u) >= halfWidth)
                continue;
            const double across = u / halfWidth;
            double height = std::sqrt(1.0 - across * across) * 0.8;
            const double vein = std::abs(std::fmod(v + std::abs(u) * 0.8 + 2.0, 0.3) - 0.15);
            if (std::abs(u) < 0.03 || vein < 0.02)
                height *= 0.6;
            cells[size_t(y) * Side + size_t(x)] = float(std::clamp(height, 0.0, 1.0) * 255);
        }
    }
    return cells;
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
    QString title, checksum;
    for (const QJsonValue& value : StoreRoutes::seededItems()) {
        const QJsonObject item = value.toObject();
        if (item.value(QStringLiteral("id")).toInt() == DemoPattern) {
            title = item.value(QStringLiteral("title")).toString();
            checksum = item.value(QStringLiteral("checksum")).toString();
        }
    }
    const QUuid uuid = uuidOf(checksum);
    if (title.isEmpty() || uuid.isNull()) {
        std::fprintf(stderr, "hb-storedemo: the seeded store has no pattern %d with a uuid checksum\n", DemoPattern);
        return 1;
    }
    const QString folder = QStringLiteral("%1/patterns/%2").arg(root).arg(DemoPattern);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const std::vector<float> cells = leaf();
    Pattern pattern(title, Side, Side, cells.data(), 255, 0, 0, 0, 0);
    pattern.body->uuid.fromUuid(uuid);
    const QString path = folder + QStringLiteral("/OakLeaf.ptn");
    if (!pattern.save(path)) {
        std::fprintf(stderr, "hb-storedemo: cannot write %s\n", qPrintable(path));
        return 1;
    }
    // What the catalogue scan will read back must be the listed uuid.
    Pattern back;
    QUuid read;
    if (!back.load(path, false) || !back.body || back.body->uuid.toUuid(&read) != 0 || read != uuid) {
        std::fprintf(stderr, "hb-storedemo: %s does not read back with its uuid\n", qPrintable(path));
        return 1;
    }
    return 0;
}
