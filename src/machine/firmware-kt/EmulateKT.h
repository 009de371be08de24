// Estimates the carve time of an older-line program per quality by running
// the older-line firmware over it. Answers one line per quality,
// "DRAFT: hh:mm:ss" and so on, each followed by the quality's display
// messages ("MESSAGE: row,column: text"); a failed run ends the list with its
// error lines ("ERROR: ..."). One emulation runs at a time: a second caller
// waits for the first.
#pragma once

#include <QByteArray>
#include <QStringList>

QStringList emulateKT(const QByteArray& program);
