// The quality names the compile pages and the card dialog show, and the
// carve time text that follows them.
#pragma once

#include <QMap>
#include <QString>

// "Draft", "Good", "Best", "Optimal" by quality (QualityEnum, Draft 0 to
// Optimal 3), as the G-code route's quality page names them.
const QMap<unsigned char, QString>& wizardQualityNames();
// "Draft", "Good (Softwood)", "Best (Hardwood)", "Optimal": the card
// dialog's names by quality slot (the same numbering).
const QMap<unsigned char, QString>& cardQualityNames();

// Seconds as "HH:MM:SS" (hours grow past two digits when they must).
QString carveTimeText(int seconds);
// "NAME - HH:MM:SS" with the first time of the list, 00:00:00 when it holds
// none; a key without a name gives an empty name.
QString qualityItemText(const QMap<unsigned char, QString>& names, int key, const QList<int>& times);
// The simulation's progress line: the emulator's status (whose "Est. Time"
// is the simulated time of the operation under way) and a line saying so,
// since the quality page then gives the whole carve's time.
QString simulationStatusText(const QString& status);
