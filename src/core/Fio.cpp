#include "core/Fio.h"

#include "core/Md5.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QtDebug>

#ifdef __linux__
#include <fcntl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <locale.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr unsigned short emptyStringCount = 0xFFFF;
constexpr unsigned short firstReservedCount = 0xFFFB;

// Larger unknown-length reads grow in steps of this size, so a damaged count
// can never allocate more than the stream really holds plus one step.
constexpr qint64 readStep = 1 << 20;

// The C locale for parsing reals, whatever locale the application runs in.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

} // namespace

const char* Fio::corruptedText()
{
    return "Corrupted or not a recognized format.";
}

const char* Fio::newerVersionText()
{
    return "File was written by a newer version of this software.\n"
           "Select 'Check For Updates' from the Help menu to upgrade.";
}

Fio::Fio() = default;

Fio::Fio(const QString& path, Mode mode)
{
    open(path, mode);
}

Fio::Fio(QBuffer& buffer, Mode mode)
{
    open(buffer, mode);
}

Fio::Fio(QIODevice& device, Mode mode)
{
    open(device, mode);
}

Fio::~Fio()
{
    if (isOpen())
        close();
}

bool Fio::open(const QString& path, Mode mode)
{
    if (isOpen()) {
        setError(QStringLiteral("Already open"));
        return false;
    }
    errorText.clear();
    tags.clear();
    tagObjects.clear();
    const char* how = mode == Write ? "wb" : mode == Append ? "ab" : "rb";
    file = std::fopen(QFile::encodeName(path).constData(), how);
    if (!file) {
        setSystemError(errno);
        return false;
    }
    fileSize = fileSizeNow();
    return true;
}

bool Fio::open(QBuffer& buffer, Mode mode)
{
    if (!attach(buffer, mode, true))
        return false;
    this->buffer = &buffer;
    return true;
}

bool Fio::open(QIODevice& stream, Mode mode)
{
    // One its caller opened already (a save file, whose open says why it
    // failed) is taken as it is when it goes the stream's way.
    const bool ready = stream.isOpen() && (mode == Read ? stream.isReadable() : stream.isWritable());
    return attach(stream, mode, !ready);
}

bool Fio::attach(QIODevice& stream, Mode mode, bool openIt)
{
    if (isOpen()) {
        setError(QStringLiteral("Already open"));
        return false;
    }
    errorText.clear();
    tags.clear();
    tagObjects.clear();
    QIODevice::OpenMode how = QIODevice::ReadOnly;
    if (mode == Write)
        how = QIODevice::WriteOnly | QIODevice::Truncate;
    else if (mode == Append)
        how = QIODevice::WriteOnly | QIODevice::Append;
    if (openIt && !stream.open(how))
        return false;
    device = &stream;
    buffer = nullptr;
    return true;
}

bool Fio::close()
{
    if (file) {
        const int rc = std::fclose(file);
        const int err = errno;
        file = nullptr;
        fileSize = -1;
        if (rc != 0) {
            setSystemError(err);
            return false;
        }
        return true;
    }
    if (device) {
        device->close();
        device = nullptr;
        buffer = nullptr;
        return true;
    }
    setError(QStringLiteral("File not open"));
    return false;
}

long Fio::rawTell() const
{
    if (file)
        return std::ftell(file);
    if (device)
        return long(device->pos());
    return -1;
}

long Fio::tell()
{
    const long pos = rawTell();
    if (pos < 0)
        setError();
    return pos;
}

bool Fio::seek(long offset)
{
    if (!digests.empty()) {
        setError(QStringLiteral("Seeking is not allowed while a record digest is running"));
        return false;
    }
    if (file) {
        if (std::fseek(file, offset, SEEK_SET) != 0) {
            setSystemError(errno);
            return false;
        }
        return true;
    }
    if (device) {
        if (!device->seek(offset)) {
            setError(QStringLiteral("Invalid offset"));
            return false;
        }
        return true;
    }
    setError(QStringLiteral("File not open"));
    return false;
}

