// The journey of a new user's first carve, on the program as it ships: two
// sessions of the real program in one profile against the web services'
// stand-in, driven with real input events. The first designs a board, writes
// its G-code and saves it; the second starts again, opens the board and
// reads its carving list. The G-code must pass LinuxCNC's interpreter with
// every move on the board, and the reopened board must hold the carvings the
// saved file holds.
#include "Journey.h"
#include "app/RunProfile.h"

#include "GlEnvironment.h"
#include "Rs274.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "board/ProjectFile.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "curves/SplineOutlineProvider.h"
#include "paths/SmPath.h"
#include "shapes/ShapeCarvingOps.h"
#include "shapes/ShapeSurfaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include <signal.h>
#include <unistd.h>

namespace {

struct Report {
    QStringList okSteps;
    QString failure;
    QMap<QString, QString> facts;
    QString text;
};

Report readReport(const QString& path)
{
    Report r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        r.failure = QStringLiteral("no report at ") + path;
        return r;
    }
    r.text = QString::fromUtf8(f.readAll());
    for (const QString& line : r.text.split(QLatin1Char('\n'))) {
        static const QRegularExpression ok(QStringLiteral("^step (.*) ok$"));
        static const QRegularExpression failed(QStringLiteral("^step (.*) failed: (.*)$"));
        static const QRegularExpression fact(QStringLiteral("^fact (\\S+) (.*)$"));
        if (const auto m = ok.match(line); m.hasMatch())
            r.okSteps << m.captured(1);
        else if (const auto m2 = failed.match(line); m2.hasMatch())
            r.failure = m2.captured(1) + QStringLiteral(": ") + m2.captured(2);
        else if (const auto m3 = fact.match(line); m3.hasMatch())
            r.facts[m3.captured(1)] = m3.captured(2);
    }
    return r;
}

class JourneyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(GlEnvironment::start(&error)) << error.toStdString();
        output = QStringLiteral(HB_JOURNEY_OUTPUT);
        QDir(output).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(output));
        profile = QDir::tempPath() + QStringLiteral("/journey-profile");
    }

    // One session of the program through hb-run, as "make run" starts it.
    Report session(const QString& name)
    {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setStandardOutputFile(output + QStringLiteral("/") + name + QStringLiteral(".out"));
        // hb-run, the program and the stand-in service it starts share a
        // process group of their own, so that a session that hangs is ended
        // whole, leaving nothing that writes into the next session's folder.
        run.setChildProcessModifier([] { ::setpgid(0, 0); });
        run.start(QStringLiteral(HB_RUN_PROGRAM),
                  {QStringLiteral("--profile"), profile, QStringLiteral("--program"),
                   QCoreApplication::applicationFilePath(), QStringLiteral("--"), QStringLiteral("--journey"), name,
                   output});
        if (!run.waitForStarted(20000))
            return {{}, QStringLiteral("hb-run did not start"), {}, {}};
        // Generous: on a loaded machine and software GL each edit re-renders the board.
        // The steps wait for what they need, not for a time; this only ends
        // a session that hangs. A session takes about 7 minutes on a quiet
        // machine, but past 15 on one running three times as many processes
        // as it has cores (a cold build's tests beside other builds). Under
        // the thread checker the program runs several times slower again.
#if defined(__SANITIZE_THREAD__)
        constexpr int sessionMs = 90 * 60 * 1000;
#else
        constexpr int sessionMs = 45 * 60 * 1000;
#endif
        const bool ended = run.waitForFinished(sessionMs);
        if (!ended) {
            ::kill(-static_cast<pid_t>(run.processId()), SIGKILL);
            run.waitForFinished(5000);
        }
        Report r = readReport(output + QStringLiteral("/report-") + name + QStringLiteral(".txt"));
        if (r.failure.isEmpty() && !ended)
            r.failure = QStringLiteral("the session did not end within %1 minutes").arg(sessionMs / 60000);
        else if (r.failure.isEmpty() && (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0))
            r.failure = QStringLiteral("the program ended with status %1").arg(run.exitCode());
        return r;
    }

    QString output;
    QString profile;
};

