// The machine definitions that ship beside the program: each one is a valid
// definition, installs into the library's machines folder, is listed under a
// name that reads well, and makes a program of a small board that its
// controller takes: LinuxCNC's interpreter runs the RS-274 ones, and the
// others are read against the words their controller knows.
#include "GCodeFixture.h"
#include "Rs274.h"

#include "bits/BitManager.h"
#include "compiler/OperationGenerator.h"
#include "core/MachineDefinitions.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace shippedmachinestest {

using namespace gcodefx;
using rs274::Canon;
using rs274::interpret;
using rs274::RsRun;

namespace {

enum class Dialect { Rs274, Grbl11, Mach3 };

struct Shipped {
    const char* base;  // file base name
    const char* shown; // the name the compile's machine list shows
    const char* extension;
    const char* lineEnding;
    Dialect dialect;
};

const Shipped kShipped[] = {
    {"Generic_Inch_G-code", "Generic Inch G-code", "nc", "\n", Dialect::Rs274},
    {"Generic_Metric_G-code", "Generic Metric G-code", "nc", "\n", Dialect::Rs274},
    {"LinuxCNC", "LinuxCNC", "ngc", "\n", Dialect::Rs274},
    {"GRBL_1.1", "GRBL 1.1", "nc", "\n", Dialect::Grbl11},
    {"Mach3_and_Mach4", "Mach3 and Mach4", "tap", "\r\n", Dialect::Mach3},
};

QString programDir()
{
    return QStringLiteral(HB_SHIPPED_PROGRAM_DIR);
}

QString shippedDir()
{
    return programDir() + QStringLiteral("/data");
}

// One word of a line: its letter and its number as written.
struct Word {
    QChar letter;
    QString number;
};

// The words of a line, comments ("(...)" and ";" to the end) left out and
// spaces ignored, as the controllers read them; false for anything that is
// no word (an unclosed comment, a letter without a number, stray text).
bool wordsOf(QString line, std::vector<Word>* words)
{
    words->clear();
    QString code;
    bool inComment = false;
    for (const QChar c : line) {
        if (inComment) {
            if (c == QLatin1Char('('))
                return false; // no controller here nests comments
            inComment = c != QLatin1Char(')');
            continue;
        }
        if (c == QLatin1Char('('))
            inComment = true;
        else if (c == QLatin1Char(';'))
            break;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            code += c;
    }
    if (inComment)
        return false;
    static const QRegularExpression word(QStringLiteral("\\G([A-Za-z])([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    qsizetype at = 0;
    while (at < code.size()) {
        const QRegularExpressionMatch m = word.match(code, at);
        if (!m.hasMatch())
            return false;
        words->push_back({m.captured(1).at(0).toUpper(), m.captured(2)});
        at = m.capturedEnd();
    }
    return true;
}

// What a controller dialect takes: its letters and its G and M numbers.
struct WordList {
    QString letters;
    std::set<QString> g, m;
    int maxLine = 0; // characters of words a line may hold, 0 for no limit
};

WordList grbl11()
{
    // GRBL 1.1's G-code parser: no tool change (M6), no canned cycles, 80
    // characters to a line once comments and spaces are gone.
    return {QStringLiteral("FGIJKLMNPRSTXYZ"),
            {"0",  "1",    "2",    "3",    "4",    "10",   "17", "18",   "19", "20",   "21", "28", "28.1",
             "30", "30.1", "38.2", "38.3", "38.4", "38.5", "40", "43.1", "49", "53",   "54", "55", "56",
             "57", "58",   "59",   "61",   "80",   "90",   "91", "91.1", "92", "92.1", "93", "94"},
            {"0", "1", "2", "3", "4", "5", "7", "8", "9", "30", "56"},
            80};
}

WordList mach3()
{
    return {QStringLiteral("ABCDFGHIJKLMNOPQRSTXYZ"),
            {"0",  "1",  "2",    "3",    "4",    "10",   "12",   "13", "15", "16", "17", "18", "19",
             "20", "21", "28",   "28.1", "30",   "31",   "40",   "41", "42", "43", "44", "49", "50",
             "51", "52", "53",   "54",   "55",   "56",   "57",   "58", "59", "61", "64", "68", "69",
             "70", "71", "73",   "80",   "81",   "82",   "83",   "84", "85", "86", "87", "88", "89",
             "90", "91", "91.1", "92",   "92.1", "92.2", "92.3", "93", "94", "95", "98", "99"},
            {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "30", "47", "48", "49", "98", "99"},
            0};
}

// "G01" and "G1" are one word.
QString codeNumber(const QString& number)
{
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? QString::number(v, 'g', 6) : number;
}

// Every line's words are words of the list; the first failure, or empty.
QString checkWords(const QStringList& lines, const WordList& list)
{
    std::vector<Word> words;
    for (const QString& line : lines) {
        if (!wordsOf(line, &words))
            return QStringLiteral("not G-code: ") + line;
        int length = 0;
        for (const Word& w : words) {
            length += 1 + int(w.number.size());
            if (!list.letters.contains(w.letter))
                return QStringLiteral("letter %1 unknown: %2").arg(w.letter).arg(line);
            const std::set<QString>* codes = w.letter == QLatin1Char('G')   ? &list.g
                                             : w.letter == QLatin1Char('M') ? &list.m
                                                                            : nullptr;
            if (codes && !codes->count(codeNumber(w.number)))
                return QStringLiteral("%1%2 unknown: %3").arg(w.letter).arg(w.number, line);
        }
        if (list.maxLine > 0 && length > list.maxLine)
            return QStringLiteral("line longer than %1: %2").arg(list.maxLine).arg(line);
    }
    return {};
}

// The M numbers of the last line that holds a word.
std::set<QString> lastLineMCodes(const QStringList& lines)
{
    std::vector<Word> words;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!wordsOf(lines[i], &words) || words.empty())
            continue;
        std::set<QString> out;
        for (const Word& w : words)
            if (w.letter == QLatin1Char('M'))
                out.insert(codeNumber(w.number));
        return out;
    }
    return {};
}

int countWord(const QStringList& lines, QChar letter, const char* number)
{
    int n = 0;
    std::vector<Word> words;
    for (const QString& line : lines)
        if (wordsOf(line, &words))
            for (const Word& w : words)
                n += w.letter == letter && codeNumber(w.number) == QLatin1String(number);
    return n;
}

class ShippedMachines : public ::testing::Test {
protected:
    OperationGenerator gen;
    QString oldCurrent;
    void SetUp() override
    {
        Piece::setGenerator(&gen);
        // The stock bits as they ship, read from the program's folder as
        // start-up reads them.
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(programDir()));
        BitManager::getInstance()->revert();
        QDir::setCurrent(oldCurrent);
        ASSERT_TRUE(QDir().mkpath(TykSettings::machinesDir()));
        installMachineDefinitions(TykSettings::machinesDir(), {shippedDir()});
    }
    void TearDown() override
    {
        Piece::setGenerator(nullptr);
        for (const Shipped& s : kShipped)
            QFile::remove(TykSettings::machinesDir() + QLatin1Char('/') + QLatin1String(s.base) +
                          QStringLiteral(".pp"));
    }
};