bool Fio::assertEOF()
{
    if (file) {
        const int c = std::fgetc(file);
        if (c == EOF)
            return true;
        std::ungetc(c, file);
    } else if (device) {
        if (device->atEnd())
            return true;
    } else {
        setError(QStringLiteral("File not open"));
        return false;
    }
    setError(QStringLiteral("Extra data at end-of-file"));
    return false;
}

void Fio::feedDigests(const void* data, int n)
{
    for (auto& digest : digests)
        digest->addBlock(static_cast<const unsigned char*>(data), unsigned(n));
}

namespace {

// From this size on a block's digests run on a helper thread while its bytes
// move: the digest costs about as much as the transfer, and the two overlap.
constexpr int overlapFrom = 256 << 10;
// A read hands the helper its bytes in pieces of this size as they arrive.
constexpr int overlapPiece = 64 << 10;

} // namespace

namespace {

// The helper threads that digest large blocks while their bytes move, one for each of the
// nested digests (a pattern's record inside a board's, the board's inside the file's): each
// record's digest is its own chain over the same bytes, so the chains run side by side. They
// live as long as the process: a record of many megabytes moves in pieces of one, and
// starting and ending a thread for each piece costs more than the digest itself on a busy
// machine (every thread's end flushes the other cores' address caches). One transfer at a
// time holds a helper; another one meanwhile starts a thread of its own, as before.
class DigestHelper {
public:
    static constexpr int Count = 4;

    static DigestHelper* instance(int which)
    {
        static DigestHelper* helpers[Count] = {make(), make(), make(), make()};
        return which < Count ? helpers[which] : nullptr;
    }

    // Hands the helper a job; false (and nothing done) when it is busy with another.
    bool tryStart(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_busy)
            return false;
        m_busy = true;
        m_done = false;
        m_job = std::move(job);
        m_wake.notify_all();
        return true;
    }

    // Waits for the job handed over by tryStart and frees the helper.
    void finish()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_done; });
        m_busy = false;
    }

private:
    static DigestHelper* make()
    {
        auto* h = new DigestHelper;
        try {
            h->m_thread = std::thread([h] { h->loop(); });
        } catch (const std::exception&) {
            delete h;
            return nullptr;
        }
        // Left running to the end of the process, idle on its condition.
        h->m_thread.detach();
        return h;
    }

    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return bool(m_job); });
            std::function<void()> job = std::move(m_job);
            m_job = nullptr;
            lock.unlock();
            job();
            lock.lock();
            m_done = true;
            m_wake.notify_all();
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_job;
    bool m_busy = false;
    bool m_done = false;
};

// Hands the bytes written so far to the system and starts them on their way
// to the disk without waiting for them. A large block's digest takes longer
// than its write, so this costs the writer nothing; done later, the same
// work falls on the save's last step, where the file system flushes a file
// renamed over another before the rename ends. False when the flush fails.
bool startWriteback(FILE* out)
{
    if (std::fflush(out) != 0)
        return false;
#ifdef __linux__
    // Only a hint: on a pipe or a device it fails and nothing changes.
    (void)sync_file_range(fileno(out), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return true;
}

} // namespace

