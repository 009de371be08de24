// Writing and reading the carving clipboard payload.
#include "board/CarvingDrag.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingRecordScope.h"
#include "constraints/Constraint.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "patterns/Surface.h"

#include <QBuffer>
#include <QSet>

#include <algorithm>

const QString& CarvingDrag::mimeType()
{
    static const QString type = QStringLiteral("application/vnd.tykworks.carv");
    return type;
}

CarvingDrag::CarvingDrag(const QList<CarvingNode*>& nodes)
{
    const QByteArray bytes = encode(nodes);
    if (!bytes.isEmpty())
        setData(mimeType(), bytes);
}

CarvingDrag::CarvingDrag(const QByteArray* payload)
{
    if (payload && !payload->isEmpty())
        setData(mimeType(), *payload);
}

QByteArray CarvingDrag::encode(const QList<CarvingNode*>& nodes)
{
    if (nodes.isEmpty() || !nodes.first())
        return {};
    auto* board = dynamic_cast<Board*>(nodes.first()->board());
    if (!board)
        return {};
    const int face = nodes.first()->face();
    if (face < 0 || face >= Board::FaceCount)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio;
    if (!fio.open(buffer, Fio::Write))
        return {};
    bool ok = fio.writeInt(int(board->unitsPerInch())) && fio.writeInt(FaceMarker);
    for (int k = 0; ok && k < FacePoints; ++k)
        ok = board->anchorPoint(k, face)->saveRegister(&fio);
    // A node inside a selected group travels inside that group's record.
    QList<CarvingNode*> top;
    for (CarvingNode* n : nodes)
        if (!n->parent || !n->parent->selected)
            top.append(n);
    ok = ok && fio.writeInt(int(top.size()));
    for (CarvingNode* n : top)
        ok = ok && n->save(&fio, &nodes);
    ok = ok && Constraint::saveAll(&fio, true);
    ok = fio.close() && ok;
    return ok ? bytes : QByteArray();
}

bool CarvingDrag::canDecode(const QMimeData* data)
{
    return data && data->hasFormat(mimeType());
}

bool CarvingDrag::decode(const QMimeData* data, Board* board, int face, Dim, Dim, int* sourceUpi)
{
    if (!canDecode(data))
        return false;
    return decodeBytes(data->data(mimeType()), board, face, sourceUpi);
}

namespace {

QSet<const Constraint*> registeredConstraints()
{
    QSet<const Constraint*> out;
    const DynList<Constraint>& list = Constraint::constraints();
    for (int i = 0; i < list.count; ++i)
        out.insert(list.at(i));
    return out;
}

// Deletes every registered constraint that is not in `known`: those on the
// vertices of rolled-back nodes (which wait among the board's discarded
// nodes) and those that tie the face's fixed points or shared values.
void removeConstraintsSince(const QSet<const Constraint*>& known)
{
    // A deletion may take others with it, so the list is searched afresh;
    // the slots of those gone stay empty until the list is next fetched.
    DynList<Constraint>& list = Constraint::constraints();
    for (int i = list.count - 1; i >= 0; i = std::min(i - 1, list.count - 1)) {
        Constraint* c = list.at(i);
        if (c && !known.contains(c))
            delete c;
    }
}

// What the drawing board of an envelope or vector-group editor takes: plain
// vector outlines without a surface that are not regions.
bool fitsEditorBoard(const CarvingNode* node)
{
    const auto* c = dynamic_cast<const Carving*>(node);
    if (!c || (c->carvingType() != Carving::VectorOutline && c->carvingType() != Carving::OvalOutline))
        return false;
    if (c->surface && c->surface->type != Surface::TypeNone)
        return false;
    return !c->region;
}

} // namespace

bool CarvingDrag::decodeBytes(const QByteArray& payload, Board* board, int face, int* sourceUpi)
{
    if (!board || face < 0 || face >= Board::FaceCount || payload.isEmpty())
        return false;
    QByteArray bytes = payload;
    QBuffer buffer(&bytes);
    Fio fio;
    if (!fio.open(buffer, Fio::Read))
        return false;
    Undo* history = board->undoHistory();
    UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
    const int before = history ? int(history->position) : 0;
    // The constraint reader switches constraints on without a history, so
    // rolling the board back does not take them away: whatever the payload
    // registered is removed by hand.
    const QSet<const Constraint*> known = registeredConstraints();
    QList<CarvingNode*> added;
    auto rollBack = [&] {
        if (history && history->position > before) {
            // Dropping the undone entries hands each node back to the board
            // to delete.
            history->undo(mark, true);
        } else if (!history) {
            for (CarvingNode* node : std::as_const(added))
                board->takeNode(node, board->findNode(node), false);
            CarvingNode::destroyNodes(added);
        }
        removeConstraintsSince(known);
        fio.close();
        return false;
    };
    // Every node record takes at least its magic and version.
    auto bytesLeft = [&] { return bytes.size() - buffer.pos(); };

    int upi = 0, m = 0;
    if (!fio.readInt(&upi) || !fio.readInt(&m))
        return rollBack();
    int count = m;
    if (m == FaceMarker) {
        for (int k = 0; k < FacePoints; ++k)
            if (!board->anchorPoint(k, face)->loadRegister(&fio))
                return rollBack();
        if (!fio.readInt(&count))
            return rollBack();
    }
    if (count < 0 || count > bytesLeft() / 4)
        return rollBack();
    qDebug("source upi = %d, dest upi = %d", upi, int(board->unitsPerInch()));
    if (sourceUpi)
        *sourceUpi = upi;
    for (int i = 0; i < count; ++i) {
        CarvingNode* node = CarvingNode::load(&fio, board, face, true);
        if (!node)
            return rollBack();
        // A record that names a node read before (by its tag) would list that
        // node twice.
        if (CarvingNode::isPlaced(node))
            return rollBack();
        CarvingRecordScope::place(node, board);
        // A node refused here goes after the roll-back: what reading it
        // recorded in the history (older path joins become curves) is
        // undone while it is whole.
        if ((board->editorBoard && !fitsEditorBoard(node)) || !board->addNode(node, -1, true)) {
            rollBack();
            CarvingNode::destroyNodes({node});
            return false;
        }
        added.append(node);
        // As for any node that enters the tree: once the history drops the
        // paste undone (rolled back here, or undone and replaced by a later
        // edit), the node goes to the board's discarded nodes.
        if (history)
            history->add(new UndoEvent(node, CarvingNode::EnteredTreeEvent), true);
    }
    if (!Constraint::loadAll(&fio))
        return rollBack();
    fio.close();
    return true;
}