// A 12 x 8 x 0.75 in board (or 300 x 200 x 19 mm) with a relief bowl of the
// 1/8 in ballnose, a vector cut and a drill hole of the 1/8 in end mill,
// compiled for `machine`: the lines of the face's G-code file.
QStringList compileSmallBoard(const Shipped& machine, bool metric, QString* path, double* width,
                              double* length, double* thickness)
{
    auto board = metric ? std::make_unique<Board>(10, 300, 200, 19, Board::Metric, QStringLiteral("Sign"),
                                                  false, false, false, false)
                        : scriptfx::makeBoard();
    board->machineTarget = QStringLiteral("Tarvish");
    board->setGenerateGCodeOutput(true);
    board->setGCodeMachineType(QLatin1String(machine.shown));
    const double upi = board->unitsPerInch();
    const double unit = metric ? 25.4 : 1.0;
    *width = board->faceWidthUnits(0) / upi * unit;
    *length = board->faceHeightUnits(0) / upi * unit;
    *thickness = board->faceDepthUnits(0) / upi * unit;

    Bit* relief = BitManager::getInstance()->getBit(QStringLiteral("1/8\" Carving"));
    Bit* cutter = BitManager::getInstance()->getBit(QStringLiteral("1/8\" Cutting"));
    EXPECT_TRUE(relief && cutter) << "the stock bits are not beside the program";
    if (!relief || !cutter)
        return {};

    QList<int> times;
    Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, &times);
    script.addBoard(board.get(), BOARD_FLAT);
    script.addFace(0);
    Piece* p = script.piece(0);
    auto* e = new RasterElement(p, p->addBit(relief));
    const int cells = 16;
    e->xMin = 8, e->xMax = 8 + cells, e->yMin = 8, e->yMax = 8 + cells;
    e->cellsX = cells, e->cellsY = cells;
    e->quality = QUALITY_GOOD;
    e->heights.resize(cells * cells);
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
            e->heights[y * cells + x] = int16_t(
                std::lround((0.05 + 0.01 * std::min({x, y, cells - 1 - x, cells - 1 - y})) * 16 * upi));
    p->addElement(e);
    script.vectorBegin(cutter, 0, 0);
    for (int i = 0; i < 4; ++i)
        script.vectorOptimal(upi * (2 + i), upi * (3 + 0.5 * i), 0.2 * upi, 0);
    script.vectorEnd();
    script.drill(0, cutter, 0.125 * upi, 6 * upi, 5 * upi, 0.3 * upi, 0);
    const QByteArray bytes = script.data();
    EXPECT_FALSE(bytes.isEmpty()) << script.errorText().toStdString();

    *path = gcodeFolder() + QStringLiteral("/Sign_Front_Best.") + QLatin1String(machine.extension);
    return linesOf(*path);
}

} // namespace