bool Fio::transferHashed(void* data, int n, bool reading, const std::function<qint64(char*, int)>& move)
{
    auto* bytes = static_cast<char*>(data);
    // How many bytes of the block the digests may read: all of a write at
    // once, a read's as they arrive (then its cleared tail).
    std::atomic<int> ready{reading ? 0 : n};
    // Each running digest follows the bytes on a thread of its own; the chains
    // are independent, so each one's value is what one pass over the bytes gives.
    const auto follow = [&](Md5* digest) {
        int done = 0;
        while (done < n) {
            const int upTo = ready.load(std::memory_order_acquire);
            if (upTo == done) {
                std::this_thread::yield();
                continue;
            }
            digest->addBlock(reinterpret_cast<const unsigned char*>(bytes + done), unsigned(upTo - done));
            done = upTo;
        }
    };
    const size_t count = digests.size();
    std::vector<DigestHelper*> onShared(count, nullptr);
    std::vector<std::thread> helpers;
    // The digests no thread could be had for, worked after the move on this one.
    std::vector<Md5*> left;
    for (size_t i = 0; i < count; ++i) {
        Md5* digest = digests[i].get();
        DigestHelper* shared = DigestHelper::instance(int(i));
        if (shared && shared->tryStart([&follow, digest] { follow(digest); })) {
            onShared[i] = shared;
            continue;
        }
        try {
            helpers.emplace_back(follow, digest);
        } catch (const std::exception&) {
            left.push_back(digest);
        }
    }
    qint64 got = 0;
    while (got < n) {
        const qint64 step = move(bytes + got, int(std::min<qint64>(n - got, reading ? overlapPiece : n)));
        if (step <= 0)
            break;
        got += step;
        if (reading)
            ready.store(int(got), std::memory_order_release);
    }
    if (reading) {
        if (got < n)
            std::memset(bytes + got, 0, size_t(n - got));
        ready.store(n, std::memory_order_release);
    }
    for (Md5* digest : left)
        digest->addBlock(reinterpret_cast<const unsigned char*>(bytes), unsigned(n));
    for (DigestHelper* shared : onShared)
        if (shared)
            shared->finish();
    for (std::thread& t : helpers)
        t.join();
    return got == n;
}

bool Fio::writeData(const void* data, int n)
{
    if (n < 0) {
        setError(QStringLiteral("Negative write"));
        return false;
    }
    if (n == 0)
        return true;
    if (file && !digests.empty() && n >= overlapFrom) {
        FILE* out = file;
        const bool ok = transferHashed(const_cast<void*>(data), n, false, [out](char* p, int count) {
            const qint64 put = qint64(std::fwrite(p, 1, size_t(count), out));
            return put == count && !startWriteback(out) ? 0 : put;
        });
        if (!ok)
            setSystemError(errno);
        return ok;
    }
    if (device && !buffer && !digests.empty() && n >= overlapFrom) {
        // A device that takes its bytes on their way out (a streaming save
        // file) has them while the digests run, not after.
        QIODevice* out = device;
        const bool ok = transferHashed(const_cast<void*>(data), n, false,
                                       [out](char* p, int count) { return out->write(p, count); });
        if (!ok)
            setDeviceError();
        return ok;
    }
    feedDigests(data, n);
    if (file) {
        if (std::fwrite(data, 1, size_t(n), file) != size_t(n)) {
            setSystemError(errno);
            return false;
        }
        return true;
    }
    if (device) {
        // The buffer grows its array to the exact size on each write; grow it
        // by doubling instead, or a large record costs quadratic copying.
        if (buffer) {
            QByteArray& array = buffer->buffer();
            const qint64 end = buffer->pos() + n;
            if (end > array.capacity())
                array.reserve(std::max(end, qint64(array.capacity()) * 2));
        }
        if (device->write(static_cast<const char*>(data), n) != n) {
            setDeviceError();
            return false;
        }
        return true;
    }
    setError(QStringLiteral("File not open"));
    return false;
}

bool Fio::readData(void* data, int n)
{
    if (n < 0) {
        setError(QStringLiteral("Negative read"));
        return false;
    }
    if (n == 0)
        return true;
    bool ok = false;
    qint64 got = 0;
    if (file && !digests.empty() && n >= overlapFrom) {
        // The digests see the whole destination even after a short read, its
        // unread tail cleared, as below.
        FILE* in = file;
        ok = transferHashed(data, n, true,
                            [in](char* p, int count) { return qint64(std::fread(p, 1, size_t(count), in)); });
        if (!ok)
            setError(QStringLiteral("Premature end-of-file"));
        return ok;
    }
    if (file) {
        got = qint64(std::fread(data, 1, size_t(n), file));
        ok = got == n;
        if (!ok)
            setError(QStringLiteral("Premature end-of-file"));
    } else if (device) {
        got = device->read(static_cast<char*>(data), n);
        ok = got == n;
        if (got == 0)
            setError(QStringLiteral("Premature end-of-file"));
        else if (!ok)
            setDeviceError();
    } else {
        setError(QStringLiteral("File not open"));
        return false;
    }
    // The digests see the whole destination even after a short read; its
    // unread tail is cleared so they see defined bytes.
    if (got < 0)
        got = 0;
    if (got < n)
        std::memset(static_cast<char*>(data) + got, 0, size_t(n - got));
    feedDigests(data, n);
    return ok;
}

