// Bytes packed as a gzip stream, as a server sends a compressed body: for the
// tests and fuzz seeds of the client's inflating. Callers link zlib.
#pragma once

#include <QByteArray>

#include <zlib.h>

inline QByteArray gzipBytes(const QByteArray& data, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream zs{};
    // 15 + 16: the largest window, with a gzip header and trailer.
    deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}
