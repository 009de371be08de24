// Estimates how long a compiled newer-line program carves by running it
// through the emulated firmware on a worker thread at one quality, and
// collects the time per project, piece, face and operation. Another thread
// may poll a one-line status and ask it to abort. Also dumps every record
// of a program as text (the memory card dialog shows it).
//
// One run executes at a time in a process (Motion and the firmware's
// services are process-wide): a run started while another goes on waits
// for it, and its status says so.
#pragma once

#include "machine/stream/Error.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace HB2 {
class Fio;
}

class Emulator : public QThread {
public:
    enum QualEnum : int {
        QUAL_DEFAULT = 0, // the program's own
        QUAL_DRAFT = 1,
        QUAL_GOOD = 2,
        QUAL_BEST = 3,
        QUAL_OPTIMAL = 4,
    };

    explicit Emulator(QByteArray program);
    // The path in the file system's encoding.
    explicit Emulator(const QString& path);
    ~Emulator() override;

    void setQuality(QualEnum quality) { _quality = quality; }
    // One emulated run at the given quality (on the caller's thread).
    Error run(QualEnum quality);
    // Asks a running estimate to stop; it ends with 1 "Aborted".
    void abort();
    QString status() const;

    QList<int> getRuntime() const;
    Error getError() const;
    QString getInfo() const;
    int getErrorIndex() const { return 0; }
    // Appends a dump of every record to the info text.
    Error info();
    // The firmware quality (0 Draft to 3 Optimal) the last run used.
    int firmwareQuality() const { return _ranQuality; }

    // The servo ticks (emulated milliseconds) a run of `programBytes` may
    // plan: what a real program of that size could ask of the largest
    // board the machine takes. Each of its points moves at most the
    // diagonal of the machine's travel at the slowest feed the planner
    // follows (a point has four floats, a record at least as many bytes, so
    // one such move per four bytes, and a few for the loading and parking
    // of the run), within the process's lowered limit when there is one.
    static qint64 tickBudget(qint64 programBytes);
    // Lowers the budget of every later run in the process (0: back to the
    // derived one). The fuzz harness keeps each input within its time.
    static void limitTicks(qint64 ticks) { s_tickLimit = ticks; }
    // The run the budget ended: its error, ERR_MOTION_FAILURE, and the
    // report's last line say so.
    bool endedByBudget() const { return _endedByBudget; }

    // "Quality: Good", and while a run is under way its piece, face,
    // operation and the operation's elapsed time ("mm:ss", "hh:mm:ss" from
    // one hour on).
    static QString statusLine(int quality, const QString& piece, const QString& face, const QString& op,
                              qint64 elapsedMs, bool running);

protected:
    void run() override;

private:
    std::unique_ptr<HB2::Fio> _fio;
    QByteArray _program;
    QByteArray _path;
    mutable QMutex _mutex; // the results below
    QString _info;
    Error _error;
    QList<int> _runtime;
    std::atomic<int> _quality{QUAL_DEFAULT};
    std::atomic<bool> _waiting{false};
    std::atomic<int> _ranQuality{-1};
    std::atomic<bool> _endedByBudget{false};
    static inline std::atomic<qint64> s_tickLimit{0};
};
