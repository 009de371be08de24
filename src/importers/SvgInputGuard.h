// The gate every SVG file from outside passes before a reader sees it: the
// file is read into memory once and checked in one streaming pass against the
// limits that keep a hostile or runaway file from exhausting memory or time
// (entity expansion, nesting, element and number counts). Readers then work on
// the checked bytes only; nothing outside the file is ever read.
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

class SvgInputGuard {
public:
    enum Result { Accepted = 0, OpenFailed = 1, Refused = 2 };

    static constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
    static constexpr int MaxEntityBytes = 1024;
    static constexpr int MaxEntityReferences = 10000;
    static constexpr int MaxDepth = 256;
    static constexpr qint64 MaxElements = 2000000;
    static constexpr qint64 MaxNumbers = 4000000;

    // Reads the file into `bytes` and checks them. OpenFailed when the file
    // cannot be opened or read (error empty: each reader has its own words);
    // Refused with the rule's text in `error` ("SVG file refused: ...").
    static Result read(const QString& path, QByteArray* bytes, QString* error);
    // At most `limit` + 1 bytes of an open file (the one past the limit tells
    // a file that is too large, also one that grows while it is read or
    // reports no size, a pipe), without setting the whole limit aside first:
    // the read holds what the file has.
    static QByteArray readAtMost(QFile& file, qint64 limit);
    // Checks bytes already in memory. Malformed XML is not refused here: the
    // reader that follows reports it in its own words, and nothing past the
    // fault is expanded.
    static Result check(const QByteArray& bytes, QString* error);

    // A renderer that follows references and draws pictures gets a copy
    // written afresh from checked bytes: no document type (entities already
    // expanded within the limits above), no pictures, scripts or foreign
    // content, no reference other than to an element of the file ("#id"),
    // and, with `dropText`, no text. Refused when the uses of elements form a
    // cycle or expand past MaxElements, or the XML is not well formed.
    static Result cleanCopy(const QByteArray& bytes, bool dropText, QByteArray* out, QString* error);
};
