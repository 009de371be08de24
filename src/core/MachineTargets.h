// The one place that knows the target names, the compile version each
// selects (3 the older line's framed-command program, 4 and 5 the newer
// line's command stream) and the design project extension that goes with
// it; the newer line's minimum firmware version sits beside them.
#pragma once

#include "core/TargetNames.h"

#include <QMap>
#include <QObject>
#include <QStringList>

// A QObject only to be owned by its parent (the main window); it has no
// signals or slots.
class MachineTargets : public QObject {
public:
    static constexpr const char* _klmName = klmTargetName;
    static constexpr const char* _tarvishName = tarvishTargetName;
    static constexpr const char* _tarvish2Name = tarvish2TargetName;

    explicit MachineTargets(QObject* parent = nullptr);

    // "K/L/M", "Tarvish", "Tarvish2".
    QStringList targetNames() const;
    // 3, 4 or 5; -1 for any text that is not exactly one of the names.
    int targetVersion(const QString& name) const;

    // "tbn" for Tarvish2, "tvn" for Tarvish, "mpc" for anything else.
    static QString projectExtension(const QString& name);
    // What a new board, and a project file naming no target, gets.
    static QString defaultTarget();
    // "5", "001", "00029": major, minor, build.
    static QStringList minimumTarvishFirmwareVersion();
    // Whether a firmware version (its parts as decimal texts, major first)
    // is at least the minimum; the parts compare as integers.
    static bool meetsMinimumFirmware(const QStringList& version);

private:
    QMap<QString, int> versions;
};
