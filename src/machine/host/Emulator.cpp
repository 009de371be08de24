/*
 * Runs a program through the emulated firmware and gathers its times, or dumps its records as
 * text. A run takes the process-wide run lock, builds monitor, motion driver and project manager,
 * publishes them for abort() and status(), and withdraws them before they are destroyed. Two locks
 * guard different things: s_stateMutex the pointers to the run under way, and _mutex each object's
 * results. info() does not emulate; it reads the same Fio through its own ProjectFile.
 */
#include "machine/host/Emulator.h"

#include "machine/firmware/Board.h"
#include "machine/firmware/ConsoleUI.h"
#include "machine/firmware/Debug.h"
#include "machine/firmware/Home.h"
#include "machine/firmware/Machine.h"
#include "machine/host/EmulatorGlue.h"
#include "machine/host/OpMonitor.h"
#include "machine/stream/CmdBit.h"
#include "machine/stream/CmdFace.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/FioFile.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/ProjectFile.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>
#include <cstdint>

namespace {

// The run under way (both null when none): set, cleared and used under
// s_stateMutex.
QMutex s_stateMutex;
ProjectManager* g_pPM = nullptr;
OpMonitor* g_pOM = nullptr;
// Tells abort() and status() whether the run under way is their own object's or that of another
// Emulator in the process.
const Emulator* s_owner = nullptr;

// One run at a time.
QMutex s_runLock;

QString number(double v) { return QString::number(v, 'g', 6); }

// Whole seconds only, the rest is dropped: 125999 ms gives "02:05" and 3725000 ms gives
// "01:02:05". Hours appear from 3600 s on.
QString hmsOrMs(qint64 ms)
{
    const qint64 s = ms / 1000;
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600, 2, 10, QLatin1Char('0'))
            .arg(s % 3600 / 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Takes the QualEnum numbering, where 1 is Draft, so names[q - 1] is read; 0 and values out of
// range both give "Default".
const char* qualityWord(int q)
{
    static const char* const names[] = {"Draft", "Good", "Best", "Optimal"};
    return q >= 1 && q <= 4 ? names[q - 1] : "Default";
}

} // namespace

Emulator::Emulator(QByteArray program) : _program(std::move(program))
{
    // data() on a non-const QByteArray detaches it, so the reader works on bytes that are not
    // shared with the caller's array.
    _fio = std::make_unique<HB2::FioMem>(_program.data(), int(_program.size()));
}

Emulator::Emulator(const QString& path) : _path(QFile::encodeName(path))
{
    _fio = std::make_unique<HB2::FioFile>(_path.constData());
}

Emulator::~Emulator()
{
    // The worker uses this object's members, so it has to end before they are destroyed; wait()
    // returns at once when no thread was started.
    abort();
    wait();
}

void Emulator::run()
{
    // Only the thread's entry stores the error for getError(); a direct call of run(quality) hands
    // it back to its caller and leaves _error as it was.
    Error e = run(QualEnum(_quality.load()));
    QMutexLocker lock(&_mutex);
    _error = e;
}

Error Emulator::run(QualEnum quality)
{
    // Raised before the lock is tried, so that status() can report the wait while this thread is
    // blocked.
    _waiting = true;
    QMutexLocker runLock(&s_runLock);
    _waiting = false;

    // The fatal count and the home point are process-wide and may hold values from an earlier run,
    // so they are reset only once the run lock is held.
    Debug::resetFatal();
    Home::_homePoint = {};
    auto monitor = std::make_unique<OpMonitor>();
    auto driver = std::make_unique<MotionDriverEmu>(monitor.get());
    ConsoleUI ui;
    auto pm = std::make_unique<ProjectManagerMonitor>(&ui, monitor.get());
    {
        // From here on abort() and status() can reach the run. All three are set under one lock,
        // so no reader sees a pointer with the wrong owner.
        QMutexLocker lock(&s_stateMutex);
        g_pOM = monitor.get();
        g_pPM = pm.get();
        s_owner = this;
    }
    // The stream carries 0 Draft to 3 Optimal.
    if (quality >= QUAL_DRAFT && quality <= QUAL_OPTIMAL)
        pm->setQuality(QualityEnum(quality - 1));
    else if (quality != QUAL_DEFAULT)
        pm->setQuality(QUALITY_DRAFT);

    // Cleared for each run, because the same object can be run again after one that the budget
    // ended.
    _endedByBudget = false;
    driver->setTickBudget(tickBudget(_fio->length()));
    Error e = pm->open(_fio.get());
    if (!e)
        e = pm->run(0, true);
    // Read back from the manager rather than from the argument, since with QUAL_DEFAULT the
    // argument does not say which quality was used.
    _ranQuality = int(pm->quality());
    // The abort flag reads every error as "Aborted": keep the code it shows,
    // unless the budget raised the flag.
    ErrEnum code = ErrEnum(int(e));
    if (driver->overBudget()) {
        code = ERR_MOTION_FAILURE;
        _endedByBudget = true;
    } else if (code == ERR_NONE && Debug::fatalCount() != 0) {
        // The firmware dropped motion it could not represent: no time to trust.
        code = ERR_FATAL;
        qWarning("Emulator::run()-E %s", Debug::firstFatal().c_str());
    }
    if (code)
        qWarning("Emulator::run()-E %s", Error::message(code));

    {
        // The report and the times are replaced together, under the lock the getters take. Text
        // that info() appended earlier is lost here.
        QMutexLocker lock(&_mutex);
        _info = monitor->report();
        if (_endedByBudget)
            _info +=
                QStringLiteral("Stopped after %1 hours of planned motion: no program of this size on the "
                               "largest board the machine takes needs more.\n")
                    .arg(double(driver->ticks()) / 3.6e6, 0, 'f', 1);
        _runtime = monitor->runtimes();
    }
    {
        // abort() and status() hold this lock while they use the pointers, so once these are null
        // neither can still be inside an object about to be destroyed.
        QMutexLocker lock(&s_stateMutex);
        g_pPM = nullptr;
        g_pOM = nullptr;
        s_owner = nullptr;
    }
    // The manager and the driver keep plain pointers to the monitor, so they go first; the monitor
    // itself lives until the function returns.
    pm.reset();
    driver.reset();
    _fio->close();
    // The abort flag is shared by the process. It is lowered while the run lock is still held, so
    // the next run does not start out aborted, and before the result is built from the code saved
    // above.
    Error::abort(false);
    return Error(code);
}

// Counts one longest move per four bytes plus the fixed extra: 4000 bytes give 1000 + 16 = 1016
// moves, each of Machine::longestMoveTicks(). A negative size counts as zero and leaves the 16.
qint64 Emulator::tickBudget(qint64 programBytes)
{
    // The loading, touch-offs and parking of a run: a few moves besides the points.
    constexpr qint64 kRunMoves = 16;
    const double moves = double(std::max<qint64>(0, programBytes) / 4 + kRunMoves);
    // Worked out in double and capped at half the 64-bit range, so a huge size cannot overflow the
    // conversion to qint64 below.
    const double derived = std::min(moves * Machine::longestMoveTicks(), double(INT64_MAX / 2));
    const qint64 limit = s_tickLimit.load();
    const auto budget = qint64(derived);
    // The limit can only lower the budget; zero or a negative value leaves the derived one.
    return limit > 0 ? std::min(budget, limit) : budget;
}

void Emulator::abort()
{
    QMutexLocker lock(&s_stateMutex);
    // Does nothing when no run is published or when it belongs to another Emulator, so one object
    // cannot stop another's estimate.
    if (g_pPM && s_owner == this)
        g_pPM->abort();
}

QString Emulator::statusLine(int quality, const QString& piece, const QString& face, const QString& op,
                             qint64 elapsedMs, bool running)
{
    QString text = QStringLiteral("Quality: ") + QString::fromLatin1(qualityWord(quality));
    if (!running)
        return text;
    return text + QStringLiteral(", Piece: ") + piece + QStringLiteral(", Face: ") + face + QStringLiteral(", Op: ")
           + op + QStringLiteral(", Est. Time: ") + hmsOrMs(elapsedMs);
}

QString Emulator::status() const
{
    // Tested before the owner, because during the wait the published run is another object's; only
    // the quality and the note are shown.
    if (_waiting)
        return statusLine(_quality, {}, {}, {}, 0, false) + QStringLiteral(", waiting for another estimate");
    QMutexLocker lock(&s_stateMutex);
    if (!g_pOM || s_owner != this)
        return statusLine(_quality, {}, {}, {}, 0, false);
    // Taken while s_stateMutex is held, which keeps the monitor alive; the line is then built from
    // the copy.
    const OpMonitor::Snapshot s = g_pOM->snapshot();
    return statusLine(_quality, s.piece, s.face, s.op, s.opMs, true);
}

QList<int> Emulator::getRuntime() const
{
    // The return value is copied before the lock is dropped, so a run that finishes meanwhile
    // cannot change it halfway.
    QMutexLocker lock(&_mutex);
    return _runtime;
}

Error Emulator::getError() const
{
    QMutexLocker lock(&_mutex);
    return _error;
}

QString Emulator::getInfo() const
{
    QMutexLocker lock(&_mutex);
    return _info;
}

// Collects the dump in a local string and appends it in one step at the end, so _mutex is not held
// while reading. A read error ends the loop but keeps the records dumped so far, followed by the
// error's message.
Error Emulator::info()
{
    ProjectFile reader;
    QString text;
    Error e = reader.init(_fio.get(), 0, false);
    if (e) {
        QMutexLocker lock(&_mutex);
        _info += QStringLiteral("Error initializing project %1\n").arg(QString::fromLocal8Bit(_fio->getFilename()));
        return e;
    }
    static const char* const qualities[] = {"Draft", "Good", "Best", "Optimal"};
    static const char* const boards[] = {"Board", "CO2", "Rotary", "Fitjig", "Cal", "", "", ""};
    static const char* const ops[] = {"", "GCode", "Display", "Raster", "Vector", "Drill", "Edgerout", "Keyhole"};
    static const char* const gcodes[] = {"", "Raster", "Vector", "Drill", "Edgerout", "Keyhole"};
    const QChar inch(0x22);
    for (;;) {
        Cmd* record = nullptr;
        // Reading ends on an error or on a null record; only the first leaves e set for the
        // caller.
        e = reader.getNextCmd(record);
        if (e || !record)
            break;
        switch (record->type()) {
        case StreamFormat::KIND_PROJECT: {
            const CmdProject::DataType& d = static_cast<CmdProject*>(record)->data();
            const QDateTime when = QDateTime::fromString(QString::fromLatin1(d.timestamp()), Qt::ISODate);
            const int q = d.quality();
            text += QStringLiteral("Project:\n\tName: %1\n\t%2\n\tMachine: 0x%3\n\tVersion: %4.%5\n\tQuality: %6\n\tPieces: %7\n")
                        .arg(QString::fromUtf8(d.name()), QLocale().toString(when, QLocale::ShortFormat))
                        .arg(unsigned(d.machine()), 4, 16, QLatin1Char('0'))
                        .arg(d.major())
                        .arg(d.minor())
                        .arg(q <= 3 ? QString::fromLatin1(qualities[q]) : QStringLiteral("unknown (%1)").arg(q))
                        .arg(d.numPieces());
            break;
        }
        case StreamFormat::KIND_PIECE: {
            const CmdPiece::DataType& d = static_cast<CmdPiece*>(record)->data();
            // Converts counts to inches by the piece's units per inch: 1500 at 1000 gives 1.5.
            // With zero units the raw count is returned, which avoids the division.
            const auto in = [&](uint32_t v) { return d.upi() ? double(v) / d.upi() : double(v); };
            // Shows the raw count and the inches to three significant digits, so 1500 at 1000
            // units per inch reads 1500(1.5").
            const auto sized = [&](const char* label, uint32_t v) {
                return QStringLiteral("\t%1: %2(%3").arg(QLatin1String(label)).arg(v).arg(in(v), 0, 'g', 3) + inch
                       + QStringLiteral(")\n");
            };
            // The low three flag bits pick the board name, so the index stays within the table's
            // eight entries: flags 0x0012 give 2, "Rotary". The full flags are printed as well.
            text += QStringLiteral("Piece:\n\tName: %1(%2)\n\tFlags: 0x%3\n\tUPI: %4\n")
                        .arg(QString::fromUtf8(d.name()), QString::fromLatin1(boards[d.flags() & 7]))
                        .arg(unsigned(d.flags()), 4, 16, QLatin1Char('0'))
                        .arg(d.upi());
            text += sized("Length", d.length()) + sized("Width", d.width()) + sized("Depth", d.depth());
            if (d.isJigged()) {
                text += QStringLiteral("\tJig: %1\n").arg(QString::fromUtf8(d.jigName()));
                text += QStringLiteral("\t  Length Offset: %1").arg(number(in(d.jigLengthOfs()))) + inch
                        + QLatin1Char('\n');
                text += QStringLiteral("\t  Width offset: (%1").arg(number(in(d.jigWidthOfs1()))) + inch
                        + QStringLiteral(",%1").arg(number(in(d.jigWidthOfs2()))) + inch + QStringLiteral(")\n");
                if (d.jigCornerOfs())
                    text += QStringLiteral("\t  Corner: %1").arg(number(in(d.jigCornerOfs()))) + inch
                            + QLatin1Char('\n');
            }
            text += QStringLiteral("\tTime: %1\n\tFaces: %2\n\tNext: %3\n")
                        .arg(d.carveTime())
                        .arg(d.numFaces())
                        .arg(d.next());
            break;
        }
        case StreamFormat::KIND_FACE: {
            const CmdFace::DataType& d = static_cast<CmdFace*>(record)->data();
            text += QStringLiteral("Face (%1):\n\tCarve Time: %2\n\tNext: %3\n")
                        .arg(QString::fromLatin1(HB2::Board::faceName(d.face())))
                        .arg(d.carveTime())
                        .arg(d.next());
            break;
        }
        case StreamFormat::KIND_BIT: {
            const CmdBit::DataType& d = static_cast<CmdBit*>(record)->data();
            // The record holds a radius, so it is doubled for the diameter: 0.125 is shown as
            // 0.25.
            text += QStringLiteral("Bit:\n\tName: %1\n\tDiameter: %2\n\tDepth: %3\n\tFlags: %4 %5\n")
                        .arg(QString::fromUtf8(d.name()), number(2 * d.radius()), number(d.depth()),
                             d.touchBoardSurface() ? QStringLiteral("Touch Board") : QStringLiteral("Touch Plate"),
                             d.relativeVelocity() ? QStringLiteral("Relative Velocity")
                                                  : QStringLiteral("Absolute Velocity"));
            break;
        }
        case StreamFormat::KIND_OP: {
            auto* cmd = static_cast<CmdOp*>(record);
            const Op* op = cmd->op();
            // A record without an operation counts as kind 0, which prints an empty type, as does
            // a kind beyond the table.
            const int kind = op ? int(op->type()) : 0;
            text += QStringLiteral("Operation:\n\tType: %1\n\tNext Op: %2\n\tCarve Time: %3\n")
                        .arg(QString::fromLatin1(kind >= 1 && kind <= 7 ? ops[kind] : ""))
                        .arg(cmd->data().next())
                        .arg(cmd->data().carveTime());
            // A G-code operation wraps another kind of work, so its own opType() is looked up in
            // the separate gcodes table, whose numbering differs from that of ops.
            if (op && op->type() == OP_GCODE) {
                const auto* g = static_cast<const OpGCode*>(op);
                const int gk = int(g->opType());
                text += QStringLiteral("\tChainBegin: %1\n\tChainEnd %2\n\tOp: %3\n\tLength %4\n")
                            .arg(op->chainBegin() ? QStringLiteral("on") : QStringLiteral("off"),
                                 op->chainEnd() ? QStringLiteral("on") : QStringLiteral("off"),
                                 QString::fromLatin1(gk >= 1 && gk <= 5 ? gcodes[gk] : ""))
                            .arg(g->length());
            }
            break;
        }
        case StreamFormat::KIND_END:
            text += QStringLiteral("End\n");
            break;
        default:
            text += QStringLiteral("Unknown command type %1\n").arg(record->type());
        }
        // The break inside the switch leaves only the switch, so the end record needs this second
        // test to leave the loop; whatever follows it is not read.
        if (record->type() == StreamFormat::KIND_END)
            break;
    }
    reader.close();
    if (e)
        text += QString::fromLatin1(e.message());
    QMutexLocker lock(&_mutex);
    _info += text;
    return e;
}
