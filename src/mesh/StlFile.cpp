/*
 * Delivers triangles one at a time from a 3MF or OBJ model, a text STL or a binary STL, and opens
 * files or buffers for writing. Opening a path for reading tries the mesh readers first, which
 * load the whole model into memory; failing those, rewind() tells text from binary STL and leaves
 * the position at the first facet. readFacet() then draws on the active source: the loaded
 * triangles when meshSource is not 0, else fp or device. The byte helpers hide whether a file or a
 * buffer lies beneath, and errors pass through setError().
 */
#include "mesh/StlFile.h"

#include "core/LogStream.h"
#include "mesh/Mesh3mf.h"
#include "mesh/MeshObj.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace {

constexpr int HeaderBytes = 80;
constexpr int BinaryFacetBytes = 50;

bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool startsWith(const char* line, const char* keyword, const char** rest = nullptr)
{
    const size_t n = std::strlen(keyword);
    if (std::strncmp(line, keyword, n) != 0)
        return false;
    if (rest)
        *rest = line + n;
    return true;
}

// Three reals separated by white space, as "%lf %lf %lf" reads them but in the
// C locale whatever the process's locale (a decimal comma locale must not cut
// "1.5" to 1). Text after the third number is ignored.
bool parseThree(const char* text, Point3d<double>* p)
{
    double v[3];
    const char* s = text;
    const char* end = text + std::strlen(text);
    for (double& value : v) {
        // from_chars skips no leading white space and takes no plus sign, so both are stepped over
        // here.
        while (s < end && isBlank(static_cast<unsigned char>(*s)))
            ++s;
        if (s < end && *s == '+')
            ++s;
        const auto result = std::from_chars(s, end, value, std::chars_format::general);
        if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)
            return false;
        // from_chars leaves the value alone when it is out of range but still reports where the
        // number ends, so just those characters are parsed again: "1e999" becomes infinity.
        if (result.ec == std::errc::result_out_of_range) // as strtod: overflow to inf, underflow to 0
            value = std::strtod(std::string(s, result.ptr).c_str(), nullptr);
        s = result.ptr;
    }
    *p = Point3d<double>(v[0], v[1], v[2]);
    return true;
}

