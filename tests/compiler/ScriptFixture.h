// A board, bits and a stand-in operation generator for the program builder
// tests, and a reader that decodes the written stream record by record.
#pragma once

#include "compiler/Piece.h"
#include "compiler/Script.h"
#include "compiler/Script4.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "machine/stream/CmdBit.h"
#include "machine/stream/CmdFace.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/ProjectFile.h"
#include "machine/stream/ProjectWriter.h"

#include "core/TykSettings.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QRegularExpression>

#include <functional>
#include <memory>
#include <vector>

namespace scriptfx {

// What the stand-in saw for each element it generated.
struct Generated {
    CutElement* element;
    bool toolChange;
    bool lastOfTool;
};

// Writes one G-code operation of one point per element after the bit-table
// check; `failIf` makes chosen elements fail instead.
class StubGenerator : public CutGenerator {
public:
    StubGenerator() { Piece::setGenerator(this); }
    ~StubGenerator() override { Piece::setGenerator(nullptr); }

    void generate(Piece& piece, CutElement* element, CutElement* next, Error& error) override
    {
        if (failIf && failIf(element)) {
            error |= ERR_INVALID_BIT_DATA;
            return;
        }
        bool toolChange = false, lastOfTool = false;
        BitEntry* entry = piece._checkAddBitEntry(piece.currentBitEntry, element->bitEntry, next, toolChange,
                                                  lastOfTool);
        piece.currentBitEntry = entry;
        seen.push_back({element, toolChange, lastOfTool});
        auto* op = static_cast<OpGCode*>(piece.writer->createOp(OP_GCODE));
        op->setOpType(GCODE_VECTOR);
        op->setData(point, sizeof point);
        error |= piece.writer->addOp(op, Script4::takeTime());
    }

    std::function<bool(CutElement*)> failIf;
    std::vector<Generated> seen;
    float point[4] = {1, 1, 0.1f, 1};
};

// The records of a written stream.
struct Records {
    struct Rec {
        int kind = 0;
        uint32_t time = 0;
        QString name;
        int flags = 0;
        int quality = -1;
        uint32_t width = 0, length = 0, depth = 0, upi = 0;
        uint32_t jig[4] = {0, 0, 0, 0};
        int face = 0;
        int bitId = 0;
        bool skipLoad = false;
    };
    std::vector<Rec> recs;
    Error error;

    explicit Records(QByteArray bytes)
    {
        HB2::FioMem mem(bytes.data(), int(bytes.size()));
        ProjectFile file;
        error = file.init(&mem, 0, false);
        for (Cmd* c = nullptr; !error;) {
            error = file.getNextCmd(c);
            if (error)
                break;
            Rec r;
            r.kind = c->type();
            switch (c->type()) {
            case StreamFormat::KIND_PROJECT: {
                const auto& d = static_cast<CmdProject*>(c)->data();
                r.name = QString::fromLatin1(d.name());
                r.quality = d.quality();
                break;
            }
            case StreamFormat::KIND_PIECE: {
                const auto& d = static_cast<CmdPiece*>(c)->data();
                r.name = QString::fromLatin1(d.name());
                r.flags = d.flags();
                r.time = d.carveTime();
                r.width = d.width();
                r.length = d.length();
                r.depth = d.depth();
                r.upi = d.upi();
                r.jig[0] = d.jigWidthOfs1();
                r.jig[1] = d.jigWidthOfs2();
                r.jig[2] = d.jigLengthOfs();
                r.jig[3] = d.jigCornerOfs();
                break;
            }
            case StreamFormat::KIND_FACE:
                r.face = static_cast<CmdFace*>(c)->data().face();
                r.time = static_cast<CmdFace*>(c)->data().carveTime();
                break;
            case StreamFormat::KIND_BIT: {
                const auto& d = static_cast<CmdBit*>(c)->data();
                r.bitId = d.id();
                r.skipLoad = d.skipBitLoad();
                r.name = QString::fromLatin1(d.name());
                break;
            }
            case StreamFormat::KIND_OP:
                r.time = static_cast<CmdOp*>(c)->data().carveTime();
                break;
            }
            recs.push_back(r);
            if (c->type() == StreamFormat::KIND_END)
                break;
        }
    }
    std::vector<Rec> of(int kind) const
    {
        std::vector<Rec> out;
        for (const auto& r : recs)
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }
};

// A 12 x 8 in board at 32 units per inch, 0.75 in thick.
inline std::unique_ptr<Board> makeBoard(const QString& name = QStringLiteral("Sign"))
{
    auto b = std::make_unique<Board>(32, 384, 256, 24, Board::Inches, name, false, false, false, false);
    b->machineTarget = QStringLiteral("Tarvish");
    return b;
}

inline std::unique_ptr<Bit> makeBit(int id, float diameter, Bit::BitType type = Bit::Straight,
                                    int toolType = Bit::Endmill)
{
    auto b = std::make_unique<Bit>(QStringLiteral("Bit %1").arg(id), type, diameter, 0, 0);
    b->description.id = id;
    b->description.toolType = toolType;
    return b;
}

// Calls `visit(op, floats)` for each G-code operation of a compiled stream,
// in order, with the operation's data read as floats.
inline void forEachGCodeOp(QByteArray bytes, const std::function<void(OpGCode*, std::vector<float>&)>& visit)
{
    HB2::FioMem mem(bytes.data(), int(bytes.size()));
    ProjectFile file;
    if (file.init(&mem, 0, false))
        return;
    for (Cmd* c = nullptr;;) {
        if (file.getNextCmd(c) || c->type() == StreamFormat::KIND_END)
            break;
        if (c->type() != StreamFormat::KIND_OP)
            continue;
        auto* op = dynamic_cast<OpGCode*>(static_cast<CmdOp*>(c)->op());
        if (!op)
            continue;
        std::vector<float> floats(op->length() / 4);
        if (!floats.empty()) {
            EXPECT_FALSE(op->data(&file, floats.data(), int(op->length())));
        }
        visit(op, floats);
    }
}

// The messages of the compile in hand, in their order (a message handler
// keepMessage fills).
inline QStringList& compileLog()
{
    static QStringList lines;
    return lines;
}

inline void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // A message of several lines counts as that many lines, as in the log.
    compileLog().append(text.split(QLatin1Char('\n')));
}

// Starts keeping the messages of the compile about to be made, in an empty
// log; answers the handler it replaced. A compile empties the G-code folder
// and logs each file it removes: the folder is emptied first, outside the
// log, so that compiles compared start alike whatever earlier tests left
// there.
inline QtMessageHandler keepCompileLog()
{
    Script4::clearGCodeFolder(TykSettings::libraryDir());
    compileLog().clear();
    return qInstallMessageHandler(keepMessage);
}

// The program without what changes from one compile to the next: the
// header's time of writing and the closing checksum that covers it.
inline QByteArray withoutTime(QByteArray program)
{
    static const QRegularExpression when(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"));
    const QRegularExpressionMatch m = when.match(QString::fromLatin1(program.left(256)));
    if (m.hasMatch())
        program.replace(m.capturedStart(), m.capturedLength(), QByteArray(m.capturedLength(), '0'));
    program.chop(4);
    return program;
}

} // namespace scriptfx
