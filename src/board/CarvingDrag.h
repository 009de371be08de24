// The byte payload that carries carving nodes on the clipboard and in drags
// between views: the source board's resolution, the face's fixed constraint
// points, the node records and the constraints among them. Pasting reads it
// back onto a face of any board as new nodes.
#pragma once

#include "core/Dim.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>

class Board;
class CarvingNode;

class CarvingDrag : public QMimeData {
    Q_OBJECT
public:
    // The program-wide carving MIME type.
    static const QString& mimeType();
    // The marker that tells a payload with face points from an older one
    // (whose second integer is the node count).
    static constexpr int FaceMarker = -2;
    // How many of a face's fixed points the payload carries.
    static constexpr int FacePoints = 4;

    // Serialises the nodes (at least one, all of one board and face); carries
    // no data when a write failed.
    explicit CarvingDrag(const QList<CarvingNode*>& nodes);
    // Wraps bytes already serialised; null carries no data.
    explicit CarvingDrag(const QByteArray* payload);

    // The payload of the nodes, empty when a write failed.
    static QByteArray encode(const QList<CarvingNode*>& nodes);
    static bool canDecode(const QMimeData* data);
    // Adds the payload's nodes to the face (selected as they were written),
    // inside the undo step the caller opened; the position arguments are not
    // used (the caller places the nodes). The source units per inch go to
    // sourceUpi when given. On any failure what was added is rolled back and
    // the result is false.
    static bool decode(const QMimeData* data, Board* board, int face, Dim dx, Dim dy, int* sourceUpi);
    static bool decodeBytes(const QByteArray& bytes, Board* board, int face, int* sourceUpi);
};
