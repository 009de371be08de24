// Saving and opening project files without losing the old one.
#include "board/ProjectFile.h"

#include "board/Board.h"

#include "core/Fio.h"
#include "core/FioHeader.h"

#include <QBuffer>
#include <QSaveFile>

namespace {

// The whole project file in memory: the header and the board record. A
// record that cannot be written gives false and the record's first error.
bool writeProject(Board& board, QByteArray& bytes, QString* error, int headerVersion = ProjectFile::HeaderVersion)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Fio fio(buffer, Fio::Write);
    const Fio::Header header(Fio::FileTypeProject, headerVersion);
    const bool ok = header.save(&fio) && board.save(&fio);
    if (!ok || !fio.errorText.isEmpty()) {
        if (error)
            *error = fio.errorText.isEmpty() ? QStringLiteral("The project could not be written") : fio.errorText;
        return false;
    }
    fio.close();
    return true;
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

bool ProjectFile::save(Board* board, const QString& path, QString* error)
{
    // The whole file is made first: a record that cannot be written never
    // touches the disk.
    QByteArray bytes;
    if (!writeProject(*board, bytes, error))
        return false;
    // Written and flushed in full before the rename: a short write (a full
    // disk, a file size limit) is caught here, not after the old file went.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
                         file.error() == QFileDevice::NoError;
    if (!written || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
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
