// What the mesh tests share: a fake progress, files written into the test's
// private folder, and binary STL bytes made by hand.
#pragma once

#include "mesh/MeshProgress.h"
#include "mesh/StlFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>

// Records every value set; cancels once the value reaches `cancelAt`.
class FakeProgress : public MeshProgress {
public:
    explicit FakeProgress(int max = 100, int start = 0) : max_(max), value_(start) {}
    int maximum() const override { return max_; }
    int value() const override { return value_; }
    void setValue(int v) override
    {
        values.append(v);
        if (v >= 0 && v <= max_)
            value_ = v;
        if (cancelAt >= 0 && value_ >= cancelAt)
            canceled = true;
    }
    bool wasCanceled() const override { return canceled; }
    void setMaximum(int m) override { max_ = m; }

    QList<int> values;
    int cancelAt = -1;
    bool canceled = false;

private:
    int max_;
    int value_;
};

inline QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir::temp().filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A new file each time: a file truncated and written again is flushed to
    // the disk when it is closed (ext4), which made the edit tests wait on it.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

inline void appendFloat(QByteArray* out, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    char b[4];
    qToLittleEndian(bits, b);
    out->append(b, 4);
}

// A binary STL: the header text, the declared count and the facets' twelve
// floats each (normal first), attribute words zero.
inline QByteArray binaryStl(const QByteArray& header, qint32 count, const QList<QList<float>>& facets)
{
    QByteArray out = header.left(80);
    out.append(QByteArray(80 - out.size(), '\0'));
    char c[4];
    qToLittleEndian(count, c);
    out.append(c, 4);
    for (const QList<float>& f : facets) {
        for (float v : f)
            appendFloat(&out, v);
        out.append(2, '\0');
    }
    return out;
}

inline QList<StlFile::Facet> readAll(StlFile& file)
{
    QList<StlFile::Facet> out;
    StlFile::Facet f;
    while (file.readFacet(&f))
        out.append(f);
    return out;
}
