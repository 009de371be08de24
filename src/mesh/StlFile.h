// The one source of triangles for every model import: opens a text or binary
// STL (a file or a buffer), a 3MF package or an OBJ file and hands out one
// facet at a time, whatever the file holds.
#pragma once

#include "geometry/legacy/Point3d.h"
#include "mesh/MeshTriangle.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>

class QBuffer;
class QIODevice;

class StlFile {
public:
    // One triangle; also the element of the mesh model's facet list.
    struct Facet {
        Point3d<double> normal;
        Point3d<double> vertex[3];
        // A marker word of the mesh model and the slicing code; readFacet sets 0
        // for 3MF and OBJ sources and leaves it alone for STL sources.
        quint32 attribute = 0;
    };

    // Every caller reads; any value other than 1 and 2 reads.
    enum Mode { Read = 0, WriteText = 1, WriteBinary = 2 };

    // Longest text STL line accepted, counted from its first non-blank
    // character (a line at full double precision is about 90).
    static constexpr int MaxLineLength = 1024;

    StlFile();
    StlFile(const QString& path, Mode mode);
    StlFile(QBuffer& buffer, Mode mode);
    ~StlFile();
    StlFile(const StlFile&) = delete;
    StlFile& operator=(const StlFile&) = delete;

    // Opens a path of any supported kind; the 3MF and OBJ readers are tried
    // first (by content, then by suffix).
    bool open(const QString& path, Mode mode);
    // Opens a buffer holding a text or binary STL.
    bool open(QBuffer& buffer, Mode mode);
    // The 3MF/OBJ dispatch: true when it took charge of the file, whether its
    // reader succeeded or not.
    bool openMesh(const QString& path);
    // Back to the first facet; an STL stream decides text or binary again.
    bool rewind();
    // The next facet; false at the end of the facets or on an error.
    bool readFacet(Facet* facet);
    bool close();
    bool isOpen() const { return fp != nullptr || device != nullptr || meshSource != 0; }

    // The facet count a binary STL declared and the size check confirmed, else -1.
    qint64 binaryFacetCount() const { return ascii || meshSource != 0 ? -1 : binaryCount; }

    // The first error wins until the next open or rewind; every one is logged.
    void setError(const QString& text);
    // The error of whatever is open (the system's, the device's) or "File not open".
    void setError();

    QString errorText;  // null when none
    QString title;      // solid name, simplified binary header, or model name
    bool ascii = false; // the STL source is the text form
    int lineNumber = 0; // newlines read so far from a text source
    int meshSource = 0; // 0 STL stream, 1 3MF triangles, 2 OBJ triangles
    QList<MeshTriangle> meshTriangles;
    int meshNext = 0;
    QString meshUnit;
    int meshObjects = 0;
    QStringList meshNotes;

private:
    void init();
    bool _rewind();
    // Reads one line into `line` (without leading or trailing white space).
    // False at the end of the input, or with `overlong` set for a line above
    // MaxLineLength (the rest of that line is left unread).
    bool readLine(char* line, int size, bool* overlong = nullptr);
    int read(void* data, int n);
    int readByte();
    bool seek(qint64 offset);
    // The whole size of the file or buffer read, -1 when it cannot be told.
    qint64 _size();
    bool readTextFacet(Facet* facet);

    FILE* fp = nullptr;
    QIODevice* device = nullptr; // the caller's buffer, not owned
    qint64 binaryCount = -1;
};
