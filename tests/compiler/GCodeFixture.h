// Machine definitions, bits and one-block compiles for the G-code output
// tests: a piece of a real program builder writes its files into the test's
// private library folder.
#pragma once

#include "ScriptFixture.h"

#include "core/TykSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace gcodefx {

// A definition in the library's machines folder; `machine` is the object
// under "machine".
inline void writeDefinition(const QString& name, const QJsonObject& machine)
{
    QFile f(TykSettings::machinesDir() + QLatin1Char('/') + name + QStringLiteral(".pp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("machine"), machine}}).toJson());
}

// The definition most tests start from: ".nc" files, a footer ending in M2.
inline QJsonObject baseMachine()
{
    return QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Test mill")},
        {QStringLiteral("extension"), QStringLiteral("nc")},
        {QStringLiteral("line-ending"), QStringLiteral("\n")},
        {QStringLiteral("header"), QJsonArray{QStringLiteral("G90\n"), QStringLiteral("G17\n")}},
        {QStringLiteral("footer"), QJsonArray{QStringLiteral("M2\n")}},
        {QStringLiteral("toolChange"), QJsonArray{QStringLiteral("M6 T%toolnumber\n")}},
    };
}

inline QString gcodeFolder()
{
    return TykSettings::libraryDir() + QStringLiteral("/gcode");
}

inline QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// For failure messages.
inline std::string shown(const QStringList& lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

inline QStringList linesOf(const QString& path)
{
    QStringList lines = readText(path).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct Pt {
    float x, y, z; // inches, depth positive down
    float v = 0;   // inches per second; 0: none (the bit's feed by depth)
};

inline QByteArray block(const std::vector<Pt>& pts)
{
    QByteArray out;
    for (const Pt& p : pts) {
        const float f[4] = {p.x, p.y, p.z, p.v};
        out.append(reinterpret_cast<const char*>(f), sizeof f);
    }
    return out;
}

// A bit with a vector feed table of 0.125/1.0, 0.25/0.5, 0.5/0.25 in and
// in/s (60, 30 and 15 in/min), 0.2 in/s plunge (12 in/min) and 18000 rpm.
inline std::unique_ptr<Bit> feedBit(int id, const QString& name = QStringLiteral("Flat 1/4"),
                                    int toolType = Bit::Endmill)
{
    auto bit = scriptfx::makeBit(id, 0.25f, Bit::Straight, toolType);
    bit->description.name = name;
    bit->description.vectorVel = {0.125f, 1.0f, 0.25f, 0.5f, 0.5f, 0.25f};
    for (auto& c : bit->description.carve)
        c.vel = {0.05f, 2.0f, 0.1f, 1.5f, 0.0f, 0.0f};
    bit->description.plungeVel = 0.2f;
    bit->description.rpm = 18000;
    bit->description.maxDepth = 1.0f;
    bit->description.angle = 60;
    return bit;
}

// One compile of one slot at `quality`: start the board and a face, then
// hand blocks to the piece; finish() ends the piece and closes the files.
class OneCompile {
public:
    // The Good slot writes its files as "_Best" (the Draft slot's are "_Good").
    OneCompile(Board* board, int face, QualityEnum quality = QUALITY_GOOD)
        : times{0, 0, 0, 0, 0, 0, 0, 0}, script(QStringLiteral("Sign"), 0, 0, quality, &times)
    {
        script.addBoard(board, BoardFlagsEnum(0));
        script.addFace(face);
        piece = script.piece(0);
    }
    // Makes `bit` the current tool, as a generator does before a block.
    void useBit(Bit* bit)
    {
        bool toolChange = false, last = false;
        piece->previousBitEntry = piece->currentBitEntry;
        piece->currentBitEntry =
            piece->_checkAddBitEntry(piece->previousBitEntry, piece->addBit(bit), nullptr, toolChange, last);
    }
    void output(const std::vector<Pt>& pts, bool raster = false, QualityEnum q = QUALITY_DRAFT)
    {
        const QByteArray b = block(pts);
        piece->outputGCode(reinterpret_cast<const unsigned char*>(b.constData()), int(b.size()), 1.0, raster,
                           q, 4, 0);
    }
    void nextFace(int face)
    {
        script.addFace(face);
        piece = script.piece(0);
    }
    void finish() { script.data(); }

    QList<int> times;
    Script4 script;
    Piece* piece = nullptr;
};

// The board most tests use: 12 x 8 in, 32 units per inch, G-code output on
// for the machine `type`.
inline std::unique_ptr<Board> gcodeBoard(const QString& type = QStringLiteral("TestMill"))
{
    auto board = scriptfx::makeBoard();
    board->setGenerateGCodeOutput(true);
    board->setGCodeMachineType(type);
    return board;
}

// The first-format points of every operation of a stream, in order.
inline std::vector<std::array<float, 4>> streamPoints(QByteArray bytes)
{
    std::vector<std::array<float, 4>> out;
    scriptfx::forEachGCodeOp(bytes, [&](OpGCode*, std::vector<float>& f) {
        for (size_t i = 0; i + 3 < f.size(); i += 4)
            out.push_back({f[i], f[i + 1], f[i + 2], f[i + 3]});
    });
    return out;
}

// The value of the word `letter` in a G-code line, or NaN.
inline double word(const QString& line, QChar letter)
{
    QString code = line;
    if (const qsizetype c = code.indexOf(QLatin1Char('(')); c >= 0)
        code.truncate(c);
    code.remove(QLatin1Char(' '));
    const qsizetype at = code.indexOf(letter);
    if (at < 0)
        return std::nan("");
    qsizetype end = at + 1;
    while (end < code.size() &&
           (code[end].isDigit() || code[end] == QLatin1Char('.') || code[end] == QLatin1Char('-')))
        ++end;
    return code.mid(at + 1, end - at - 1).toDouble();
}

} // namespace gcodefx