// The names of the carvings a project file holds, read by the project's reader.
QStringList savedCarvings(const QString& path, QString* error)
{
    // The reader takes text and vector outlines through the curve layer, as
    // the program's start-up installs it,
    SplineOutlineProvider::installSplineOutlines();
    // And the edge profile's surface kind, and the envelope of the bent text.
    ShapeSurfaces::install();
    ShapeCarvingOps::install();
    std::unique_ptr<Board> board(ProjectFile::open(path, error));
    QStringList names;
    if (!board)
        return names;
    for (int f = 0; f < Board::FaceCount; ++f) {
        CarvingNodeIterator it(board->rootList(f), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            names << static_cast<Carving*>(n)->name;
    }
    names.sort();
    return names;
}

// The painted box of an SVG fixture, as rsvg-convert measured it (FACTS.txt
// beside the fixtures), in the drawing's units.
QRectF svgInkBox(const QString& file)
{
    QFile f(QStringLiteral(HB_SVG_FIXTURES "/FACTS.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() == 6 && w[0] == file && w[1] == QLatin1String("ink"))
            return QRectF(w[2].toDouble(), w[3].toDouble(), w[4].toDouble(), w[5].toDouble());
    }
    return {};
}

// The words of the line of a facts file (written beside another program's
// fixtures) that starts with the file's name.
QStringList factsLine(const QString& facts, const QString& name)
{
    QFile f(facts);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(name + QLatin1Char(' ')))
            return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return {};
}

// The cutting moves of a long program (millions of moves, more than the
// interpreter's output is worth holding), read line by line: the box of the
// feed moves' end points below the stock top and the deepest of them, for a
// program of the absolute linear moves the inch machine writes (G0 and G1 with
// X, Y and Z words, modal). Anything else (arcs, relative moves, metric units)
// is an error, so that a program this reader would misread is not judged.
struct GcodeCuts {
    QRectF box;
    double deepest = 0;
    long long feeds = 0;
    QString error;
};

GcodeCuts cutsOf(const QString& path)
{
    GcodeCuts out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        out.error = QStringLiteral("cannot read ") + path;
        return out;
    }
    static const QRegularExpression word(QStringLiteral("([A-Z])\\s*(-?[0-9]*\\.?[0-9]+)"));
    static const QRegularExpression comment(QStringLiteral("\\(.*\\)|;.*$"));
    double x = 0, y = 0, z = 0, x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    int motion = -1;
    bool inches = false;
    while (!f.atEnd()) {
        QString line = QString::fromLatin1(f.readLine()).toUpper();
        line.remove(comment);
        bool moved = false;
        for (auto it = word.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const QChar letter = m.captured(1).at(0);
            const double v = m.captured(2).toDouble();
            if (letter == u'G') {
                const int g = int(std::lround(v));
                if (g == 0 || g == 1)
                    motion = g;
                else if (g == 20)
                    inches = true;
                else if (g == 2 || g == 3 || g == 21 || g == 91) {
                    out.error = QStringLiteral("G%1 in: %2").arg(g).arg(line.trimmed());
                    return out;
                }
            } else if (letter == u'X' || letter == u'Y' || letter == u'Z') {
                (letter == u'X' ? x : letter == u'Y' ? y : z) = v;
                moved = true;
            }
        }
        if (!moved || motion != 1 || z >= 0)
            continue;
        ++out.feeds;
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
        out.deepest = std::min(out.deepest, z);
    }
    if (!inches)
        out.error = QStringLiteral("no G20: not an inch program");
    if (out.feeds > 0)
        out.box = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    return out;
}

// One feed move's end point, inches, in the program's order.
struct Feed {
    double x, y, z;
    bool rapid;
};

std::vector<Feed> movesOf(const rs274::RsRun& rs)
{
    std::vector<Feed> out;
    for (const rs274::Canon& c : rs.calls) {
        if (c.name == QLatin1String("STRAIGHT_FEED") && c.args.size() >= 3)
            out.push_back({c.args[0], c.args[1], c.args[2], false});
        else if (c.name == QLatin1String("STRAIGHT_TRAVERSE") && c.args.size() >= 3)
            out.push_back({c.args[0], c.args[1], c.args[2], true});
        // An arc's end: first and second axis, then the centre, the turn and z.
        else if (c.name == QLatin1String("ARC_FEED") && c.args.size() >= 6)
            out.push_back({c.args[0], c.args[1], c.args[5], false});
    }
    return out;
}

// A cut figure of the saved design in the G-code's inches (its y runs up from
// the board's bottom edge, the board's down from its top, across the 8 in
// board): the outline its cut follows, the holding tabs the design gives it
// (each the points of a tab: a cut's anchor, or a tab line laid across a
// cut-out's outline), and how far inside the outline the cutter's centre goes through
// the board: the bit's radius, the sloped edge of a feathered cut-out, and
// a tolerance.
struct CutFigure {
    std::vector<QPointF> outline;
    QRectF box;
    double reach = 0;
    std::vector<std::vector<QPointF>> tabs;
};

QPointF gcodePoint(double x, double y, double unitsPerInch)
{
    return {x / unitsPerInch, 8 - y / unitsPerInch};
}

std::vector<QPointF> outlinePoints(Carving* carving, double unitsPerInch, int count)
{
    std::vector<QPointF> points;
    SmPath* path = carving->getSmPath();
    const double length = path ? path->preciseLength() : 0;
    for (int i = 0; length > 0 && i < count; ++i) {
        double x = 0, y = 0;
        if (path->getPointAtPreciseDistance(length * i / count, x, y) >= 0)
            points.push_back(gcodePoint(x, y, unitsPerInch));
    }
    return points;
}

bool insideOf(const std::vector<QPointF>& polygon, QPointF p)
{
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QPointF a = polygon[i], b = polygon[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

double distanceTo(const std::vector<QPointF>& polygon, QPointF p)
{
    double best = 1e9;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QPointF a = polygon[j], d = polygon[i] - polygon[j];
        const double l = QPointF::dotProduct(d, d);
        const double u = l > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / l, 0.0, 1.0) : 0.0;
        const QPointF q = a + u * d - p;
        best = std::min(best, std::hypot(q.x(), q.y()));
    }
    return best;
}

