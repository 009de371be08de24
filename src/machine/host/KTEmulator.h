// Carve times of an older-line program: runs the older-line firmware
// emulation once, on the caller's thread, and sorts the lines it returns
// into a time, messages and errors per quality.
#pragma once

#include "machine/host/Emulator.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

class KTEmulator {
public:
    explicit KTEmulator(QByteArray program);

    // False when the emulation reported errors or gave no time at all.
    bool run();
    // The same sorting over given lines (what run() does with the
    // emulation's).
    bool parse(const QStringList& lines);

    QString getTimeString(Emulator::QualEnum quality) const { return _times.value(quality); }
    // 0 when there is no time.
    int getTimeSeconds(Emulator::QualEnum quality) const;
    QStringList getMessages(Emulator::QualEnum quality) const { return _messages.value(quality); }
    QStringList getError() const { return _errors; }

private:
    QByteArray _program;
    QMap<Emulator::QualEnum, QString> _times;
    QMap<Emulator::QualEnum, QStringList> _messages;
    QStringList _errors;
};
