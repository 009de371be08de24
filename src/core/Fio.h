// The reader and writer of the program's binary records: big-endian integers,
// strings, reals, fonts and images, record heads, shared-object tags and digests.
#pragma once

#include <QString>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QBuffer;
class QIODevice;
class QFont;
class QImage;
class Md5;

class Fio {
public:
    // 0 reads, 1 creates or truncates and writes, 2 appends; any other value reads.
    enum Mode { Read = 0, Write = 1, Append = 2 };

    // The kind of one of the program's own files, marked by the letter after "TYK".
    enum FileType {
        FileTypeProject = 1, // B; also the in-memory copy of a board
        FileTypeJ = 2,       // J
        FileTypeP = 3,       // P
        FileTypeSurface = 4, // S
        FileTypeW = 5,       // W
        FileTypeTemplate = 6 // T
    };

    // Id of a named text property of a file header; one byte, never 0.
    using PropertyId = unsigned char;

    struct Property {
        PropertyId id = 0;
        QString text;
    };

    class Header;

    Fio();
    Fio(const QString& path, Mode mode);
    Fio(QBuffer& buffer, Mode mode);
    // Any other device (a save file that streams to disk, say): opened with
    // the mode unless it is open that way already; closed with the stream.
    Fio(QIODevice& device, Mode mode);
    ~Fio();

    Fio(const Fio&) = delete;
    Fio& operator=(const Fio&) = delete;

    bool open(const QString& path, Mode mode);
    bool open(QBuffer& buffer, Mode mode);
    bool open(QIODevice& device, Mode mode);
    bool close();
    bool isOpen() const { return file != nullptr || device != nullptr; }

    long tell();
    bool seek(long offset);
    bool assertEOF();

    bool writeData(const void* data, int n);
    bool readData(void* data, int n);
    // Whether at least n more bytes are known to follow: a regular file or a
    // buffer that long. False when fewer do or the stream cannot tell (a pipe),
    // so a reader sizes its storage from a stored count only when this holds.
    bool holds(qint64 n);

    bool writeByte(unsigned char value);
    bool readByte(unsigned char* value);
    bool readByte(int* value);
    bool readByte(unsigned int* value);
    bool readByte(bool* value);

    bool writeShort(short value);
    bool readShort(unsigned short* value);
    bool readShort(short* value);
    bool readShort(int* value);
    bool readShort(unsigned int* value);

    bool writeInt(int value);
    bool readInt(int* value);
    bool readInt(unsigned int* value);

    bool writeMagic(unsigned short magic, unsigned short version);
    bool readMagic(unsigned short* magic, unsigned short* version);
    // Reads a record head and checks it against the caller's magic number and
    // newest known version; the version read on success, 0 on any failure.
    unsigned short readVerifyMagic(unsigned short magic, unsigned short version);

    bool writeString(const QString& text);
    bool readString(QString* text);

    bool writeFloat(double value);
    bool readFloat(double* value);
    bool readFloat(float* value);

    bool writeFont(const QFont& font);
    bool readFont(QFont* font);

    bool writeImage(const QImage& image);
    bool readImage(QImage* image);

    // Shared-object tags: an object reachable from several places in one record
    // tree is written once and referred to by its id everywhere else.
    bool writeTag(unsigned short magic, void* object, bool* alreadyWritten);
    bool readTag(unsigned short magic, void** object);
    bool setTag(unsigned short magic, void* object, int* id = nullptr);
    bool findTag(unsigned short magic, void* object) const;
    // Unhooks an object registered by setTag that its reader destroyed after a
    // failure, so that a later reference to its id never reaches it.
    void forgetTag(unsigned short magic, const void* object);
    // Gives the stream an object a reader made only to register with setTag:
    // it lives as long as the ids that reach it, until the next open or the
    // stream's end.
    void keepTagObject(std::shared_ptr<void> object);

    // Running digests over every byte read or written; they nest, innermost last.
    void startMd5();
    QString getMd5();

    // Keeps the first error since the last open; later ones are only logged.
    void setError(const QString& text);
    // Records the error of whatever is open (the system's, the buffer's) or "File not open".
    void setError();

    // Creates and removes a scratch file in the folder of the given file so
    // that file browsers notice the folder changed.
    static bool updateDirectoryTimestamp(const QString& path);

    // Free for loaders that show a one-time notice per stream.
    unsigned char noticeShown = 0;
    // The first error recorded since the last open; empty while none.
    QString errorText;

    // Texts shared with the record owners that report the same conditions.
    static const char* corruptedText();
    static const char* newerVersionText();

private:
    struct TagEntry {
        void* object = nullptr;
        int id = 0;
        bool written = false;
    };
    // Keyed by (object address, magic) when writing and by (id, magic) when reading.
    using TagKey = std::pair<quintptr, unsigned short>;

    bool attach(QIODevice& stream, Mode mode, bool openIt);
    void setSystemError(int errorNumber);
    void setDeviceError();
    void feedDigests(const void* data, int n);
    // Moves a block of n bytes through move(piece, count), which answers the
    // bytes it moved (0 or less: no more), while a helper thread feeds them to
    // the digests; a short read's tail is cleared before they see it. True
    // when all n bytes moved.
    bool transferHashed(void* data, int n, bool reading, const std::function<qint64(char*, int)>& move);
    // Bytes left after the current position (at least `wanted` when the file
    // grew), or -1 when the stream cannot tell.
    qint64 remaining(qint64 wanted);
    qint64 fileSizeNow() const;
    bool readBytes(QByteArray* bytes, qint64 n);
    long rawTell() const;

    FILE* file = nullptr;
    qint64 fileSize = -1; // of a regular file, taken at open; -1 for pipes and devices
    QIODevice* device = nullptr;
    QBuffer* buffer = nullptr; // the device when it is a buffer
    std::vector<std::unique_ptr<Md5>> digests;
    std::map<TagKey, TagEntry> tags;
    std::vector<std::shared_ptr<void>> tagObjects;
};
