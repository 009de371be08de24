// Reads project board records (every version, with their node trees, bits, pictures and constraints) from
// arbitrary bytes.
#include "FuzzSupport.h"

#include "board/Board.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Constraint.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

QByteArray record(Board* board)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Fio fio(buffer, Fio::Write);
    board->save(&fio);
    fio.close();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // Each board read clears heightmaps sized by its record (18 MiB for the
    // seeds' 1536 x 1024 top), most of an input's time; at the lowest budget
    // the same boards work at a coarser resolution through the same code.
    static const bool budget = (Board::limitGridBytes(Board::MinGridBytes), true);
    (void)budget;
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    std::unique_ptr<Board> board(Board::load(&fio));
    // The open command offers to remove the vertices the load flagged.
    if (board)
        board->removeDuplicateVertices();
    board.reset();
    // What the stream read into the constraint system's own lists outlives
    // the board (a mirrored copy's offsets, variables a failed record left):
    // left there, every input adds to a list each removal walks.
    Constraint::clearAll();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Seed"), false, false, false, false);
    seeds.add(QStringLiteral("empty-board"), record(&board));
    auto* group = new CarvingGroup(&board, 0, nullptr);
    auto* line = new Carving(&board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(10, 10), QPointF(200, 10), QPointF(200, 90)}) {
        auto* v = new Vertex(line, Vertex::OutlinePoint, p.x(), p.y());
        line->vertices().append(v);
        v->inList = true;
    }
    line->updateVertices(false);
    line->moveTo(group, nullptr);
    new Carving(line, Carving::MirrorX, D<double>(), nullptr, -1);
    board.setNotes(QStringLiteral("notes"));
    seeds.add(QStringLiteral("board-with-trees"), record(&board));

    Board dups(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Dups"), false, false, false, false);
    auto* twice = new Carving(&dups, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(10, 10), QPointF(10, 10), QPointF(200, 10), QPointF(200, 90), QPointF(200, 90)}) {
        auto* v = new Vertex(twice, Vertex::OutlinePoint, p.x(), p.y());
        twice->vertices().append(v);
        v->inList = true;
    }
    twice->updateVertices(false);
    seeds.add(QStringLiteral("board-with-duplicate-vertices"), record(&dups));
}
