/*
 * Runs the program once per quality, 1 to 4, and turns the counters of each run into a time line.
 * Raised errors and display texts arrive through the hooks in s_errors and s_messages, which the
 * loop empties after each quality. The first failure ends the loop, with the lines of the
 * qualities already finished kept in front of its errors. The mutex covers the whole call, because
 * the lists and the firmware state are shared.
 */
#include "machine/firmware-kt/EmulateKT.h"

#include "machine/firmware-kt/Emulator.h"

#include <QMutex>
#include <QScopeGuard>

namespace {

// The firmware's state is process-wide: one emulation at a time.
QMutex s_mutex;
QStringList s_errors;
QStringList s_messages;

void errorHook(uint32_t code, int32_t line)
{
    s_errors << QStringLiteral("ERROR: Exception %1 (0x%2) at line %3").arg(code).arg(code, 0, 16).arg(line);
}

void displayHook(int row, int column, const char* text)
{
    s_messages << QStringLiteral("MESSAGE: %1,%2: %3").arg(row).arg(column).arg(QString::fromLatin1(text ? text : ""));
}

void inputPointHook(int32_t, int32_t, int32_t, float) {}
void outputPointHook(int32_t, int32_t, int32_t) {}

QString timeLine(const char* quality, float seconds)
{
    // Rounds to the nearest second before splitting, so a carry reaches the hours: 3599.6 gives
    // 01:00:00, and 3725 gives 01:02:05.
    const int s = int(seconds + 0.5f);
    const int hours = s / 3600;
    const QChar zero(QLatin1Char('0'));
    return QStringLiteral("%1: %2:%3:%4")
        .arg(QLatin1String(quality))
        .arg(hours, 2, 10, zero)
        .arg(s / 60 - hours * 60, 2, 10, zero)
        .arg(s % 60, 2, 10, zero);
}

} // namespace

QStringList emulateKT(const QByteArray& program)
{
    QMutexLocker lock(&s_mutex);
    // Each quality is forced in turn; the user's own choice comes back after,
    // whatever ended the run.
    const int16_t userChoice = KT::userQuality;
    // Declared after the lock, so it runs before the mutex is released and the next caller finds
    // the quality restored.
    const auto restore = qScopeGuard([userChoice] { KT::emulator_quality(userChoice); });
    s_errors.clear();
    s_messages.clear();

    KT::emulator_init();
    KT::emulator_callback(KT::EM_ERROR, reinterpret_cast<KT::em_fn>(&errorHook));
    KT::emulator_callback(KT::EM_INPUT_POINT, reinterpret_cast<KT::em_fn>(&inputPointHook));
    KT::emulator_callback(KT::EM_OUTPUT_POINT, reinterpret_cast<KT::em_fn>(&outputPointHook));
    KT::emulator_callback(KT::EM_DISPLAY, reinterpret_cast<KT::em_fn>(&displayHook));

    static const char* const names[] = {"DRAFT", "GOOD", "BEST", "OPTIMAL"};
    const auto* data = reinterpret_cast<const uint8_t*>(program.constData());
    const auto size = int32_t(qMin<qsizetype>(program.size(), INT32_MAX));

    QStringList result;
    for (int16_t q = 1; q <= 4; ++q) {
        KT::emulator_quality(q);
        const int run = KT::emulator_run(data, size);
        // A refused or failed program is reported, never timed: a result
        // that no raised error explains becomes an error line of its own.
        if (run == 0)
            KT::emulator_flush();
        else if (s_errors.isEmpty())
            s_errors << QStringLiteral("ERROR: Result %1").arg(run);
        // Errors raised while flushing are caught here too: exthrow calls errorHook before it
        // unwinds, so the flush result need not be read.
        if (!s_errors.isEmpty()) {
            result += s_errors;
            s_errors.clear();
            s_messages.clear();
            KT::emulator_init();
            return result;
        }
        // Must come before emulator_init, which zeroes the counters. A run without setpoints adds
        // no line, and its messages are dropped.
        KT::em_status status{};
        KT::emulator_status(&status);
        if (status.points != 0) {
            result << timeLine(names[q - 1], status.time);
            result += s_messages;
        }
        s_errors.clear();
        s_messages.clear();
        KT::emulator_init();
    }
    return result;
}
