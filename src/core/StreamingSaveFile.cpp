// The streaming safe save: bytes collected in pieces, written by a thread of
// the save's own with their write-back started at once, so that the sync
// before the rename finds little left to do.
#include "core/StreamingSaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace

// Owns the temporary file and the thread that writes it. The thread takes
// pieces in order and writes each at its offset; a failed write keeps its
// errno and the later pieces are dropped.
class StreamingSaveFile::Writer {
public:
    // Joins the thread before the members it uses go away. The descriptor and the file on disk are
    // not touched here; the save itself has to deal with them.
    ~Writer() { stop(true); }

    bool start()
    {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void put(qint64 offset, QByteArray bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back({offset, std::move(bytes)});
        }
        m_wake.notify_one();
    }

    // Ends the thread: after the queued pieces are written, or at once when
    // they are dropped.
    void stop(bool drop)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
            // Once dropping is set, a later stop(false) does not undo it. A second stop() finds
            // the thread already joined.
            m_dropping = m_dropping || drop;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    int error() const { return m_error.load(std::memory_order_acquire); }
    void setError(int errorNumber) { m_error.store(errorNumber, std::memory_order_release); }

    // Set before start() and changed by the owner only after stop(), so the writer thread reads it
    // without a lock.
    int fd = -1;
    QString path;

private:
    struct Job {
        qint64 offset = 0;
        QByteArray bytes;
    };

    void run()
    {
        qint64 end = 0;
        qint64 started = 0; // write-back started for [0, started)
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty() || m_closing; });
                // After stop(false) the loop goes on until the queue is empty; after stop(true) it
                // leaves at the next pass and the remaining pieces are freed with the Writer.
                if (m_dropping || m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Pieces are still taken after a failure, so their memory is freed, and the first
            // errno is not overwritten by a later one.
            if (error() != 0)
                continue;
            if (!writeAll(job)) {
                setError(errno != 0 ? errno : EIO);
                continue;
            }
            // A rewrite of earlier bytes does not move end. With appended pieces of 1.5 MiB, end
            // goes 1.5, 3, 4.5, and the third piece starts write-back for [0, 4.5 MiB).
            end = std::max(end, job.offset + qint64(job.bytes.size()));
#ifdef __linux__
            // Only a hint that the pages may go now: the sync at commit
            // still waits for all of them.
            if (end - started >= PieceSize) {
                (void)sync_file_range(fd, started, end - started, SYNC_FILE_RANGE_WRITE);
                started = end;
            }
#endif
        }
    }

    bool writeAll(const Job& job)
    {
        const char* data = job.bytes.constData();
        qint64 left = job.bytes.size();
        qint64 at = job.offset;
        // pwrite may take fewer bytes than asked, so the rest is tried again from where it
        // stopped. On false, errno holds the reason and run() reads it straight away; a write of
        // zero bytes sets none, so one is set for it.
        while (left > 0) {
            const ssize_t put = ::pwrite(fd, data, size_t(left), off_t(at));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                if (put == 0)
                    errno = ENOSPC;
                return false;
            }
            data += put;
            left -= put;
            at += put;
        }
        return true;
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_closing = false;
    bool m_dropping = false;
    std::atomic<int> m_error{0};
};

StreamingSaveFile::StreamingSaveFile(const QString& target, QObject* parent)
    : QIODevice(parent), m_target(target)
{}

StreamingSaveFile::~StreamingSaveFile()
{
    _discard();
}

QString StreamingSaveFile::temporaryPath() const
{
    return m_writer ? m_writer->path : QString();
}

