// Saving and opening project files without losing the old one.
#include "board/ProjectFile.h"

#include "board/Board.h"

#include "core/Fio.h"
#include "core/FioHeader.h"

#include <QBuffer>
#include <QSaveFile>

bool ProjectFile::save(Board* board, const QString& path, QString* error)
{
    // The whole file is made first: a record that cannot be written never
    // touches the disk.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        const Fio::Header header(Fio::FileTypeProject, HeaderVersion);
        const bool ok = header.save(&fio) && board->save(&fio);
        if (!ok || !fio.errorText.isEmpty()) {
            if (error)
                *error = fio.errorText.isEmpty() ? QStringLiteral("The project could not be written") : fio.errorText;
            return false;
        }
        fio.close();
    }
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
    Fio::Header header;
    Board* board = nullptr;
    if (header.load(&fio)) {
        if (header.type != Fio::FileTypeProject || header.version > HeaderVersion)
            fio.setError(QString::fromLatin1(header.version > HeaderVersion ? Fio::newerVersionText()
                                                                            : Fio::corruptedText()));
        else
            board = Board::load(&fio);
    }
    if (!board) {
        if (error)
            *error = fio.errorText.isEmpty() ? QString::fromLatin1(Fio::corruptedText()) : fio.errorText;
        return nullptr;
    }
    fio.close();
    board->setFilePath(path);
    return board;
}

Board* ProjectFile::copy(const Board& source, QString* error)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        // Writing a record reads the board only; save() is not const because
        // it drops dead bit references on the way.
        if (!const_cast<Board&>(source).save(&fio) || !fio.errorText.isEmpty()) {
            if (error)
                *error = fio.errorText.isEmpty() ? QStringLiteral("The project could not be written") : fio.errorText;
            return nullptr;
        }
        fio.close();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    Board* board = Board::load(&fio);
    if (!board && error)
        *error = fio.errorText.isEmpty() ? QString::fromLatin1(Fio::corruptedText()) : fio.errorText;
    fio.close();
    return board;
}
