#include "machine/host/OpMonitor.h"

#include <QMutexLocker>

void OpMonitor::_closeFace()
{
    if (_pieces.isEmpty() || _pieces.last().faces.isEmpty())
        return;
    FaceTime& face = _pieces.last().faces.last();
    face.ms = 0;
    for (const OpTime& op : face.ops)
        face.ms += op.ms;
}

void OpMonitor::_closePiece()
{
    if (_pieces.isEmpty())
        return;
    PieceTime& piece = _pieces.last();
    piece.ms = 0;
    for (const FaceTime& face : piece.faces)
        piece.ms += face.ms;
}

void OpMonitor::noteCommand(unsigned type, const QString& name)
{
    QMutexLocker lock(&_mutex);
    switch (type) {
    case StreamFormat::KIND_PROJECT:
        _project = name;
        _projectMs = 0;
        _pieces.clear();
        break;
    case StreamFormat::KIND_PIECE:
        _closeFace();
        _closePiece();
        _piece = name;
        _pieces.append(PieceTime());
        break;
    case StreamFormat::KIND_FACE:
        _closeFace();
        _face = name;
        if (_pieces.isEmpty())
            _pieces.append(PieceTime()); // a face before any piece still counts
        _pieces.last().faces.append(FaceTime());
        break;
    case StreamFormat::KIND_END:
        _closeFace();
        _closePiece();
        _projectMs = 0;
        for (const PieceTime& piece : _pieces)
            _projectMs += piece.ms;
        break;
    default:
        break;
    }
}

void OpMonitor::startOp(unsigned kind)
{
    QMutexLocker lock(&_mutex);
    switch (kind) {
    case OP_GCODE:
        _op = QStringLiteral("GCode");
        break;
    case OP_RASTER:
        _op = QStringLiteral("Raster");
        break;
    case OP_VECTOR:
        _op = QStringLiteral("Vector");
        break;
    case OP_DRILL:
        _op = QStringLiteral("Drill");
        break;
    case OP_EDGEROUT:
        _op = QStringLiteral("Edgerout");
        break;
    case OP_KEYHOLE:
        _op = QStringLiteral("Keyhole");
        break;
    default:
        _op = QStringLiteral("Unknown");
    }
    _opKind = kind;
    _opMs = 0;
}

void OpMonitor::endOp()
{
    QMutexLocker lock(&_mutex);
    if (_pieces.isEmpty())
        _pieces.append(PieceTime());
    if (_pieces.last().faces.isEmpty())
        _pieces.last().faces.append(FaceTime());
    _pieces.last().faces.last().ops.append({_opKind, _opMs.load()});
}

void OpMonitor::tick() { _opMs.fetch_add(1, std::memory_order_relaxed); }

OpMonitor::Snapshot OpMonitor::snapshot() const
{
    QMutexLocker lock(&_mutex);
    return {_project, _piece, _face, _op, _opMs.load()};
}

qint64 OpMonitor::projectMs() const
{
    QMutexLocker lock(&_mutex);
    return _projectMs;
}

QList<OpMonitor::PieceTime> OpMonitor::pieces() const
{
    QMutexLocker lock(&_mutex);
    return _pieces;
}

QString OpMonitor::report() const
{
    QMutexLocker lock(&_mutex);
    QString text = QStringLiteral("Project is %1 ms.\n").arg(_projectMs);
    for (const PieceTime& piece : _pieces) {
        text += QStringLiteral("  Piece is %1 ms.\n").arg(piece.ms);
        for (const FaceTime& face : piece.faces) {
            text += QStringLiteral("    Face is %1 ms.\n").arg(face.ms);
            for (const OpTime& op : face.ops)
                text += QStringLiteral("      Op %1 took %2 ms.\n").arg(op.kind).arg(op.ms);
        }
    }
    return text;
}

QList<int> OpMonitor::runtimes() const
{
    QMutexLocker lock(&_mutex);
    QList<int> list{int(_projectMs / 1000)};
    for (const PieceTime& piece : _pieces) {
        list.append(int(piece.ms / 1000));
        for (const FaceTime& face : piece.faces) {
            list.append(int(face.ms / 1000));
            for (const OpTime& op : face.ops)
                list.append(int(op.ms / 1000));
        }
    }
    return list;
}