// Every ".pp" file beside the program has its row here, and every row its file.
TEST_F(ShippedMachines, TheTableNamesEveryShippedFile)
{
    QStringList files = QDir(shippedDir()).entryList({QStringLiteral("*.pp")}, QDir::Files, QDir::Name);
    QStringList rows;
    for (const Shipped& s : kShipped)
        rows << QLatin1String(s.base) + QStringLiteral(".pp");
    rows.sort();
    EXPECT_EQ(files, rows);
    EXPECT_EQ(QStringLiteral(HB_SHIPPED_MACHINES).split(QLatin1Char('|')).size(),
              qsizetype(std::size(kShipped)));
}

TEST_F(ShippedMachines, EachIsAValidDefinitionInstalledAndListedByItsShownName)
{
    const QStringList names = TykSettings::machineNames();
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.base);
        const QString shipped =
            shippedDir() + QLatin1Char('/') + QLatin1String(s.base) + QStringLiteral(".pp");
        ASSERT_TRUE(readMachineDefinition(shipped));
        QFile f(shipped);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QJsonObject m =
            QJsonDocument::fromJson(bytes).object().value(QStringLiteral("machine")).toObject();
        EXPECT_EQ(m.value(QStringLiteral("name")).toString(), QLatin1String(s.shown));
        EXPECT_EQ(m.value(QStringLiteral("extension")).toString(), QLatin1String(s.extension));
        EXPECT_EQ(m.value(QStringLiteral("line-ending")).toString(), QLatin1String(s.lineEnding));
        EXPECT_GE(m.value(QStringLiteral("safe-height")).toDouble(), 0.25);
        for (const char* key : {"header", "footer", "toolChange"}) {
            const QJsonValue v = m.value(QLatin1String(key));
            ASSERT_TRUE(v.isArray()) << key;
            for (const QJsonValue& item : v.toArray()) {
                // Each item is a whole line of the machine's own line ending.
                ASSERT_TRUE(item.isString()) << key;
                EXPECT_TRUE(item.toString().endsWith(QLatin1String(s.lineEnding))) << key;
                EXPECT_EQ(item.toString().count(QLatin1Char('\n')), 1) << key;
            }
        }

        EXPECT_EQ(machineNameAlias(QLatin1String(s.base)), QLatin1String(s.shown));
        EXPECT_TRUE(names.contains(QLatin1String(s.shown))) << names.join(QStringLiteral(", ")).toStdString();
        // Installed into the library, byte for byte, and found there by the shown name.
        const QString installed =
            TykSettings::machinesDir() + QLatin1Char('/') + QLatin1String(s.base) + QStringLiteral(".pp");
        QFile copy(installed);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bytes);
        EXPECT_EQ(TykSettings::machineFilePath(QLatin1String(s.shown)), installed);
    }
}

