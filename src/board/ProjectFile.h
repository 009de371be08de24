// A project file on disk: the project header (type B, version 1) and one
// board record. Saving writes a temporary file beside the target while the
// record is made and puts it in the target's place only once the whole file
// is on disk, so a failed save leaves the old file as it was.
#pragma once

#include <QByteArray>
#include <QString>

class Board;

class ProjectFile {
public:
    static constexpr int HeaderVersion = 1;

    // False with the reason: the system's text for a failed write, the
    // record's first error for a board that cannot be written.
    static bool save(Board* board, const QString& path, QString* error);
    // The file alone, the board's path unchanged: false with the reason,
    // the system's for the file, the record's first error (which may be
    // empty) for a record that cannot be written.
    static bool writeFile(Board& board, const QString& path, QString* error);
    // A new board read from the file, its file path set; null with the
    // reason (the system's text, or the record's first error).
    static Board* open(const QString& path, QString* error);
    // A new board made from the source's record, written and read back in
    // memory (the copy has no file path); null with the record's error.
    static Board* copy(const Board& source, QString* error);
    // The whole project file in memory, for uploads that must not pass
    // through a file; empty with the reason when the record cannot be written.
    static bool toBytes(Board& board, QByteArray& bytes, QString* error, int headerVersion = HeaderVersion);
    // A new board read from a project file's bytes (a download, say); null
    // with the reason when they are not a project this program reads.
    static Board* fromBytes(const QByteArray& bytes, QString* error);
};
