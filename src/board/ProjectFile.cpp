// Saving and opening project files without losing the old one.
#include "board/ProjectFile.h"

#include "board/Board.h"

#include "core/Fio.h"
#include "core/FioHeader.h"
#include "core/StreamingSaveFile.h"

#include <QBuffer>

namespace {

// The header and the board record through an open stream; false with the
// record's first error, which may be empty.
bool writeRecord(Board& board, Fio& fio, int headerVersion, QString* error)
{
    const Fio::Header header(Fio::FileTypeProject, headerVersion);
    if (!header.save(&fio) || !board.save(&fio) || !fio.errorText.isEmpty() || !fio.close()) {
        if (error)
            *error = fio.errorText;
        return false;
    }
    return true;
}

// The whole project file in memory: the header and the board record. A
// record that cannot be written gives false and the record's first error.
bool writeProject(Board& board, QByteArray& bytes, QString* error, int headerVersion = ProjectFile::HeaderVersion)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Fio fio(buffer, Fio::Write);
    if (writeRecord(board, fio, headerVersion, error))
        return true;
    if (error && error->isEmpty())
        *error = QStringLiteral("The project could not be written");
    return false;
}

// The board of an open project stream, or null with the reason.
Board* readProject(Fio& fio, QString* error)
{
    Fio::Header header;
    Board* board = nullptr;
    if (header.load(&fio)) {
        if (header.type != Fio::FileTypeProject || header.version > ProjectFile::HeaderVersion)
            fio.setError(QString::fromLatin1(header.version > ProjectFile::HeaderVersion ? Fio::newerVersionText()
                                                                                         : Fio::corruptedText()));
        else
            board = Board::load(&fio);
    }
    if (!board && error)
        *error = fio.errorText.isEmpty() ? QString::fromLatin1(Fio::corruptedText()) : fio.errorText;
    fio.close();
    return board;
}

} // namespace

bool ProjectFile::writeFile(Board& board, const QString& path, QString* error)
{
    StreamingSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // A record that cannot be written says so even where no file can
        // be made; it is made in memory to find out.
        QByteArray scratch;
        QString recordError;
        if (error)
            *error = writeProject(board, scratch, &recordError) ? file.errorString() : recordError;
        return false;
    }
    // The file is written while the record is made; a record that fails
    // part way is dropped with the temporary file, never renamed.
    Fio fio(file, Fio::Write);
    if (!writeRecord(board, fio, HeaderVersion, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool ProjectFile::save(Board* board, const QString& path, QString* error)
{
    QString reason;
    if (!writeFile(*board, path, &reason)) {
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("The project could not be written") : reason;
        return false;
    }
    board->setFilePath(path);
    return true;
}

Board* ProjectFile::open(const QString& path, QString* error)
{
    Fio fio;
    if (!fio.open(path, Fio::Read)) {
        if (error)
            *error = fio.errorText;
        return nullptr;
    }
    Board* board = readProject(fio, error);
    if (board)
        board->setFilePath(path);
    return board;
}

Board* ProjectFile::copy(const Board& source, QString* error)
{
    // Writing a record reads the board only; save() is not const because it
    // drops dead bit references on the way.
    QByteArray bytes;
    if (!writeProject(const_cast<Board&>(source), bytes, error))
        return nullptr;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    return readProject(fio, error);
}

bool ProjectFile::toBytes(Board& board, QByteArray& bytes, QString* error, int headerVersion)
{
    bytes.clear();
    if (writeProject(board, bytes, error, headerVersion))
        return true;
    bytes.clear();
    return false;
}

Board* ProjectFile::fromBytes(const QByteArray& bytes, QString* error)
{
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    return readProject(fio, error);
}
