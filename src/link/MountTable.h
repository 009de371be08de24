// The kernel's table of mounted file systems ("/proc/self/mounts"): one line
// per mount, fields separated by blanks, blanks and backslashes inside a
// field written as octal escapes ("NO\040NAME").
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct MountEntry {
    QString device;
    QString mountPoint;
    QString fileSystem;
};

// Every well-formed line (at least three fields) in table order; lines that
// are not are skipped. Texts are UTF-8.
QList<MountEntry> parseMountTable(const QByteArray& table);

// A field with its escapes "\ooo" (three octal digits) decoded; a backslash
// not followed by three octal digits stays as it is.
QByteArray decodeMountField(const QByteArray& field);