float littleFloat(const unsigned char* bytes)
{
    // Put together as an integer first, so the host's byte order does not matter; the bytes need
    // no alignment.
    const quint32 bits = qFromLittleEndian<quint32>(bytes);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

StlFile::StlFile()
{
    init();
}

StlFile::StlFile(const QString& path, Mode mode)
{
    init();
    // The result is dropped here, so a failure shows only in the object's state, such as
    // errorText.
    open(path, mode);
}

StlFile::StlFile(QBuffer& buffer, Mode mode)
{
    init();
    open(buffer, mode);
}

StlFile::~StlFile()
{
    // Without this test, close() would log an error for an object with nothing open.
    if (isOpen())
        close();
}

void StlFile::init()
{
    fp = nullptr;
    device = nullptr;
    meshSource = 0;
    meshNext = 0;
    meshObjects = 0;
    meshTriangles.clear();
    meshNotes.clear();
    errorText = QString();
    meshUnit = QString();
    binaryCount = -1;
}

bool StlFile::open(const QString& path, Mode mode)
{
    if (isOpen()) {
        setError(QStringLiteral("Already open"));
        return false;
    }
    errorText = QString();
    const bool writing = mode == WriteText || mode == WriteBinary;
    // True here means only that the path was taken as a mesh model; errorText, reset just above,
    // tells whether reading it worked.
    if (!writing && openMesh(path)) {
        meshNext = 0;
        ascii = false;
        return errorText.isEmpty();
    }
    // The file system's own encoding of the name: Latin-1 would not open a
    // model in a folder named in another script.
    const QByteArray name = QFile::encodeName(path);
    fp = std::fopen(name.constData(), mode == WriteText ? "w" : mode == WriteBinary ? "wb" : "rb");
    if (!fp) {
        setError();
        return false;
    }
    if (!writing) {
        // Facets are read in small pieces; a large buffer keeps the calls few.
        std::setvbuf(fp, nullptr, _IOFBF, 1 << 16);
        // Detects the format as well, so a file that is no STL fails at opening. The error text it
        // set outlives the closing.
        if (!rewind()) {
            std::fclose(fp);
            fp = nullptr;
            return false;
        }
    }
    return true;
}

bool StlFile::open(QBuffer& buffer, Mode mode)
{
    if (isOpen()) {
        setError(QStringLiteral("Already open"));
        return false;
    }
    errorText = QString();
    const bool writing = mode == WriteText || mode == WriteBinary;
    device = &buffer;
    // Opening for writing discards what the buffer held.
    if (!device->open(writing ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadOnly)) {
        device = nullptr;
        setError();
        return false;
    }
    if (!writing && !rewind()) {
        device->close();
        device = nullptr;
        return false;
    }
    return true;
}

// Returns whether the path was claimed, not whether it was read: a failed read also returns true,
// with the error set, so that open() does not go on to try the file as STL.
bool StlFile::openMesh(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (Mesh3mf::looksLike3mf(path)) {
        Mesh3mf reader;
        QString error;
        if (reader.read(path, error, nullptr)) {
            meshTriangles = std::move(reader.triangles);
            title = reader.name;
            meshUnit = reader.unitName;
            meshObjects = reader.placedCount;
            meshNotes = reader.notes;
            meshSource = 1;
        } else {
            setError(error);
        }
        return true;
    }
    if (suffix == QLatin1String("obj") || MeshObj::looksLikeObj(path)) {
        MeshObj reader;
        QString error;
        if (reader.read(path, error, nullptr)) {
            meshTriangles = std::move(reader.triangles);
            title = reader.name;
            meshNotes = reader.notes;
            meshSource = 2;
        } else {
            setError(error);
        }
        return true;
    }
    // Reached only when the file looks like neither 3MF nor OBJ; a file named .3mf with OBJ text
    // in it has been read as OBJ above.
    if (suffix == QLatin1String("3mf")) {
        setError(QStringLiteral("This file is named .3mf but is not a 3MF package."));
        return true;
    }
    return false;
}

// Moves back to the start and restarts the line count, but leaves errorText and the detected
// format alone, so rewind() can call it between its attempts.
bool StlFile::_rewind()
{
    lineNumber = 0;
    if (meshSource != 0) {
        meshNext = 0;
        return true;
    }
    if (fp) {
        // fseek clears the end-of-file mark but not the error mark.
        std::clearerr(fp);
        return std::fseek(fp, 0, SEEK_SET) == 0;
    }
    if (device)
        return device->reset();
    return false;
}

bool StlFile::rewind()
{
    if (meshSource != 0) {
        meshNext = 0;
        lineNumber = 0;
        errorText = QString();
        return true;
    }
    if (!_rewind())
        return false;
    errorText = QString();
    ascii = false;
    binaryCount = -1;

    char line[MaxLineLength + 2];
    // Both lines must match, because a binary header may also begin with "solid".
    if (readLine(line, sizeof line) && startsWith(line, "solid ") && readLine(line, sizeof line) &&
        startsWith(line, "facet normal ")) {
        // The second line has overwritten the title in the buffer, so the first is read again;
        // this also sets lineNumber right for later syntax errors.
        if (!_rewind() || !readLine(line, sizeof line))
            return false;
        // Six is the length of "solid ". The position now stands after the title line, where the
        // facets begin.
        title = QString::fromUtf8(line + 6);
        ascii = true;
        return true;
    }

    // Binary: exactly 84 + 50 x n bytes. The offset is worked in 64 bits: a
    // count near 2^31 would overflow an int and pass a wrong size check.
    if (!_rewind())
        return false;
    unsigned char header[HeaderBytes];
    unsigned char countBytes[4];
    if (read(header, HeaderBytes) != HeaderBytes || read(countBytes, 4) != 4) {
        setError(QStringLiteral("This file is too short to be an STL model."));
        return false;
    }
    // Read as signed, so a count of 2^31 or more turns negative and is refused below.
    const qint32 n = qFromLittleEndian<qint32>(countBytes);
    const qint64 end = HeaderBytes + qint64(BinaryFacetBytes) * n;
    char probe[HeaderBytes];
    // `end` leaves out the four count bytes, so exactly four bytes must remain there. With n = 2
    // it is 180 and the file must have 184 bytes; fewer means a cut file, more means extra data.
    // The last seek goes to the first record at byte 84.
    if (n < 0 || !seek(end) || read(probe, HeaderBytes) != 4 || !seek(HeaderBytes + 4)) {
        const qint64 size = _size();
        const qint64 needed = end + 4;
        // Tested before the size, since in a text file the four count bytes are just letters and
        // the number made of them means nothing.
        if (std::memcmp(header, "solid", 5) == 0)
            setError(QStringLiteral("This STL file could not be read: it begins as a text STL (\"solid\"), but "
                                    "its first facet does not follow as \"solid NAME\" and \"facet normal\"."));
        else if (n >= 0 && size >= 0 && size < needed)
            setError(QStringLiteral("This STL file is cut short: it announces %1 triangles (%2 bytes), but holds "
                                    "only %3 bytes.")
                         .arg(n)
                         .arg(needed)
                         .arg(size));
        else
            setError(QStringLiteral("This is not an STL model: it does not begin as a text STL does, and its size "
                                    "does not match a binary STL's triangle count."));
        return false;
    }
    // The 80th byte counts as a terminator.
    int length = 0;
    // Stops at the first zero byte, or after 79 bytes when there is none.
    while (length < HeaderBytes - 1 && header[length] != 0)
        ++length;
    title = QString::fromUtf8(reinterpret_cast<const char*>(header), length).simplified();
    binaryCount = n;
    return true;
}

int StlFile::readByte()
{
    // Takes no lock on the stream for each byte, so one object must not be read from two threads
    // at once.
    if (fp)
        return getc_unlocked(fp);
    if (device) {
        char c;
        // The cast keeps bytes from 0x80 up from looking like the negative end mark.
        return device->getChar(&c) ? static_cast<unsigned char>(c) : -1;
    }
    return -1;
}

int StlFile::read(void* data, int n)
{
    if (fp)
        return int(std::fread(data, 1, size_t(n), fp));
    if (device)
        return int(device->read(static_cast<char*>(data), n));
    return -1;
}

// A file is measured by seeking to its end and back, so the reading position is kept; -1 when the
// size is unknown.
qint64 StlFile::_size()
{
    if (fp) {
        const off_t here = ftello(fp);
        if (fseeko(fp, 0, SEEK_END) != 0)
            return -1;
        const off_t size = ftello(fp);
        fseeko(fp, here, SEEK_SET);
        return qint64(size);
    }
    if (device)
        return device->size();
    return -1;
}

bool StlFile::seek(qint64 offset)
{
    if (offset < 0)
        return false;
    if (fp)
        return fseeko(fp, off_t(offset), SEEK_SET) == 0;
    if (device)
        return device->seek(offset);
    return false;
}

// Reads the next line that is not blank, stripped of white space at both ends. False comes at the
// end of the data and for a line that is too long; only `overlong` tells them apart. A last line
// without a newline still counts.
bool StlFile::readLine(char* line, int size, bool* overlong)
{
    if (overlong)
        *overlong = false;
    int stored = 0;
    for (;;) {
        const int c = readByte();
        if (c < 0) {
            if (stored == 0) {
                line[0] = '\0';
                return false;
            }
            break;
        }
        // Counted before blanks are skipped, so that empty lines count too.
        if (c == '\n')
            ++lineNumber;
        if (stored == 0 && isBlank(c))
            continue;
        if (c == '\n')
            break;
        // Tested before storing, so a line of exactly MaxLineLength characters still passes. With
        // the callers' buffers of MaxLineLength + 2 bytes both limits are the same.
        if (stored >= size - 2 || stored >= MaxLineLength) {
            if (overlong)
                *overlong = true;
            line[0] = '\0';
            return false;
        }
        line[stored++] = char(c);
    }
    while (stored > 0 && isBlank(static_cast<unsigned char>(line[stored - 1])))
        --stored;
    line[stored] = '\0';
    return true;
}

bool StlFile::readTextFacet(Facet* facet)
{
    char line[MaxLineLength + 2];
    const char* rest = nullptr;
    bool overlong = false;
    const auto syntaxError = [this](int atLine) {
        setError(QStringLiteral("Syntax error at line %1").arg(atLine));
        return false;
    };
    // A line above the limit is an error, never the quiet end of the facets:
    // a model cut short there would be reported as read.
    const auto next = [&]() {
        if (readLine(line, sizeof line, &overlong))
            return true;
        // Reading stopped inside the line, before its newline was counted, hence the + 1.
        if (overlong)
            syntaxError(lineNumber + 1);
        return false;
    };

    // Another line here, such as "endsolid", ends the facets without an error. Once a facet has
    // begun, a line of the wrong kind is a syntax error.
    if (!next() || !startsWith(line, "facet normal ", &rest) || !parseThree(rest, &facet->normal))
        return false;
    if (!next())
        return false;
    if (!startsWith(line, "outer loop"))
        return syntaxError(lineNumber);
    for (Point3d<double>& vertex : facet->vertex) {
        if (!next())
            return false;
        if (!startsWith(line, "vertex ", &rest) || !parseThree(rest, &vertex))
            return syntaxError(lineNumber);
    }
    if (!next())
        return false;
    if (!startsWith(line, "endloop"))
        return syntaxError(lineNumber);
    if (!next())
        return false;
    if (!startsWith(line, "endfacet"))
        return syntaxError(lineNumber);
    return true;
}

bool StlFile::readFacet(Facet* facet)
{
    if (meshSource != 0) {
        if (meshNext >= meshTriangles.size())
            return false;
        const MeshTriangle& t = meshTriangles.at(meshNext++);
        facet->vertex[0] = Point3d<double>(t.a[0], t.a[1], t.a[2]);
        facet->vertex[1] = Point3d<double>(t.b[0], t.b[1], t.b[2]);
        facet->vertex[2] = Point3d<double>(t.c[0], t.c[1], t.c[2]);
        facet->normal = Point3d<double>(t.normal[0], t.normal[1], t.normal[2]);
        facet->attribute = 0;
        return true;
    }
    if (!fp && !device)
        return false;
    if (ascii)
        return readTextFacet(facet);

    // One read per record: twelve little-endian floats and the attribute word
    // the file carries, which is dropped.
    unsigned char record[BinaryFacetBytes];
    // binaryCount is not needed to stop: rewind() has checked that the records run exactly to the
    // end of the data, so the read after the last one comes up short.
    if (read(record, BinaryFacetBytes) != BinaryFacetBytes)
        return false;
    const auto point = [&record](int i) {
        // Points are 12 bytes apart: the normal at 0, the corners at 12, 24 and 36, which leaves
        // the attribute at 48.
        const unsigned char* p = record + 12 * i;
        return Point3d<double>(littleFloat(p), littleFloat(p + 4), littleFloat(p + 8));
    };
    facet->normal = point(0);
    facet->vertex[0] = point(1);
    facet->vertex[1] = point(2);
    facet->vertex[2] = point(3);
    return true;
}

bool StlFile::close()
{
    if (meshSource != 0) {
        // A fresh list gives the memory back, where clear() may keep it allocated. The title and
        // errorText stay readable after closing.
        meshTriangles = QList<MeshTriangle>();
        meshNotes.clear();
        meshUnit = QString();
        meshSource = 0;
        meshNext = 0;
        meshObjects = 0;
        return true;
    }
    if (fp) {
        if (std::fclose(fp) != 0) {
            // The stream is gone whatever fclose says; keeping it would close it twice.
            const int error = errno;
            fp = nullptr;
            // The text is passed in because setError() without one chooses its message by fp,
            // which is already null.
            setError(QString::fromLocal8Bit(std::strerror(error)));
            return false;
        }
        fp = nullptr;
        return true;
    }
    if (device) {
        device->close();
        device = nullptr;
        return true;
    }
    setError();
    return false;
}

// Keeps the first error until errorText is reset; later ones are only logged, so a follow-up
// failure does not hide the cause.
void StlFile::setError(const QString& text)
{
    if (errorText.isNull())
        errorText = text.isNull() ? QStringLiteral("") : text;
    logPrintf("StlFile: %s\n", text.toLatin1().constData());
}

// The source still set chooses the text. With fp it comes from errno, so the call must follow the
// failure before anything else changes errno.
void StlFile::setError()
{
    QString text;
    if (fp)
        text = QString::fromLocal8Bit(std::strerror(errno));
    else if (device)
        text = device->errorString().isEmpty() ? QStringLiteral("I/O Error") : device->errorString();
    else
        text = QStringLiteral("File not open");
    setError(text);
}
