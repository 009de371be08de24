// Reading and writing DXF workspace files.
#include "dxf/DXFWorkspaceFile.h"

#include "core/Fio.h"
#include "dxf/DXFModel.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <cmath>

// The field order is the file format: read takes the values back in this same sequence, with no
// names or markers between them. The first failed write ends the chain.
bool DXFWorkspaceFile::write(Fio* fio, const Settings& s, const DXFModel& model)
{
    return fio->writeInt(s.previewUnits) && fio->writeFloat(s.scaleFactor) && fio->writeFloat(s.horizontalMargin) &&
           fio->writeFloat(s.verticalMargin) && model.save(fio);
}

QByteArray DXFWorkspaceFile::bytes(const Settings& settings, const DXFModel& model)
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio;
    // The result counts only after close has succeeded too; until then the array may hold part of
    // a record.
    if (!fio.open(buffer, Fio::Write) || !write(&fio, settings, model) || !fio.close())
        return QByteArray();
    return out;
}

DXFModel* DXFWorkspaceFile::read(Fio* fio, Settings* settings)
{
    Settings s;
    if (!fio->readInt(&s.previewUnits) || !fio->readFloat(&s.scaleFactor) || !fio->readFloat(&s.horizontalMargin) ||
        !fio->readFloat(&s.verticalMargin))
        return nullptr;
    // Every later length of the dialog is multiplied or divided by these.
    if (s.previewUnits < 0 || s.previewUnits > 2 || !std::isfinite(s.scaleFactor) || !(s.scaleFactor > 0) ||
        !std::isfinite(s.horizontalMargin) || !std::isfinite(s.verticalMargin) || s.horizontalMargin < 0 ||
        s.verticalMargin < 0) {
        fio->setError(QStringLiteral("Corrupted or not a recognized format."));
        return nullptr;
    }
    // The settings are handed over only once the model has loaded, so a failed read leaves the
    // caller's values untouched. A null settings pointer is allowed.
    DXFModel* model = DXFModel::load(fio);
    if (model && settings)
        *settings = s;
    return model;
}

DXFModel* DXFWorkspaceFile::read(const QByteArray& bytes, Settings* settings)
{
    // QBuffer wants a modifiable array, and the copy shares its data with the original. It is
    // declared before the buffer and the reader, so it outlives both.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    Fio fio;
    if (!fio.open(buffer, Fio::Read))
        return nullptr;
    return read(&fio, settings);
}

DXFModel* DXFWorkspaceFile::load(const QString& path, Settings* settings)
{
    Fio fio;
    if (!fio.open(path, Fio::Read))
        return nullptr;
    return read(&fio, settings);
}

bool DXFWorkspaceFile::save(const QString& path, const Settings& settings, const DXFModel& model, QString* error)
{
    const QByteArray data = bytes(settings, model);
    // A written workspace starts with its settings and is never empty, so an empty array can only
    // mean failure. Checking before the file is opened leaves the old one alone.
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("the workspace could not be written");
        return false;
    }
    QSaveFile file(path);
    // Unbuffered: a short write at a full disk is seen here, not lost in a buffer that the
    // commit would flush into a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    qint64 done = 0;
    // A write may take only part of the data: if 4096 of 10000 bytes are accepted, the next call
    // starts at offset 4096 with 5904 left. Zero counts as failure, since retrying it could loop
    // forever.
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            if (error)
                *error = file.errorString();
            // Discards the temporary file's content, so the target keeps its old content.
            file.cancelWriting();
            return false;
        }
        done += n;
    }
    // Only here does the new content take the target's name, so this step can still fail after
    // every byte was written.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
