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

#include "board/Board.h"
#include "board/ProjectFile.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "curves/SplineOutlineProvider.h"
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
#include <cmath>
#include <iostream>
#include <memory>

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
        // a session that hangs. Under the thread checker the program runs
        // several times slower and a whole session takes well past 15 minutes.
#if defined(__SANITIZE_THREAD__)
        constexpr int sessionMs = 90 * 60 * 1000;
#else
        constexpr int sessionMs = 900000;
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

// What the G-code does around one cut-out of the design: a figure whose
// extent the journey noted (board inches, "x0 y0 x1 y1 thickness"; the
// G-code's y runs the other way across the 8 in board). It must be cut
// through the board all round the figure, within the cut-out's clearance,
// and held by tabs: stretches of the through cut where the bit rises to a
// tab's top (an eighth of an inch at most above the bottom) and goes down
// again within a short run.
struct CutOutSeen {
    int through = 0;
    bool allRound = false;
    double farthest = 0; // of the through moves beyond the figure's extent, inches
    int tabs = 0;        // tab stretches, those closer than 0.15 in to another counted once
};

CutOutSeen cutOutIn(const std::vector<Feed>& moves, const QString& fact)
{
    CutOutSeen seen;
    const QStringList f = fact.split(QLatin1Char(' '));
    if (f.size() != 5)
        return seen;
    const double x0 = f[0].toDouble(), x1 = f[2].toDouble();
    const double y0 = 8 - f[3].toDouble(), y1 = 8 - f[1].toDouble(), t = f[4].toDouble();
    // Anything within an inch of the figure belongs to it.
    const double near = 1.0;
    auto around = [&](const Feed& m) {
        return !m.rapid && m.x >= x0 - near && m.x <= x1 + near && m.y >= y0 - near && m.y <= y1 + near;
    };
    auto through = [t](const Feed& m) { return m.z <= -t + 1e-3; };
    double lx = 1e9, hx = -1e9, ly = 1e9, hy = -1e9;
    for (const Feed& m : moves)
        if (around(m) && through(m)) {
            ++seen.through;
            lx = std::min(lx, m.x);
            hx = std::max(hx, m.x);
            ly = std::min(ly, m.y);
            hy = std::max(hy, m.y);
            const double dx = std::max({x0 - m.x, m.x - x1, 0.0}), dy = std::max({y0 - m.y, m.y - y1, 0.0});
            seen.farthest = std::max(seen.farthest, std::hypot(dx, dy));
        }
    // A cut path runs on the figure's own outline, a cut-out round it: each
    // reaches every side of the figure's extent.
    const double side = 0.1;
    seen.allRound = seen.through > 0 && lx < x0 + side && hx > x1 - side && ly < y0 + side && hy > y1 - side;
    // Tab stretches: through, up to a tab's top, through again.
    std::vector<std::pair<double, double>> tops;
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
            if (m.z >= -t + 0.05 && m.z <= -t + 0.25) {
                state = 2;
                run = 0;
                top = m;
            } else if (m.z > -t + 0.25) {
                state = 0;
            }
        } else {
            run += std::hypot(m.x - last.x, m.y - last.y);
            if (through(m)) {
                if (run <= 0.4 && std::none_of(tops.begin(), tops.end(), [&](const auto& p) {
                        return std::hypot(p.first - top.x, p.second - top.y) < 0.15;
                    }))
                    tops.emplace_back(top.x, top.y);
                state = 1;
            } else if (m.z > -t + 0.25 || run > 0.4) {
                state = 0;
            }
        }
        last = m;
    }
    seen.tabs = int(tops.size());
    return seen;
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
    // Both cut-outs go through the board with their tabs: the drawn circle's
    // cut path and the library star's carving cut-out (its clearance is
    // 1.5 x the widest bit + 0.15 in, a little over a third of an inch here).
    const std::vector<Feed> feeds = movesOf(rs);
    for (const char* key : {"cutout-circle", "cutout-star"}) {
        const QString fact = design.facts.value(QString::fromLatin1(key));
        ASSERT_FALSE(fact.isEmpty()) << key;
        const CutOutSeen seen = cutOutIn(feeds, fact);
        EXPECT_GT(seen.through, 0) << key << ": nothing cut through the board";
        EXPECT_TRUE(seen.allRound) << key << ": not cut through all round";
        EXPECT_LT(seen.farthest, 0.6) << key << ": cut through " << seen.farthest << " in from the figure";
        EXPECT_GE(seen.tabs, 2) << key << ": no tabs hold it";
        std::cout << key << ": " << seen.through << " moves through the board, the farthest " << seen.farthest
                  << " in from the figure, " << seen.tabs << " tab stretches\n";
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