bool StreamingSaveFile::open(OpenMode mode)
{
    if (isOpen() || m_writer) {
        qWarning("StreamingSaveFile::open: already open");
        return false;
    }
    m_failed = false;
    m_sent = m_size = 0;
    m_piece.clear();
    if ((mode & ReadOnly) || !(mode & WriteOnly) || (mode & Append)) {
        setErrorString(QStringLiteral("A save file is written from its start only"));
        return false;
    }
    if (m_target.isEmpty()) {
        setErrorString(QStringLiteral("No file name specified"));
        return false;
    }
    QFileInfo existing(m_target);
    // A link is kept: the file it names is the one replaced.
    if (existing.isSymLink()) {
        // canonicalFilePath() is empty when the linked file does not exist, so a dangling link
        // gives its bare target instead.
        m_target = existing.exists() ? existing.canonicalFilePath() : existing.symLinkTarget();
        existing = QFileInfo(m_target);
    }
    if (existing.isDir()) {
        setErrorString(QStringLiteral("Filename refers to a directory"));
        return false;
    }
    // The rename asks permission of the folder, not of the file it replaces, so a read-only file
    // has to be caught here.
    if (existing.exists() && !existing.isWritable()) {
        setErrorString(QStringLiteral("Existing file %1 is not writable").arg(m_target));
        return false;
    }
    const QByteArray target = QFile::encodeName(m_target);
    struct stat old {};
    const bool replaces = ::stat(target.constData(), &old) == 0;

    auto writer = std::make_unique<Writer>();
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int err = 0;
    // The name is the target plus a dot and six random characters, which keeps it in the target's
    // folder, where rename() can swap it in. O_EXCL refuses a name already taken; that error alone
    // leads to another attempt, up to 100.
    for (int attempt = 0; attempt < 100 && writer->fd < 0; ++attempt) {
        QByteArray name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        writer->fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
        err = errno;
        if (writer->fd >= 0)
            writer->path = QFile::decodeName(name);
        else if (err != EEXIST)
            break;
    }
    if (writer->fd < 0) {
        setErrorString(systemText(err));
        return false;
    }
    // The replacement keeps the old file's permissions; a new file gets the
    // usual ones (the process's mask applies).
    if (replaces && ::fchmod(writer->fd, old.st_mode & 07777) != 0) {
        err = errno;
        ::close(writer->fd);
        ::unlink(QFile::encodeName(writer->path).constData());
        setErrorString(systemText(err));
        return false;
    }
    if (!writer->start()) {
        ::close(writer->fd);
        ::unlink(QFile::encodeName(writer->path).constData());
        setErrorString(QStringLiteral("Cannot start the file's writer"));
        return false;
    }
    // From here on _discard() does the cleanup; the failures above remove the file themselves
    // because m_writer was not yet set.
    m_writer = std::move(writer);
    m_piece.reserve(PieceSize);
    return QIODevice::open(WriteOnly | Unbuffered);
}

void StreamingSaveFile::close()
{
    // The last partial piece goes to the writer, which is kept, so commit() still works on the
    // closed device.
    if (isOpen() && m_writer && !m_failed)
        _handOver();
    QIODevice::close();
}

bool StreamingSaveFile::seek(qint64 pos)
{
    // A position equal to m_size is allowed, as the next write appends there; one beyond it would
    // leave a gap that neither the piece nor the writer holds.
    if (pos > m_size) {
        setErrorString(QStringLiteral("Invalid offset"));
        return false;
    }
    return QIODevice::seek(pos);
}

qint64 StreamingSaveFile::readData(char*, qint64)
{
    return -1;
}

qint64 StreamingSaveFile::writeData(const char* data, qint64 size)
{
    if (m_failed || !m_writer)
        return -1;
    const qint64 at = pos();
    qint64 done = 0;
    // Splits the bytes by where they fall: below m_sent, inside the collected piece, or at the
    // end. With m_sent at 4 MiB and m_size at 5 MiB, 3 MiB written at 3 MiB become 1 MiB queued
    // again, 1 MiB copied over the piece and 1 MiB appended, leaving m_size at 6 MiB.
    while (done < size) {
        const qint64 here = at + done;
        qint64 step = 0;
        if (here < m_sent) {
            // Already with the writer: written again at its place.
            step = std::min(size - done, m_sent - here);
            // Pieces are written in the order they were queued, so the newer bytes land over the
            // older ones. They are copied because the caller's buffer need not outlive this call.
            m_writer->put(here, QByteArray(data + done, step));
        } else if (here < m_size) {
            step = std::min(size - done, m_size - here);
            std::memcpy(m_piece.data() + (here - m_sent), data + done, size_t(step));
        } else {
            // There is room for at least one byte, since a full piece is handed over as soon as it
            // fills.
            step = std::min(size - done, PieceSize - qint64(m_piece.size()));
            m_piece.append(data + done, step);
            m_size += step;
            if (m_piece.size() >= PieceSize) {
                _handOver();
                if (_writerFailed())
                    return -1;
            }
        }
        done += step;
    }
    return size;
}

