/*
 * Supplies the quality names and builds the texts shown with them: a carve time after each name
 * and a note under the simulation's status. The name maps are built on the first call and live
 * until the program ends, so callers may hold on to the returned reference.
 */
#include "link/dialogs/QualityNames.h"

#include <QCoreApplication>
#include <QList>

const QMap<unsigned char, QString>& wizardQualityNames()
{
    static const QMap<unsigned char, QString> names{
        {0, QStringLiteral("Draft")}, {1, QStringLiteral("Good")}, {2, QStringLiteral("Best")},
        {3, QStringLiteral("Optimal")}};
    return names;
}

const QMap<unsigned char, QString>& cardQualityNames()
{
    static const QMap<unsigned char, QString> names{{0, QStringLiteral("Draft")},
                                                    {1, QStringLiteral("Good (Softwood)")},
                                                    {2, QStringLiteral("Best (Hardwood)")},
                                                    {3, QStringLiteral("Optimal")}};
    return names;
}

QString carveTimeText(int seconds)
{
    // 3725 seconds give 1 hour, 62 - 60 = 2 minutes and 5 seconds: "01:02:05".
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - hours * 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString qualityItemText(const QMap<unsigned char, QString>& names, int key, const QList<int>& times)
{
    // The range test comes before the cast, which would otherwise wrap 256 to 0 and name it
    // "Draft".
    const QString name = key >= 0 && key <= 0xFF ? names.value(static_cast<unsigned char>(key)) : QString();
    return name + QStringLiteral(" - ") + carveTimeText(times.isEmpty() ? 0 : times.first());
}

QString simulationStatusText(const QString& status)
{
    // A status without an estimate goes through unchanged, as the note would explain nothing.
    if (!status.contains(QLatin1String("Est. Time")))
        return status;
    return status + QLatin1Char('\n') +
           QCoreApplication::translate("QualityNames",
                                       "(Est. Time is the operation under way; the whole carve's time of each "
                                       "quality follows when the simulation ends.)");
}
