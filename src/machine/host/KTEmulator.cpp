/*
 * Runs the emulation in one call and sorts the lines it prints into times, errors and messages.
 * Lines are read in order, because a time line also sets the quality under which later messages
 * are filed.
 */
#include "machine/host/KTEmulator.h"

#include "machine/firmware-kt/EmulateKT.h"

#include <QRegularExpression>

KTEmulator::KTEmulator(QByteArray program) : _program(std::move(program)) {}

bool KTEmulator::run() { return parse(emulateKT(_program)); }

bool KTEmulator::parse(const QStringList& lines)
{
    // The emulation prints three hour digits from 100 hours on.
    static const QRegularExpression timeLine(QStringLiteral("^(\\w+): (\\d{2,}:\\d{2}:\\d{2})$"));
    static const QRegularExpression errorLine(QStringLiteral("^ERROR: (.*)$"));
    static const QRegularExpression messageLine(QStringLiteral("^MESSAGE: (.*)$"));
    static const char* const words[] = {"DEFAULT", "DRAFT", "GOOD", "BEST", "OPTIMAL"};

    bool result = false;
    Emulator::QualEnum quality = Emulator::QUAL_DEFAULT;
    for (const QString& line : lines) {
        QRegularExpressionMatch m = timeLine.match(line);
        if (m.hasMatch()) {
            const QString name = m.captured(1);
            // The first word found in the name wins, so "GOOD: 01:02:03" is stored under
            // QUAL_GOOD; a name with none of the words keeps the previous quality.
            for (int q = 0; q < 5; ++q) {
                if (name.contains(QLatin1String(words[q]))) {
                    quality = Emulator::QualEnum(q);
                    break;
                }
            }
            _times[quality] = m.captured(2);
            result = true;
            continue;
        }
        m = errorLine.match(line);
        if (m.hasMatch()) {
            _errors.append(m.captured(1));
            // The last time or error line decides the result: a time after an error makes it true
            // again.
            result = false;
            continue;
        }
        m = messageLine.match(line);
        if (m.hasMatch())
            _messages[quality].append(m.captured(1));
    }
    return result;
}

// Turns the stored text into seconds, so "01:02:03" gives 3600 + 120 + 3 = 3723. A quality without
// a time gives 0.
int KTEmulator::getTimeSeconds(Emulator::QualEnum quality) const
{
    static const QRegularExpression hms(QStringLiteral("(\\d{2,}):(\\d{2}):(\\d{2})"));
    const QRegularExpressionMatch m = hms.match(_times.value(quality));
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
}