bool StreamingSaveFile::append(const QByteArray& bytes)
{
    if (!isOpen() || m_failed || !m_writer)
        return false;
    if (pos() != m_size && !seek(m_size))
        return false;
    // Small pieces are collected; a large one goes as it is.
    if (bytes.size() < PieceSize / 4)
        return write(bytes) == bytes.size();
    // The collected bytes go first, so that m_sent equals m_size and the new array follows them
    // without a gap.
    _handOver();
    m_writer->put(m_sent, bytes);
    m_sent += bytes.size();
    m_size = m_sent;
    QIODevice::seek(m_size);
    return !_writerFailed();
}

void StreamingSaveFile::_handOver()
{
    if (m_piece.isEmpty())
        return;
    const qint64 length = m_piece.size();
    m_writer->put(m_sent, std::move(m_piece));
    m_sent += length;
    m_piece = QByteArray();
    m_piece.reserve(PieceSize);
}

bool StreamingSaveFile::_writerFailed()
{
    if (m_failed)
        return true;
    const int err = m_writer ? m_writer->error() : 0;
    if (err != 0)
        _fail(systemText(err));
    return m_failed;
}

void StreamingSaveFile::_fail(const QString& text)
{
    if (!m_failed)
        setErrorString(text);
    m_failed = true;
}

bool StreamingSaveFile::commit()
{
    if (!m_writer) {
        setErrorString(QStringLiteral("The save file is not open"));
        return false;
    }
    // stop(false) joins the thread, so the error read next is final and the descriptor is out of
    // its hands. After an earlier failure the queued pieces are left for _discard() to drop.
    if (!m_failed) {
        _handOver();
        m_writer->stop(false);
    }
    if (!_writerFailed()) {
        // The rename only after every byte is on disk: a crash leaves the
        // old file or the new one, never a broken one.
        if (::fdatasync(m_writer->fd) != 0)
            _fail(systemText(errno));
        const int fd = m_writer->fd;
        // Forgotten before close(), so that _discard() does not close the same number again, even
        // when close() reports an error.
        m_writer->fd = -1;
        if (::close(fd) != 0 && !m_failed)
            _fail(systemText(errno));
        if (!m_failed && ::rename(QFile::encodeName(m_writer->path).constData(),
                                  QFile::encodeName(m_target).constData()) != 0)
            _fail(systemText(errno));
        if (!m_failed) {
            m_writer.reset();
            m_piece = QByteArray();
            if (isOpen())
                QIODevice::close();
            return true;
        }
    }
    // _discard() closes an open device, which clears its error text, so the reason is carried
    // across.
    const QString reason = errorString();
    _discard();
    setErrorString(reason);
    return false;
}

void StreamingSaveFile::cancelWriting()
{
    _discard();
}

void StreamingSaveFile::_discard()
{
    if (m_writer) {
        // The thread must be gone before its descriptor is closed, or a pwrite could hit a number
        // reused for another file.
        m_writer->stop(true);
        if (m_writer->fd >= 0)
            ::close(m_writer->fd);
        ::unlink(QFile::encodeName(m_writer->path).constData());
        m_writer.reset();
    }
    m_piece = QByteArray();
    m_failed = true;
    if (isOpen())
        QIODevice::close();
}
