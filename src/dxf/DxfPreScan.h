// A linear pass over the group pairs of a DXF text that refuses, before the tokeniser sees
// it, what the tokeniser cannot read safely: it sizes arrays from counts in the file, writes
// a bulge met before a light-weight polyline's first vertex in front of its array, keeps a
// polyline's or spline's arrays for the next one that lacks its counts, and never ends on a
// line of 1,024 bytes or more.
#pragma once

#include <QByteArray>
#include <QString>

class DxfPreScan {
public:
    // Limits of what the reader takes.
    static constexpr qint64 kMaxFileBytes = qint64(128) << 20;
    static constexpr int kMaxLineBytes = 1023; // the tokeniser's line buffer, less its terminator
    static constexpr qint64 kMaxEntities = 2000000;

    // True when the text may go to the tokeniser; otherwise false with the reason (for the log).
    static bool check(const QByteArray& text, QString* reason);
    // Where a text that ends before its end marker (a group 0 "EOF") should be cut so that no
    // entity is read in part: the start of its last group 0 pair, or of its last line when
    // it has none. -1 for a text that has its end marker.
    static qsizetype incompleteCut(const QByteArray& text);
};
