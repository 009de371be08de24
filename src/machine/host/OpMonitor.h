// Collects the carve times of an emulated run: one tree of pieces, faces
// and operations with their milliseconds, and the names of what runs now.
// The run's thread writes; status readers on other threads read whole
// texts and counters under one lock.
#pragma once

#include "machine/stream/StreamFormat.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

class iOpMonitorData {
public:
    virtual ~iOpMonitorData() = default;
    // One emulated millisecond of the running operation.
    virtual void tick() = 0;
};

class iOpMonitorControl {
public:
    virtual ~iOpMonitorControl() = default;
    // Every record the project manager executes, with its name (project,
    // piece) or face name; empty for others.
    virtual void noteCommand(unsigned type, const QString& name) = 0;
    virtual void startOp(unsigned kind) = 0;
    virtual void endOp() = 0;
    virtual void tick() = 0;
};

class OpMonitor : public iOpMonitorControl, public iOpMonitorData {
public:
    struct OpTime {
        unsigned kind = 0;
        qint64 ms = 0;
    };
    struct FaceTime {
        qint64 ms = 0;
        QList<OpTime> ops;
    };
    struct PieceTime {
        qint64 ms = 0;
        QList<FaceTime> faces;
    };
    struct Snapshot {
        QString project, piece, face, op;
        qint64 opMs = 0;
    };

    void noteCommand(unsigned type, const QString& name) override;
    void startOp(unsigned kind) override;
    void endOp() override;
    void tick() override;

    Snapshot snapshot() const;
    qint64 projectMs() const;
    QList<PieceTime> pieces() const;

    // "Project is N ms." and the tree below it, one line each.
    QString report() const;
    // Seconds: the project, then per piece its total and per face the face
    // total followed by its operations (each truncated).
    QList<int> runtimes() const;

private:
    void _closeFace();
    void _closePiece();

    mutable QMutex _mutex;
    QString _project, _piece, _face, _op;
    qint64 _projectMs = 0;
    QList<PieceTime> _pieces;
    unsigned _opKind = 0;
    // Counted once per servo point, without the lock.
    std::atomic<qint64> _opMs{0};
};