// Each definition's program of a small board, inch and metric: its controller
// takes every line, the tools are changed as it can, and it ends the program.
TEST_F(ShippedMachines, EachWritesOnlyWordsItsControllerTakes)
{
    REQUIRE_RS274();
    for (const Shipped& s : kShipped) {
        for (const bool metric : {false, true}) {
            SCOPED_TRACE(std::string(s.base) + (metric ? " metric" : " inch"));
            QString path;
            double width = 0, length = 0, thickness = 0;
            const QStringList lines = compileSmallBoard(s, metric, &path, &width, &length, &thickness);
            ASSERT_GT(lines.size(), 20) << path.toStdString();
            EXPECT_EQ(lines.first().left(3), metric ? QStringLiteral("G21") : QStringLiteral("G20"));

            // One line ending throughout: for "\r\n" every line keeps its "\r".
            const bool crlf = QLatin1String(s.lineEnding) == QLatin1String("\r\n");
            QStringList code;
            for (const QString& line : lines) {
                EXPECT_EQ(line.endsWith(QLatin1Char('\r')), crlf) << line.toStdString();
                code << (crlf ? line.chopped(line.endsWith(QLatin1Char('\r')) ? 1 : 0) : line);
            }
            // The program ends with a program end.
            const std::set<QString> end = lastLineMCodes(code);
            EXPECT_TRUE(end.count(QStringLiteral("2")) || end.count(QStringLiteral("30")))
                << shown(code.mid(code.size() - 3));
            // Two tools, each changed to once, as the controller can.
            const int changes = s.dialect == Dialect::Grbl11 ? countWord(code, QLatin1Char('M'), "0")
                                                             : countWord(code, QLatin1Char('M'), "6");
            EXPECT_EQ(changes, 2);

            if (s.dialect == Dialect::Rs274) {
                const RsRun run = interpret(path);
                ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
                EXPECT_EQ(run.of("CHANGE_TOOL").size(), 2u);
                const auto feeds = run.of("STRAIGHT_FEED");
                ASSERT_FALSE(feeds.empty());
                // Every feed lies on the board, between its bottom and the
                // safe height (feeds above the top are the air moves into a cut).
                const double slack = 1e-6 * (metric ? 25.4 : 1.0);
                QJsonObject definition;
                {
                    QFile f(TykSettings::machineFilePath(QLatin1String(s.shown)));
                    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                    definition = QJsonDocument::fromJson(f.readAll())
                                     .object()
                                     .value(QStringLiteral("machine"))
                                     .toObject();
                }
                const double safe =
                    definition.value(QStringLiteral("safe-height")).toDouble() * (metric ? 25.4 : 1.0);
                for (const Canon& c : feeds) {
                    ASSERT_GE(c.args.size(), 3u);
                    EXPECT_GE(c.args[0], -slack);
                    EXPECT_LE(c.args[0], width + slack);
                    EXPECT_GE(c.args[1], -slack);
                    EXPECT_LE(c.args[1], length + slack);
                    EXPECT_LE(c.args[2], safe + slack);
                    EXPECT_GE(c.args[2], -thickness - slack);
                }
            } else {
                const QString fault = checkWords(code, s.dialect == Dialect::Grbl11 ? grbl11() : mach3());
                EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
            }
        }
    }
}

// The word lists themselves: what a controller refuses is refused.
TEST(ShippedMachineWordLists, RefuseWhatTheControllerRefuses)
{
    struct Row {
        const char* line;
        bool grbl, mach;
    } rows[] = {
        {"G0 X 0.000 Y 0.000", true, true},
        {"G1 X1.5 Y2 Z-0.1 (cut)", true, true},
        {"M3 (Spindle on)", true, true},
        {"G4 P2.0 (Wait for spindle to reach speed)", true, true},
        {"T2 M6 (Tool 2: Flat)", false, true}, // GRBL 1.1 has no tool change
        {"G43 H2", false, true},
        {"G81 R0.1 Z-0.2", false, true},
        {"M0", true, true},
        {"G1 Xnan", false, false},
        {"G1 X1 (open comment", false, false},
        {"G1 X1 (a (nested) comment)", false, false},
        {"G1 X1.000000 Y1.000000 Z-0.100000 F60.000000 S18000 I0.000000 J0.000000 K0.000000 R1.000000", false,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(checkWords({QLatin1String(row.line)}, grbl11()).isEmpty(), row.grbl);
        EXPECT_EQ(checkWords({QLatin1String(row.line)}, mach3()).isEmpty(), row.mach);
    }
}

} // namespace shippedmachinestest
