// The shared part of the fuzz targets: the quiet offscreen application, the
// written bytes of a record writer and the seed list.
#include "FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void dropMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "qFatal: %s\n", qUtf8Printable(text));
        abort();
    }
}

// The parent of the private folders: a memory file system where there is one,
// so that readers which write and sync files (settings, indexes, unpacked
// archives) do not wait for the disk on every input.
QString scratchParent()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
}

} // namespace

void FuzzSupport::application()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Settings, libraries and caches go to a private folder, never the user's.
        static QTemporaryDir home(scratchParent() + QStringLiteral("/hb-fuzz-home-XXXXXX"));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
            qputenv(name, home.path().toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("HB_FUZZ_VERBOSE"))
            qInstallMessageHandler(dropMessage);
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

void FuzzSupport::offlineApplication()
{
    static const bool offline = [] {
        application();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
        return true;
    }();
    (void)offline;
}

QByteArray FuzzSupport::encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QString FuzzSupport::file(const QByteArray& input, const QString& suffix)
{
    static QTemporaryDir dir(scratchParent() + QStringLiteral("/hb-fuzz-input-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("input") + suffix);
    QFile file(path);
    // Unbuffered: one write, without a buffer set up and dropped per input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        file.write(input) != input.size())
        return {};
    return path;
}

std::pair<QByteArray, QByteArray> FuzzSupport::split(const QByteArray& input)
{
    if (input.size() < 2)
        return {};
    const qsizetype headerSize = static_cast<unsigned char>(input[0]) << 8 | static_cast<unsigned char>(input[1]);
    return {input.mid(2, headerSize), input.size() > 2 + headerSize ? input.mid(2 + headerSize) : QByteArray()};
}

QByteArray FuzzSupport::joined(const QByteArray& header, const QByteArray& detail)
{
    if (header.size() > 0xFFFF)
        return {};
    return QByteArray(1, char(header.size() >> 8)) + char(header.size() & 0xFF) + header + detail;
}

QList<QByteArray> FuzzSupport::parts(const QByteArray& input, qsizetype most)
{
    static const QByteArray separator("\n--\n");
    QList<QByteArray> out;
    for (qsizetype at = 0; at <= input.size() && out.size() < most;) {
        qsizetype end = input.indexOf(separator, at);
        if (end < 0)
            end = input.size();
        out << input.mid(at, end - at);
        at = end + separator.size();
    }
    return out;
}

bool FuzzSupport::pictureWithin(const QByteArray& bytes, qint64 cells)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    return !size.isValid() || qint64(size.width()) * size.height() <= cells;
}

QByteArray FuzzSupport::written(const std::function<bool(Fio*)>& writer)
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio;
    if (!fio.open(buffer, Fio::Write) || !writer(&fio) || !fio.close())
        return {};
    return out;
}

void FuzzSeeds::add(const QString& name, const QByteArray& input)
{
    seeds.push_back({name, input});
}

void FuzzSeeds::add(const QString& name, unsigned char selector, const QByteArray& input)
{
    // A writer that failed leaves the seed empty, which fails the build.
    seeds.push_back({name, input.isEmpty() ? QByteArray() : QByteArray(1, char(selector)) + input});
}