qint64 Fio::fileSizeNow() const
{
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

qint64 Fio::remaining(qint64 wanted)
{
    if (device)
        return device->bytesAvailable();
    if (!file || fileSize < 0)
        return -1;
    const long pos = std::ftell(file);
    if (pos < 0)
        return -1;
    // The size is taken at open; a file that grew since is asked again
    // before a read is refused.
    if (fileSize - pos < wanted) {
        fileSize = fileSizeNow();
        if (fileSize < 0)
            return -1;
    }
    return fileSize > pos ? fileSize - pos : 0;
}

bool Fio::holds(qint64 n)
{
    if (n <= 0)
        return isOpen();
    const qint64 left = remaining(n);
    return left >= n;
}

// Reads n bytes into a new array without trusting n: a count larger than what
// remains fails before anything is allocated, and where the stream cannot say
// what remains the array grows only as bytes really arrive.
bool Fio::readBytes(QByteArray* bytes, qint64 n)
{
    bytes->clear();
    if (!isOpen()) {
        setError(QStringLiteral("File not open"));
        return false;
    }
    if (n == 0)
        return true;
    const qint64 left = remaining(n);
    if (left >= 0 && n > left) {
        setError(QStringLiteral("Premature end-of-file"));
        return false;
    }
    if (left >= 0 && n <= readStep) {
        bytes->resize(n);
        return readData(bytes->data(), int(n));
    }
    qint64 done = 0;
    while (done < n) {
        const qint64 step = std::min(readStep, n - done);
        bytes->resize(done + step);
        if (!readData(bytes->data() + done, int(step)))
            return false;
        done += step;
    }
    return true;
}

bool Fio::writeByte(unsigned char value)
{
    return writeData(&value, 1);
}

bool Fio::readByte(unsigned char* value)
{
    unsigned char b;
    if (!readData(&b, 1))
        return false;
    *value = b;
    return true;
}

bool Fio::readByte(int* value)
{
    unsigned char b;
    if (!readByte(&b))
        return false;
    *value = b;
    return true;
}

bool Fio::readByte(unsigned int* value)
{
    unsigned char b;
    if (!readByte(&b))
        return false;
    *value = b;
    return true;
}

bool Fio::readByte(bool* value)
{
    unsigned char b;
    if (!readByte(&b))
        return false;
    *value = b != 0;
    return true;
}

bool Fio::writeShort(short value)
{
    const unsigned short v = static_cast<unsigned short>(value);
    const unsigned char bytes[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    return writeData(bytes, 2);
}

bool Fio::readShort(unsigned short* value)
{
    unsigned char bytes[2];
    if (!readData(bytes, 2))
        return false;
    *value = static_cast<unsigned short>(bytes[0] << 8 | bytes[1]);
    return true;
}

bool Fio::readShort(short* value)
{
    unsigned short v;
    if (!readShort(&v))
        return false;
    *value = static_cast<short>(v);
    return true;
}

bool Fio::readShort(int* value)
{
    unsigned short v;
    if (!readShort(&v))
        return false;
    *value = static_cast<short>(v);
    return true;
}

bool Fio::readShort(unsigned int* value)
{
    unsigned short v;
    if (!readShort(&v))
        return false;
    *value = v;
    return true;
}

bool Fio::writeInt(int value)
{
    const unsigned int v = static_cast<unsigned int>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    return writeData(bytes, 4);
}

bool Fio::readInt(unsigned int* value)
{
    unsigned char b[4];
    if (!readData(b, 4))
        return false;
    *value = unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | unsigned(b[3]);
    return true;
}

bool Fio::readInt(int* value)
{
    unsigned int v;
    if (!readInt(&v))
        return false;
    *value = static_cast<int>(v);
    return true;
}

bool Fio::writeMagic(unsigned short magic, unsigned short version)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(magic >> 8), static_cast<unsigned char>(magic),
                                    static_cast<unsigned char>(version >> 8),
                                    static_cast<unsigned char>(version)};
    return writeData(bytes, 4);
}

