// What the pocket tests share: the stock bit library in a scratch folder,
// outlines in board units, and readers of the paths a pocket gives.
#pragma once

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "board/BoardScript.h"
#include "compiler/OperationGenerator.h"
#include "compiler/Piece.h"
#include "compiler/Script.h"
#include "core/Fio.h"
#include "geometry/PathList.h"
#include "geometry/Point2d.h"
#include "render/BoardRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <vector>

namespace PocketTest {

using TykMath::Point2d;
using Polyline = QList<Point2d>;
using Polylines = QList<QList<Point2d>>;

struct Pt {
    double x, y, z;
};

// The points of a path in board units: its start and every step's end.
inline std::vector<Pt> points(const Path* path)
{
    std::vector<Pt> out;
    const double s = path->scale();
    for (const Path::GridPoint& g : path->gridPoints())
        out.push_back({g.x / s, g.y / s, g.z / s});
    return out;
}

inline std::vector<Pt> allPoints(const PathList& list)
{
    std::vector<Pt> out;
    for (int i = 0; i < list.count(); ++i) {
        const std::vector<Pt> p = points(list.at(i));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

inline Polyline rect(double x, double y, double w, double h)
{
    return {Point2d(x, y), Point2d(x + w, y), Point2d(x + w, y + h), Point2d(x, y + h)};
}

inline Polyline reversedLine(Polyline line)
{
    std::reverse(line.begin(), line.end());
    return line;
}

inline double segmentDistance(const Point2d& p, const Point2d& a, const Point2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance from a point to the nearest edge of the polylines.
inline double wallDistance(const Polylines& lines, double x, double y)
{
    double best = std::numeric_limits<double>::infinity();
    const Point2d p(x, y);
    for (const Polyline& line : lines)
        for (qsizetype i = 0; i < line.size(); ++i)
            best = std::min(best, segmentDistance(p, line[i], line[(i + 1) % line.size()]));
    return best;
}

// Even-odd containment in the polylines.
inline bool inside(const Polylines& lines, double x, double y)
{
    bool in = false;
    for (const Polyline& line : lines)
        for (qsizetype i = 0, j = line.size() - 1; i < line.size(); j = i++) {
            const Point2d& a = line[i];
            const Point2d& b = line[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
    return in;
}

// The bytes a record writer writes; the writer must succeed.
inline QByteArray recordBytes(const std::function<bool(Fio*)>& body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(body(&fio)) << fio.errorText.toStdString();
    fio.close();
    return bytes;
}

// The stock bit library, read from a scratch copy of the stock file.
class StockBits : public ::testing::Test {
protected:
    QTemporaryDir work;
    QString oldCurrent;
    void SetUp() override
    {
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QFile::copy(QStringLiteral(HB_STOCK_BITS), work.filePath(QStringLiteral("hbbits.xml"))));
        QDir::setCurrent(work.path());
        BitManager::getInstance()->revert();
    }
    void TearDown() override { QDir::setCurrent(oldCurrent); }
    static Bit* stock(const char* name) { return BitManager::getInstance()->getBit(QString::fromUtf8(name)); }
    // The 1/8 in end mill: 0.125 in wide, 0.125 in passes, 0.05 in clean depth.
    static Bit* endMill() { return stock("1/8\" Cutting"); }
};

// The stock bits with the real renderer, builder and operation generator
// installed, as a compile through the board's entry needs them.
class CompilingStockBits : public StockBits {
protected:
    OperationGenerator gen;
    void SetUp() override
    {
        StockBits::SetUp();
        BoardRenderer::install();
        Script::install();
        Piece::setGenerator(&gen);
    }
    void TearDown() override
    {
        Piece::setGenerator(nullptr);
        BoardScript::setFactory({});
        StockBits::TearDown();
    }
};

} // namespace PocketTest
