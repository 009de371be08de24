#include "TestZip.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>
#include <zlib.h>

namespace TestZip {

bool write(const QString& path, const QList<TestZipEntry>& entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const TestZipEntry& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2024;
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 1;
        const bool raw = entry.statedSize.has_value() || entry.statedCrc.has_value();
        const int method = raw || !entry.deflate ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip2(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                 method ? Z_DEFAULT_COMPRESSION : 0, raw ? 1 : 0) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!entry.data.isEmpty() &&
            zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) != ZIP_OK)
            ok = false;
        if (raw) {
            const uLong crc =
                entry.statedCrc ? *entry.statedCrc
                                : crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()), uInt(entry.data.size()));
            const uLong size = entry.statedSize ? *entry.statedSize : uLong(entry.data.size());
            if (zipCloseFileInZipRaw(zip, size, crc) != ZIP_OK)
                ok = false;
        } else if (zipCloseFileInZip(zip) != ZIP_OK) {
            ok = false;
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        ok = false;
    return ok;
}

QByteArray bytes(const QList<TestZipEntry>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.zip");
    if (!dir.isValid() || !write(path, entries))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace TestZip