bool Fio::readMagic(unsigned short* magic, unsigned short* version)
{
    unsigned short m, v;
    if (!readShort(&m) || !readShort(&v))
        return false;
    *magic = m;
    *version = v;
    return true;
}

unsigned short Fio::readVerifyMagic(unsigned short magic, unsigned short version)
{
    const long offset = rawTell();
    unsigned short foundMagic, foundVersion;
    if (!readMagic(&foundMagic, &foundVersion))
        return 0;
    if (foundMagic != magic) {
        qWarning("FIO readVerify: bad magic %04x / %04x at offset %ld\n", foundMagic, magic, offset);
        setError(QString::fromLatin1(corruptedText()));
        return 0;
    }
    if (foundVersion > version) {
        qWarning("FIO readVerify: bad version %d / %d\n", foundVersion, version);
        setError(QString::fromLatin1(newerVersionText()));
        return 0;
    }
    if (foundVersion == 0) {
        // No record is ever written with version 0; without a text here the
        // caller would fail with nothing to show.
        setError(QString::fromLatin1(corruptedText()));
        return 0;
    }
    return foundVersion;
}

bool Fio::writeString(const QString& text)
{
    if (text.isEmpty()) {
        const unsigned char bytes[2] = {0xFF, 0xFF};
        return writeData(bytes, 2);
    }
    QByteArray utf8 = text.toUtf8();
    const qsizetype zero = utf8.indexOf('\0');
    if (zero >= 0)
        utf8.truncate(zero);
    if (utf8.size() >= firstReservedCount) {
        setError(QStringLiteral("String too long"));
        return false;
    }
    return writeShort(static_cast<short>(utf8.size())) && writeData(utf8.constData(), int(utf8.size()));
}

bool Fio::readString(QString* text)
{
    unsigned short count;
    if (!readShort(&count))
        return false;
    if (count == emptyStringCount) {
        *text = QString();
        return true;
    }
    if (count >= firstReservedCount) {
        setError(QString::fromLatin1(newerVersionText()));
        return false;
    }
    QByteArray bytes;
    if (!readBytes(&bytes, count))
        return false;
    *text = QString::fromUtf8(bytes);
    return true;
}

bool Fio::writeFloat(double value)
{
    // The C library's "%.10g" in the C locale, whatever locale the process runs in.
    if (std::isnan(value))
        return writeString(QStringLiteral("nan"));
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10);
    return writeString(QString::fromLatin1(text, result.ptr - text));
}

bool Fio::readFloat(double* value)
{
    QString text;
    if (!readString(&text))
        return false;
    const QByteArray latin = text.toLatin1();
    const char* begin = latin.constData();
    const char* last = begin + latin.size();
    char* end = nullptr;
    const double v = latin.isEmpty() ? 0.0 : strtod_l(begin, &end, cLocale());
    // The whole text must be the number; only white space may follow it.
    bool ok = !latin.isEmpty() && end != begin;
    for (const char* p = end; ok && p < last; ++p)
        ok = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
    if (!ok) {
        setError(QString::fromLatin1(corruptedText()) + QStringLiteral(" (float conversion)"));
        return false;
    }
    *value = v;
    return true;
}

bool Fio::readFloat(float* value)
{
    double v;
    if (!readFloat(&v))
        return false;
    *value = static_cast<float>(v);
    return true;
}

bool Fio::writeFont(const QFont& font)
{
    return writeString(font.toString());
}

bool Fio::readFont(QFont* font)
{
    QString description;
    if (!readString(&description))
        return false;
    QFont f;
    if (!f.fromString(description)) {
        setError(QStringLiteral("Unknown font: ") + description);
        return false;
    }
    *font = f;
    return true;
}

bool Fio::writeImage(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        setError(QStringLiteral("Image encoding failure"));
        return false;
    }
    if (png.size() > 0x7FFFFFFF) {
        setError(QStringLiteral("Image encoding failure"));
        return false;
    }
    return writeInt(int(png.size())) && writeData(png.constData(), int(png.size()));
}

