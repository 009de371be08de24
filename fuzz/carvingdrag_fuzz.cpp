// Reads carving clipboard payloads from arbitrary bytes onto a board: a bad
// payload must leave the board's face and the constraint list as they were.
#include "FuzzSupport.h"

#include "board/Board.h"
#include "board/CarvingDrag.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // The first byte picks a plain board or a vector-group editor's drawing board.
    if (size < 1)
        return 0;
    const bool editorBoard = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    // One board of each kind per process, emptied after every input: making
    // the six face grids anew costs far more than the reading. They live
    // until the process ends (no destructor runs after the application's).
    static Board* const plain =
        new Board(100, 1200, 800, 75, Board::Inches, QStringLiteral("Fuzz"), false, false, false, false);
    static Board* const editor =
        new Board(100, 1200, 800, 75, Board::Inches, QStringLiteral("Fuzz"), false, true, false, false);
    Board& board = editorBoard ? *editor : *plain;
    const int constraints = Constraint::constraints().count;
    if (!CarvingDrag::decodeBytes(bytes, &board, 0, nullptr) &&
        (!board.rootList(0).isEmpty() || Constraint::constraints().count != constraints))
        std::abort();
    board.removeAllNodes();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Seed"), false, false, false, false);
    auto* group = new CarvingGroup(&board, 0, nullptr);
    auto* line = new Carving(&board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(10, 10), QPointF(200, 10), QPointF(200, 90)})
        line->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    line->setAutoClose(true);
    line->moveTo(group, nullptr);
    group->setSelected(true, false);
    const QByteArray one = CarvingDrag::encode({line});
    seeds.add(QStringLiteral("one-outline"), QByteArray(1, '\0') + one);
    seeds.add(QStringLiteral("one-outline-editor-board"), QByteArray(1, '\1') + one);
    seeds.add(QStringLiteral("group"), QByteArray(1, '\0') + CarvingDrag::encode({group, line}));
    // A figure tied to the face's origin: the payload carries the constraint.
    auto* tie = new DistanceCons(board.anchorPoint(0, 0), line->vertices().first(),
                                 ConsValue::global(line->vertices().first()->ConsPoint::x, true), 1, nullptr);
    if (tie->activate(SolveThorough, nullptr))
        seeds.add(QStringLiteral("tied-outline"), QByteArray(1, '\0') + CarvingDrag::encode({line}));
    // An older payload: the count straight after the resolution.
    seeds.add(QStringLiteral("older-form"), QByteArray::fromHex("000000800000000000000000"));
}
