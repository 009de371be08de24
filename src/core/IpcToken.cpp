/*
 * Keeps the instance token in a file that create() replaces as a whole and read() accepts only
 * under strict conditions. Both get the location from path(), so writer and reader meet at the
 * same file, and both answer with an empty array on failure.
 */
#include "core/IpcToken.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString IpcToken::path()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dir + QStringLiteral("/hb_instance_token");
}

QByteArray IpcToken::create()
{
    // Eight 32-bit words make 32 bytes, stored as 64 hex digits, well within the 256 bytes read()
    // accepts.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray token = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
    const QString final = path();
    QDir().mkpath(QFileInfo(final).absolutePath());
    // The token is written under a temporary name and then renamed, so a reader finds either the
    // old token or the whole new one, never half of it.
    const QByteArray tmp =
        QFile::encodeName(final + QStringLiteral(".%1").arg(QRandomGenerator::system()->generate()));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    // A short write counts as a failure too, and the temporary file is then removed.
    const bool written = ::write(fd, token.constData(), size_t(token.size())) == ssize_t(token.size());
    ::close(fd);
    // rename replaces a planted link itself rather than writing through it.
    if (!written || std::rename(tmp.constData(), QFile::encodeName(final).constData()) != 0) {
        ::unlink(tmp.constData());
        return {};
    }
    return token;
}

QByteArray IpcToken::read()
{
    const int fd = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    QByteArray token;
    // The checks use the open descriptor, so they apply to the very file that is read. Mode 0640
    // is refused, for example, since 0640 & 077 leaves 040.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0 &&
        st.st_size > 0 && st.st_size <= 256) {
        token.resize(st.st_size);
        if (::read(fd, token.data(), size_t(token.size())) != ssize_t(token.size()))
            token.clear();
    }
    ::close(fd);
    return token.trimmed();
}

bool IpcToken::equal(const QByteArray& a, const QByteArray& b)
{
    // Two empty values do not count as equal, so a missing token matches nothing.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
