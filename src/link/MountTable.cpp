#include "link/MountTable.h"

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

QByteArray decodeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value <= 0xFF) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QList<MountEntry> parseMountTable(const QByteArray& table)
{
    QList<MountEntry> entries;
    for (const QByteArray& line : table.split('\n')) {
        QList<QByteArray> fields;
        for (const QByteArray& f : line.simplified().split(' ')) {
            if (!f.isEmpty())
                fields.append(f);
        }
        if (fields.size() < 3)
            continue;
        MountEntry e;
        e.device = QString::fromUtf8(decodeMountField(fields[0]));
        e.mountPoint = QString::fromUtf8(decodeMountField(fields[1]));
        e.fileSystem = QString::fromUtf8(decodeMountField(fields[2]));
        entries.append(e);
    }
    return entries;
}
