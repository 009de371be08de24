// What the G-code reader's tests share: programs written to a scratch file,
// a sink that keeps every call, a progress that cancels on demand.
#pragma once

#include "importers/GCodeParser.h"
#include "importers/GCodeProgress.h"
#include "importers/GCodeSink.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace gcodetest {

// A scratch folder that holds the programs of one test.
class Programs {
public:
    QString write(const QByteArray& text, const QString& name = QStringLiteral("t.nc"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ADD_FAILURE() << "cannot write " << path.toStdString();
        f.write(text);
        return path;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
};

// One entry per call, in order: a move, a lift or a tool change.
class RecordingSink : public GCodeSink {
public:
    enum Kind { Move, Lift, Tool };
    struct Call {
        Kind kind;
        GCodeMove move;
        int tool;
    };
    bool move(const GCodeMove& m) override
    {
        calls.push_back({Move, m, 0});
        return refuseAfter < 0 || int(moves().size()) <= refuseAfter;
    }
    void lift() override { calls.push_back({Lift, {}, 0}); }
    void toolChange(const GCodeTool& t) override { calls.push_back({Tool, {}, t.number}); }

    std::vector<GCodeMove> moves() const
    {
        std::vector<GCodeMove> out;
        for (const Call& c : calls)
            if (c.kind == Move)
                out.push_back(c.move);
        return out;
    }
    int count(Kind kind) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.kind == kind;
        return n;
    }

    std::vector<Call> calls;
    int refuseAfter = -1; // refuses the move after this many, when not negative
};

// Counts moves only: what the hostile inputs and the benchmark replay into.
class CountingSink : public GCodeSink {
public:
    bool move(const GCodeMove& m) override
    {
        ++moves;
        feeds += m.isFeed();
        return true;
    }
    void lift() override { ++lifts; }
    long long moves = 0, feeds = 0, lifts = 0;
};

class CancelingProgress : public GCodeProgress {
public:
    explicit CancelingProgress(int cancelAt) : cancelAt(cancelAt) {}
    void setValue(int percent) override
    {
        values.push_back(percent);
        if (int(values.size()) >= cancelAt)
            canceled = true;
    }
    bool wasCanceled() const override { return canceled; }

    int cancelAt;
    bool canceled = false;
    std::vector<int> values;
};

// The block of a one-line file, read by a collecting parser.
inline GCodeParser::Block blockOf(GCodeParser& parser, Programs& programs, const QByteArray& line)
{
    GCodeParser::Block block;
    parser.setCollecting(true);
    if (!parser.open(programs.write(line), nullptr))
        return block;
    int64_t n = 0;
    parser.readBlock(block, n);
    parser.close();
    return block;
}

// The moves of a whole program, resolved in one pass as the scan would
// (every stock top above the file, so that cutting follows Z alone).
struct Resolved {
    std::vector<GCodeMove> moves;
    GCodeParser::State state;
    QStringList notes;
};

inline Resolved resolveAll(const QByteArray& program, double stockTop = 1e30)
{
    Programs programs;
    GCodeParser parser;
    Resolved out;
    parser.setCollecting(true);
    if (!parser.open(programs.write(program), nullptr))
        return out;
    parser.setStockTop(stockTop);
    GCodeParser::Block block;
    GCodeParser::Moves moves;
    int64_t line = 0;
    while (parser.readBlock(block, line)) {
        parser.applyModal(block, out.state);
        parser.noteTool(block, out.state, line);
        if (parser.resolve(block, out.state, moves, line))
            for (int i = 0; i < moves.count; ++i)
                out.moves.push_back(moves.move[size_t(i)]);
    }
    parser.close();
    out.notes = parser.stats().notes;
    return out;
}

} // namespace gcodetest