QRectF boxOf(const std::vector<QPointF>& points)
{
    QRectF box;
    for (const QPointF& p : points)
        box = box.isNull() ? QRectF(p, QSizeF(1e-9, 1e-9)) : box.united(QRectF(p, QSizeF(1e-9, 1e-9)));
    return box;
}

// The figure of the saved board at the extent the journey noted ("x0 y0 x1
// y1 thickness", board inches): the cut path drawn there, its tabs its cut's
// anchors; or the feathered cut-out grown round it, its tabs the tab lines
// laid across its outline. Empty when the board holds neither.
std::optional<CutFigure> cutFigureAt(Board& board, const QString& fact)
{
    const QStringList f = fact.split(QLatin1Char(' '));
    if (f.size() != 5)
        return std::nullopt;
    const QRectF noted(QPointF(f[0].toDouble(), f[1].toDouble()), QPointF(f[2].toDouble(), f[3].toDouble()));
    const double u = board.unitsPerInch();
    std::vector<Carving*> carvings;
    CarvingNodeIterator it(board.rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        carvings.push_back(static_cast<Carving*>(n));
    auto boxOfCarving = [u](Carving* c) {
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        return QRectF(x / u, y / u, w / u, h / u);
    };
    // The stock cutting bit (1/8 in) cuts a path that names no bit of its own.
    auto bitRadius = [](const Cut* cut) { return (cut->bit ? cut->bit->width() : 0.125) / 2; };
    const double tolerance = 0.05;
    for (Carving* c : carvings) {
        const Cut* cut = c->currentCut;
        const QRectF box = boxOfCarving(c);
        if (!cut || cut->tabCount() == 0 || std::abs(box.left() - noted.left()) > 0.02 ||
            std::abs(box.top() - noted.top()) > 0.02 || std::abs(box.right() - noted.right()) > 0.02 ||
            std::abs(box.bottom() - noted.bottom()) > 0.02)
            continue;
        CutFigure figure;
        figure.outline = outlinePoints(c, u, 360);
        figure.box = boxOf(figure.outline);
        figure.reach = bitRadius(cut) + c->feather / u + tolerance;
        for (int i = 0; i < cut->tabCount(); ++i)
            figure.tabs.push_back({gcodePoint(cut->tabAnchor(i).x, cut->tabAnchor(i).y, u)});
        return figure;
    }
    Carving* grown = nullptr;
    for (Carving* c : carvings) {
        const Cut* cut = c->currentCut;
        const QRectF box = boxOfCarving(c);
        if (c->region && cut && cut->fullDepth && box.contains(noted) &&
            (!grown || box.width() < boxOfCarving(grown).width()))
            grown = c;
    }
    if (!grown)
        return std::nullopt;
    CutFigure figure;
    figure.outline = outlinePoints(grown, u, 360);
    figure.box = boxOf(figure.outline);
    figure.reach = bitRadius(grown->currentCut) + grown->feather / u + tolerance;
    for (Carving* c : carvings) {
        if (c == grown || c->region || c->carvingType() != Carving::VectorOutline)
            continue;
        // The cut-out lays each short tab line from near the figure to just
        // past its grown outline.
        const std::vector<QPointF> line = outlinePoints(c, u, 16);
        const QRectF within = figure.box.adjusted(-0.1, -0.1, 0.1, 0.1);
        if (line.size() >= 2 && within.contains(line.front()) && within.contains(line.back()))
            figure.tabs.push_back(line);
    }
    return figure;
}

// What the G-code does round one cut figure. Every 10-degree sector about the
// outline's middle is cut: the cutter's centre goes through the board inside
// the outline within the figure's reach of it, or, in a sector a tab holds
// (or one beside it), at least down to a tab's top (an eighth of an inch at
// most above the bottom, with room for a wedge's ramp). Tab stretches are
// runs of the through cut where the bit rises to a tab's top and goes down
// again within a short run; each is held against the design's tabs.
struct CutOutSeen {
    int through = 0;
    double farthest = 0;  // of the through moves beyond the figure's outline, inches
    QStringList uncut;    // the sectors cut neither through nor to a tab's top along the outline, "30-40"
    int tabsHeld = 0;     // the design's tabs a tab stretch stands at (within a quarter inch)
    int strayTabs = 0;    // tab stretches at no tab of the design
};

CutOutSeen cutOutIn(const std::vector<Feed>& moves, const CutFigure& figure, double thickness)
{
    CutOutSeen seen;
    const double t = thickness;
    const QPointF centre = figure.box.center();
    auto sectorOf = [&](QPointF p) {
        const double a = std::atan2(p.y() - centre.y(), p.x() - centre.x()) * 180 / M_PI;
        return int(std::floor((a < 0 ? a + 360 : a) / 10)) % 36;
    };
    std::array<bool, 36> held{};
    for (const auto& tab : figure.tabs)
        for (const QPointF& p : tab)
            for (int d : {-1, 0, 1})
                held[size_t((sectorOf(p) + d + 36) % 36)] = true;
    const QRectF near = figure.box.adjusted(-0.3, -0.3, 0.3, 0.3);
    auto around = [&](const Feed& m) { return !m.rapid && near.contains(m.x, m.y); };
    auto through = [t](const Feed& m) { return m.z <= -t + 1e-3; };
    const double tabTop = -t + 0.25;
    std::array<bool, 36> cutThrough{}, cutToTab{};
    for (size_t i = 1; i < moves.size(); ++i) {
        const Feed &a = moves[i - 1], &b = moves[i];
        if (!around(a) || !around(b) || a.z > tabTop || b.z > tabTop)
            continue;
        const bool deep = through(a) && through(b);
        if (through(b)) {
            ++seen.through;
            if (!insideOf(figure.outline, {b.x, b.y}))
                seen.farthest = std::max(seen.farthest, distanceTo(figure.outline, {b.x, b.y}));
        }
        // Points of the move every fiftieth of an inch.
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const int steps = std::max(1, int(length / 0.02));
        for (int k = 0; k <= steps; ++k) {
            const QPointF p(a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps);
            const size_t s = size_t(sectorOf(p));
            if (cutThrough[s] || (!deep && cutToTab[s]))
                continue;
            if (insideOf(figure.outline, p) && distanceTo(figure.outline, p) <= figure.reach)
                (deep ? cutThrough : cutToTab)[s] = true;
        }
    }
    for (size_t s = 0; s < 36; ++s)
        if (!cutThrough[s] && !(held[s] && cutToTab[s]))
            seen.uncut << QStringLiteral("%1-%2").arg(s * 10).arg(s * 10 + 10);
    // Tab stretches: through, up to a tab's top, through again.
    std::vector<QPointF> tops;
    int state = 0;
    double run = 0;
    Feed top{}, last{};
    for (const Feed& m : moves) {
        if (!around(m)) {
            state = 0;
        } else if (state == 0) {
            state = through(m) ? 1 : 0;
        } else if (state == 1) {
            // A wedge tab ramps up to its top: the ramp's moves keep the watch.
            if (m.z >= -t + 0.05 && m.z <= tabTop) {
                state = 2;
                run = 0;
                top = m;
            } else if (m.z > tabTop) {
                state = 0;
            }
        } else {
            run += std::hypot(m.x - last.x, m.y - last.y);
            if (through(m)) {
                if (run <= 0.4)
                    tops.emplace_back(top.x, top.y);
                state = 1;
            } else if (m.z > tabTop || run > 0.4) {
                state = 0;
            }
        }
        last = m;
    }
    std::vector<bool> standsAt(figure.tabs.size(), false);
    for (const QPointF& p : tops) {
        bool atTab = false;
        for (size_t i = 0; i < figure.tabs.size(); ++i)
            if (distanceTo(figure.tabs[i].size() > 1 ? figure.tabs[i] : std::vector<QPointF>{figure.tabs[i][0], figure.tabs[i][0]}, p) <= 0.25) {
                standsAt[i] = true;
                atTab = true;
            }
        if (!atTab)
            ++seen.strayTabs;
    }
    seen.tabsHeld = int(std::count(standsAt.begin(), standsAt.end(), true));
    return seen;
}

// A copy of the G-code beside it, named `name`, with the depth of each feed
// move the rule picks set to what it gives (every feed line of ours names
// X, Y and Z).
QString depthsRewritten(const QString& gcode, const QString& name,
                        const std::function<std::optional<double>(double x, double y, double z)>& depth)
{
    QFile in(gcode);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression feed(QStringLiteral("^G1 X(\\S+) Y(\\S+) Z(\\S+)(.*)$"));
    QStringList lines = QString::fromLatin1(in.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (const QRegularExpressionMatch m = feed.match(line); m.hasMatch())
            if (const std::optional<double> z = depth(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()))
                line = QStringLiteral("G1 X%1 Y%2 Z%3%4").arg(m.captured(1), m.captured(2)).arg(*z, 0, 'f', 6).arg(m.captured(4));
    const QString copy = QFileInfo(gcode).dir().filePath(name);
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    out.write(lines.join(QLatin1Char('\n')).toLatin1());
    return copy;
}

} // namespace

TEST_F(JourneyTest, FirstCarveFromANewBoardToTheReopenedProject)
{
    const Report design = session(QStringLiteral("design"));
    EXPECT_TRUE(design.failure.isEmpty()) << design.failure.toStdString() << "\n"
                                          << design.text.toStdString() << "\nscreenshots in "
                                          << output.toStdString();
    ASSERT_TRUE(design.okSteps.contains(QStringLiteral("quit"))) << design.text.toStdString();

    // The G-code: LinuxCNC's interpreter accepts it, and every feed move lies
    // on the 12 x 8 x 0.75 in board.
    const QString gcode = design.facts.value(QStringLiteral("gcode"));
    ASSERT_TRUE(QFileInfo::exists(gcode)) << gcode.toStdString();
    ASSERT_TRUE(QFileInfo(rs274::rs274Binary()).isExecutable())
        << "rs274 is not unpacked in " << rs274::rs274Root().toStdString() << " (scripts/install-deps)";
    const rs274::RsRun rs = rs274::interpret(gcode);
    ASSERT_EQ(rs.exitCode, 0) << rs.errors.toStdString();
    int moves = 0;
    for (const char* kind : {"STRAIGHT_FEED", "ARC_FEED", "STRAIGHT_TRAVERSE"})
        for (const rs274::Canon& c : rs.of(kind)) {
            ASSERT_GE(c.args.size(), 3u);
            ++moves;
            if (QLatin1String(kind) == QLatin1String("STRAIGHT_TRAVERSE"))
                continue;
            EXPECT_GE(c.args[0], -1e-3) << kind;
            EXPECT_LE(c.args[0], 12 + 1e-3) << kind;
            EXPECT_GE(c.args[1], -1e-3) << kind;
            EXPECT_LE(c.args[1], 8 + 1e-3) << kind;
            // A cut-out pierces the board: its last pass may go a little
            // below the bottom (0.75 in), into the spoil board, never deeper.
            EXPECT_GE(c.args[2], -0.75 - 0.1) << kind;
        }
    EXPECT_GT(moves, 0);

    // The drawing of transformed shapes, carved on a 12 x 8 in board of its
    // own: its cuts span the box rsvg-convert paints for it, fitted into 90 %
    // of the board, widened or narrowed alike on every side by the bit (the
    // drawing reaches each side of its box along an edge or a curve, never
    // at a corner, which an inside cut would move further).
    const QString svgGcode = design.facts.value(QStringLiteral("svg-transforms-gcode"));
    ASSERT_TRUE(QFileInfo::exists(svgGcode)) << svgGcode.toStdString();
    const QRectF ink = svgInkBox(QStringLiteral("journey.svg"));
    ASSERT_GT(ink.width(), 0);
    const double fit = std::min(0.9 * 12 / ink.width(), 0.9 * 8 / ink.height());
    const rs274::RsRun cuts = rs274::interpret(svgGcode);
    ASSERT_EQ(cuts.exitCode, 0) << cuts.errors.toStdString();
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    // The cutting moves' end points: a straight feed is (x, y, z, ...), an
    // arc (x, y, centre x, centre y, turn, z, ...).
    for (const char* kind : {"STRAIGHT_FEED", "ARC_FEED"})
        for (const rs274::Canon& c : cuts.of(kind)) {
            const size_t z = QLatin1String(kind) == QLatin1String("ARC_FEED") ? 5 : 2;
            if (c.args.size() > z && c.args[z] < 0) {
                x1 = std::min(x1, c.args[0]);
                x2 = std::max(x2, c.args[0]);
                y1 = std::min(y1, c.args[1]);
                y2 = std::max(y2, c.args[1]);
            }
        }
    ASSERT_LT(x1, x2);
    const double wider = (x2 - x1) - fit * ink.width(), taller = (y2 - y1) - fit * ink.height();
    EXPECT_NEAR(wider, taller, 0.05) << (x2 - x1) << " x " << (y2 - y1) << " for " << fit * ink.width() << " x "
                                     << fit * ink.height();
    EXPECT_GT(wider, -0.6);
    EXPECT_LT(wider, 0.6);
    EXPECT_EQ(design.facts.value(QStringLiteral("svg-transforms-carvings")), QStringLiteral("5"));

    // The photo's trace, carved on a 12 x 8 x 0.75 in board of its own: one
    // outline per sub-path potrace wrote. The import fits it into 90 % of the
    // board 5 % in from the board's top left corner (in the G-code, y runs up
    // from the bottom edge: the top lies at 7.6 in), at the size the toolbar
    // shows, in the proportions of the box rsvg-convert paints. The cuts'
    // extent lies along that box, each side within the radius of the 1/8 in
    // cutting bit and a little (the bit's centre runs that far off the
    // outline), and they reach through the board into the spoil board by no
    // more than the cut-out's allowance: min(bit radius, 0.05 in) = 0.05 in.
    EXPECT_EQ(design.facts.value(QStringLiteral("photo-trace-carvings")), QStringLiteral("115"));
    const QString traceGcode = design.facts.value(QStringLiteral("photo-trace-gcode"));
    ASSERT_TRUE(QFileInfo::exists(traceGcode)) << traceGcode.toStdString();
    const QRectF traceInk = svgInkBox(QStringLiteral("potrace-photo.svg"));
    ASSERT_GT(traceInk.width(), 0);
    const QStringList traceSize = design.facts.value(QStringLiteral("photo-trace-size")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(traceSize.size(), 2) << design.facts.value(QStringLiteral("photo-trace-size")).toStdString();
    const double traceW = traceSize[0].toDouble(), traceH = traceSize[1].toDouble();
    EXPECT_NEAR(traceW / traceH, traceInk.width() / traceInk.height(), 2e-3 * traceInk.width() / traceInk.height());
    EXPECT_NEAR(std::min(0.9 * 12 / traceW, 0.9 * 8 / traceH), 1.0, 0.01) << traceW << " x " << traceH;
    const GcodeCuts traceCuts = cutsOf(traceGcode);
    ASSERT_TRUE(traceCuts.error.isEmpty()) << traceCuts.error.toStdString();
    ASSERT_GT(traceCuts.feeds, 0);
    const double bitRadius = 0.0625, near = bitRadius + 0.02;
    const QRectF placed(QPointF(0.6, 7.6 - traceH), QPointF(0.6 + traceW, 7.6));
    const QRectF& traceBox = traceCuts.box;
    EXPECT_LE(std::abs(traceBox.left() - placed.left()), near) << traceBox.left() << " for " << placed.left();
    EXPECT_LE(std::abs(traceBox.right() - placed.right()), near) << traceBox.right() << " for " << placed.right();
    EXPECT_LE(std::abs(traceBox.top() - placed.top()), near) << traceBox.top() << " for " << placed.top();
    EXPECT_LE(std::abs(traceBox.bottom() - placed.bottom()), near) << traceBox.bottom() << " for " << placed.bottom();
    EXPECT_LT(traceCuts.deepest, -0.75 + 1e-4) << "the cut-outs do not reach through the board";
    EXPECT_GE(traceCuts.deepest, -0.75 - 0.05 - 1e-4);
    std::cout << "photo trace: " << traceCuts.feeds << " cutting moves over " << traceBox.width() << " x " << traceBox.height()
              << " in for " << traceW << " x " << traceH << ", down to " << traceCuts.deepest << "\n";
    // Both cut-outs go through the board all round with their tabs: the
    // drawn circle's cut path (its three tabs) and the library star's carving
    // cut-out (its clearance is 1.5 x the widest bit + 0.15 in, a little over
    // a third of an inch here; its eight tab lines), as the saved design has
    // them.
    const std::vector<Feed> feeds = movesOf(rs);
    QString openError;
    SplineOutlineProvider::installSplineOutlines();
    ShapeSurfaces::install();
    ShapeCarvingOps::install();
    std::unique_ptr<Board> designed(ProjectFile::open(design.facts.value(QStringLiteral("saved")), &openError));
    ASSERT_TRUE(designed) << openError.toStdString();
    const double thickness = designed->faceDepth(0) / designed->unitsPerInch();
    std::optional<CutFigure> circle;
    for (const auto& [key, tabs] : {std::pair<const char*, int>{"cutout-circle", 3}, {"cutout-star", 8}}) {
        const std::optional<CutFigure> figure =
            cutFigureAt(*designed, design.facts.value(QString::fromLatin1(key)));
        ASSERT_TRUE(figure) << key << ": the saved design has no cut figure at "
                            << design.facts.value(QString::fromLatin1(key)).toStdString();
        EXPECT_EQ(int(figure->tabs.size()), tabs) << key << ": the design's tabs";
        const CutOutSeen seen = cutOutIn(feeds, *figure, thickness);
        EXPECT_GT(seen.through, 0) << key << ": nothing cut through the board";
        EXPECT_TRUE(seen.uncut.isEmpty()) << key << ": not cut along the outline in the sectors (degrees) "
                                          << seen.uncut.join(QStringLiteral(", ")).toStdString();
        EXPECT_LT(seen.farthest, 0.05) << key << ": cut through " << seen.farthest << " in outside the outline";
        EXPECT_EQ(seen.tabsHeld, int(figure->tabs.size())) << key << ": tab stretches at the design's tabs";
        EXPECT_EQ(seen.strayTabs, 0) << key << ": tab stretches where the design has no tab";
        std::cout << key << ": " << seen.through << " moves through the board, " << seen.tabsHeld << " of "
                  << figure->tabs.size() << " tabs held\n";
        if (QLatin1String(key) == QLatin1String("cutout-circle"))
            circle = figure;
    }
    // The checks fail on copies of the G-code with the circle left uncut in
    // one sector away from its tabs, and with one of its tabs cut through.
    ASSERT_TRUE(circle && !circle->tabs.empty());
    const QPointF middle = circle->box.center();
    int open = 0;
    {
        const CutOutSeen seen = cutOutIn(feeds, *circle, thickness);
        auto sector = [&](double x, double y) {
            const double a = std::atan2(y - middle.y(), x - middle.x()) * 180 / M_PI;
            return int(std::floor((a < 0 ? a + 360 : a) / 10)) % 36;
        };
        std::array<bool, 36> tabbed{};
        for (const auto& tab : circle->tabs)
            for (int d : {-2, -1, 0, 1, 2})
                tabbed[size_t((sector(tab[0].x(), tab[0].y()) + d + 36) % 36)] = true;
        while (open < 36 && tabbed[size_t(open)])
            ++open;
        ASSERT_LT(open, 36);
        ASSERT_TRUE(seen.uncut.isEmpty());
        const QRectF near = circle->box.adjusted(-0.3, -0.3, 0.3, 0.3);
        const QString uncut = depthsRewritten(gcode, QStringLiteral("one-sector-uncut.nc"),
                                              [&](double x, double y, double z) -> std::optional<double> {
                                                  if (near.contains(x, y) && sector(x, y) == open && z <= -thickness + 1e-3)
                                                      return -thickness + 0.3;
                                                  return std::nullopt;
                                              });
        const rs274::RsRun lifted = rs274::interpret(uncut);
        ASSERT_EQ(lifted.exitCode, 0) << lifted.errors.toStdString();
        EXPECT_EQ(cutOutIn(movesOf(lifted), *circle, thickness).uncut,
                  QStringList{QStringLiteral("%1-%2").arg(open * 10).arg(open * 10 + 10)});
        const QPointF tab = circle->tabs[0][0];
        const QString untabbed = depthsRewritten(
            gcode, QStringLiteral("one-tab-cut-through.nc"), [&](double x, double y, double z) -> std::optional<double> {
                if (std::hypot(x - tab.x(), y - tab.y()) <= 0.3 && z > -thickness + 1e-3 && z < -thickness + 0.3)
                    return -thickness - 0.02;
                return std::nullopt;
            });
        const rs274::RsRun through = rs274::interpret(untabbed);
        ASSERT_EQ(through.exitCode, 0) << through.errors.toStdString();
        const CutOutSeen without = cutOutIn(movesOf(through), *circle, thickness);
        EXPECT_EQ(without.tabsHeld, int(circle->tabs.size()) - 1);
        EXPECT_TRUE(without.uncut.isEmpty()) << without.uncut.join(QStringLiteral(", ")).toStdString();
    }
    // The DXF workspace listed every shape of the row of pegs, as ezdxf
    // counted the entities it wrote.
    const QStringList pegs = factsLine(QFileInfo(QStringLiteral(HB_JOURNEY_PEGS_DXF)).dir().filePath(
                                           QStringLiteral("drawings-facts.txt")),
                                       QFileInfo(QStringLiteral(HB_JOURNEY_PEGS_DXF)).fileName());
    ASSERT_GE(pegs.size(), 3);
    EXPECT_EQ(design.facts.value(QStringLiteral("dxf-list-rows")).split(QLatin1Char('|')).size(), pegs[2].toInt())
        << design.facts.value(QStringLiteral("dxf-list-rows")).toStdString();
    EXPECT_FALSE(design.facts.value(QStringLiteral("estimate")).isEmpty());
    // The demo account's AI credits, as the stand-in keeps them.
    EXPECT_EQ(design.facts.value(QStringLiteral("credits")), QStringLiteral("Credits = 40"));
    // The running version's release notes, shown on the profile's first start only.
    EXPECT_EQ(design.facts.value(QStringLiteral("release-notes")), QStringLiteral("Hobbelstane 6.000.00055"));
    // A quiet first start: the stand-in's newer installer is a Windows one,
    // so nothing is offered here, and the firmware that fills the empty
    // library is stored without a word.
    EXPECT_FALSE(design.text.contains(QStringLiteral("fact start-notice"))) << design.text.toStdString();
    // Signed in, the account page showed the demo account.
    EXPECT_TRUE(
        design.facts.value(QStringLiteral("signed-in-account"))
            .startsWith(QStringLiteral("Demo Carver <%1>, ").arg(QLatin1String(RunProfile::DemoEmail))))
        << design.facts.value(QStringLiteral("signed-in-account")).toStdString();

    const Report reopen = session(QStringLiteral("reopen"));
    EXPECT_TRUE(reopen.failure.isEmpty()) << reopen.failure.toStdString() << "\n" << reopen.text.toStdString();
    QString error;
    const QStringList saved = savedCarvings(design.facts.value(QStringLiteral("saved")), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GE(saved.size(), 4) << saved.join(QStringLiteral(", ")).toStdString();
    QStringList shown = reopen.facts.value(QStringLiteral("carvings")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    shown.sort();
    EXPECT_EQ(shown, saved);
    // A board opened and looked at is unchanged, and a second start of a new
    // profile has nothing to migrate: neither session's end nor start asks.
    EXPECT_FALSE(reopen.facts.contains(QStringLiteral("quit-question")))
        << reopen.facts.value(QStringLiteral("quit-question")).toStdString();
    EXPECT_FALSE(reopen.facts.contains(QStringLiteral("start-question")))
        << reopen.facts.value(QStringLiteral("start-question")).toStdString();
    EXPECT_FALSE(reopen.facts.contains(QStringLiteral("release-notes")));
    // The second start offers no update either.
    EXPECT_FALSE(reopen.text.contains(QStringLiteral("A new Plankwise release is available")));

    // A 3-D modeller's package (ZIP64 entries) gives a relief of the model's own
    // proportions: 4 in long, and as wide as the model's extent says.
    const QStringList model = factsLine(QFileInfo(QStringLiteral(HB_JOURNEY_3MF)).dir().filePath(
                                            QStringLiteral("zip64-facts.txt")),
                                        QFileInfo(QStringLiteral(HB_JOURNEY_3MF)).fileName());
    ASSERT_GE(model.size(), 11);
    const double modelLength = model[8].toDouble() - model[4].toDouble();
    const double modelWidth = model[9].toDouble() - model[5].toDouble();
    const QStringList relief = reopen.facts.value(QStringLiteral("3mf-relief-size")).split(QStringLiteral(" x "));
    ASSERT_EQ(relief.size(), 2) << reopen.facts.value(QStringLiteral("3mf-relief-size")).toStdString();
    EXPECT_DOUBLE_EQ(relief[0].toDouble(), 4);
    EXPECT_NEAR(relief[1].toDouble(), 4 * modelWidth / modelLength, 0.001);
    // Its relief carved on a 12 x 8 in board of its own keeps the model's proportions, and the
    // G-code's cuts span the relief's box on the board (the board's y runs down from its top
    // edge, the G-code's up from its bottom edge), within the bit.
    const QStringList reliefBox = reopen.facts.value(QStringLiteral("3mf-relief-box")).split(QLatin1Char(' '));
    ASSERT_EQ(reliefBox.size(), 5) << reopen.facts.value(QStringLiteral("3mf-relief-box")).toStdString();
    const double rx0 = reliefBox[0].toDouble(), rx1 = reliefBox[2].toDouble();
    const double ry0 = 8 - reliefBox[3].toDouble(), ry1 = 8 - reliefBox[1].toDouble();
    ASSERT_GT(ry1 - ry0, 0);
    // (The relief's box on the board is its grid's, a few cells off the size typed.)
    EXPECT_NEAR((rx1 - rx0) / (ry1 - ry0), modelLength / modelWidth, 0.02);
    const QString reliefGcode = reopen.facts.value(QStringLiteral("3mf-relief-gcode"));
    ASSERT_TRUE(QFileInfo::exists(reliefGcode)) << reliefGcode.toStdString();
    const rs274::RsRun carved = rs274::interpret(reliefGcode);
    ASSERT_EQ(carved.exitCode, 0) << carved.errors.toStdString();
    double cx0 = 1e9, cy0 = 1e9, cx1 = -1e9, cy1 = -1e9;
    for (const char* kind : {"STRAIGHT_FEED", "ARC_FEED"})
        for (const rs274::Canon& c : carved.of(kind)) {
            const size_t z = QLatin1String(kind) == QLatin1String("ARC_FEED") ? 5 : 2;
            if (c.args.size() > z && c.args[z] < 0) {
                cx0 = std::min(cx0, c.args[0]);
                cx1 = std::max(cx1, c.args[0]);
                cy0 = std::min(cy0, c.args[1]);
                cy1 = std::max(cy1, c.args[1]);
            }
        }
    ASSERT_LT(cx0, cx1) << "the relief's G-code cuts nothing";
    EXPECT_NEAR(cx0, rx0, 0.3);
    EXPECT_NEAR(cx1, rx1, 0.3);
    EXPECT_NEAR(cy0, ry0, 0.3);
    EXPECT_NEAR(cy1, ry1, 0.3);
    std::cout << "3MF relief: box " << rx1 - rx0 << " x " << ry1 - ry0 << " in, cuts " << cx1 - cx0 << " x "
              << cy1 - cy0 << " in\n";

    // A drawing of inserted blocks carved on its own board: the G-code passes the
    // interpreter, and its cuts span the drawing as the program that wrote it
    // measured it (within the compile's grid).
    const QString blocks = reopen.facts.value(QStringLiteral("dxf-blocks-gcode"));
    ASSERT_TRUE(QFileInfo::exists(blocks)) << blocks.toStdString();
    const QStringList drawing = factsLine(QFileInfo(QStringLiteral(HB_JOURNEY_DXF)).dir().filePath(
                                              QStringLiteral("drawings-facts.txt")),
                                          QFileInfo(QStringLiteral(HB_JOURNEY_DXF)).fileName());
    ASSERT_GE(drawing.size(), 6);
    const rs274::RsRun cut = rs274::interpret(blocks);
    ASSERT_EQ(cut.exitCode, 0) << cut.errors.toStdString();
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const char* kind : {"STRAIGHT_FEED", "ARC_FEED"})
        for (const rs274::Canon& c : cut.of(kind)) {
            ASSERT_GE(c.args.size(), 3u);
            for (int i = 0; i < 2; ++i) {
                lo[i] = std::min(lo[i], c.args[i]);
                hi[i] = std::max(hi[i], c.args[i]);
            }
        }
    // The board is in millimetres, as the drawing's header says.
    EXPECT_NEAR(hi[0] - lo[0], drawing[4].toDouble(), 0.1);
    EXPECT_NEAR(hi[1] - lo[1], drawing[5].toDouble(), 0.1);

    // The screenshots are kept only when something failed.
    if (!HasFailure()) {
        QDir(output + QStringLiteral("/design")).removeRecursively();
        QDir(output + QStringLiteral("/reopen")).removeRecursively();
    }
}