bool Fio::readImage(QImage* image)
{
    unsigned int count;
    if (!readInt(&count))
        return false;
    QByteArray png;
    if (!readBytes(&png, count))
        return false;
    QImage decoded;
    if (!decoded.loadFromData(png, "PNG")) {
        *image = QImage();
        setError(QStringLiteral("Image decode failure"));
        return false;
    }
    *image = decoded;
    return true;
}

bool Fio::writeTag(unsigned short magic, void* object, bool* alreadyWritten)
{
    const TagKey key(reinterpret_cast<quintptr>(object), magic);
    auto it = tags.find(key);
    if (it == tags.end()) {
        if (!object) {
            qDebug("Fio::getRef: NULL ref for magic 0x%04x -- save() called on a null object of that type; "
                   "the save will be abandoned",
                   magic);
            setError(QStringLiteral("internal error: getRef null ref (magic 0x%1)")
                         .arg(magic, 4, 16, QLatin1Char('0')));
            return false;
        }
        TagEntry entry;
        entry.object = object;
        entry.id = int(tags.size());
        it = tags.emplace(key, entry).first;
    }
    const bool ok = writeInt(it->second.id);
    if (alreadyWritten)
        *alreadyWritten = it->second.written;
    it->second.written = true;
    return ok;
}

bool Fio::readTag(unsigned short magic, void** object)
{
    unsigned int id;
    if (!readInt(&id))
        return false;
    const size_t count = tags.size();
    if (id == count) {
        *object = nullptr;
        return true;
    }
    if (id > count) {
        qWarning("FIO readTag: bad id %d / %d\n", int(id), int(count));
        setError(QString::fromLatin1(corruptedText()));
        return false;
    }
    const auto it = tags.find(TagKey(id, magic));
    if (it == tags.end()) {
        setError(QStringLiteral("internal error: missing reference"));
        return false;
    }
    *object = it->second.object;
    return true;
}

bool Fio::setTag(unsigned short magic, void* object, int* id)
{
    TagEntry entry;
    entry.object = object;
    entry.id = int(tags.size());
    tags.emplace(TagKey(quintptr(entry.id), magic), entry);
    if (id)
        *id = entry.id;
    return true;
}

bool Fio::findTag(unsigned short magic, void* object) const
{
    return tags.count(TagKey(reinterpret_cast<quintptr>(object), magic)) != 0;
}

void Fio::forgetTag(unsigned short magic, const void* object)
{
    for (auto& [key, entry] : tags)
        if (key.second == magic && entry.object == object)
            entry.object = nullptr;
}

void Fio::keepTagObject(std::shared_ptr<void> object)
{
    tagObjects.push_back(std::move(object));
}

void Fio::startMd5()
{
    digests.push_back(std::make_unique<Md5>());
}

QString Fio::getMd5()
{
    if (digests.empty())
        return QString();
    const QString text = digests.back()->finish();
    digests.pop_back();
    return text;
}

void Fio::setError(const QString& text)
{
    if (errorText.isEmpty()) {
        errorText = text;
        qDebug("Fio error%s: %s", "", qUtf8Printable(text));
    } else {
        qDebug("Fio error%s: %s", " (discarded, one already set)", qUtf8Printable(text));
    }
}

void Fio::setError()
{
    if (file)
        setSystemError(errno);
    else if (device)
        setDeviceError();
    else
        setError(QStringLiteral("File not open"));
}

void Fio::setSystemError(int errorNumber)
{
    setError(QString::fromLocal8Bit(std::strerror(errorNumber)));
}

void Fio::setDeviceError()
{
    const QString text = device ? device->errorString() : QString();
    // A device that never failed reports "Unknown error"; that says nothing.
    if (text.isEmpty() || text == QLatin1String("Unknown error"))
        setError(QStringLiteral("I/O Error"));
    else
        setError(text);
}

bool Fio::updateDirectoryTimestamp(const QString& path)
{
    const QString scratch = QFileInfo(path).absolutePath() + QStringLiteral("/TYK_TEMP_FILE");
    QFile touch(scratch);
    if (!touch.open(QIODevice::WriteOnly))
        return false;
    touch.close();
    return QFile::remove(scratch);
}
