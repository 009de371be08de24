#include "mesh/StlShape.h"

#include "core/Fio.h"
#include "core/TransformMatrixRecord.h"
#include "mesh/MeshProgress.h"

#include <QSaveFile>
#include <QTextStream>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// The progress of one loop over facets: a step every progressStep facets.
class Steps {
public:
    explicit Steps(MeshProgress* p) : progress(p), step(StlShape::progressStep(p)) {}
    // Counts a facet; false when the user cancelled at this step.
    bool done()
    {
        if (!progress || ++pending < step)
            return true;
        StlShape::stepProgress(progress, pending);
        pending = 0;
        return !progress->wasCanceled();
    }
    // The last step after the loop; false when cancelled.
    bool finish()
    {
        if (!progress)
            return true;
        StlShape::stepProgress(progress, pending);
        pending = 0;
        return !progress->wasCanceled();
    }

private:
    MeshProgress* progress;
    int step;
    int pending = 0;
};

// p' = p M with the nine elements in storage order m0 .. m8, as
// TransformMatrix::transform maps it, taken out of the matrix once per pass.
struct Mapping {
    explicit Mapping(const TransformMatrix& t)
    {
        for (int i = 0; i < 9; ++i)
            m[i] = t.at(i);
    }
    Point3d<double> operator()(const Point3d<double>& p) const
    {
        return {p.x * m[0] + p.y * m[3] + p.z * m[6], p.x * m[1] + p.y * m[4] + p.z * m[7],
                p.x * m[2] + p.y * m[5] + p.z * m[8]};
    }
    double m[9];
};

// The plane normal through the corners in facet order; zero without area.
Point3d<double> planeNormal(const Point3d<double>& p1, const Point3d<double>& p2, const Point3d<double>& p3)
{
    const Point3d<double> n = (p2 - p1).cross(p3 - p1);
    const double len = n.length();
    return len == 0.0 ? Point3d<double>() : n / len;
}

void putFloat(char* out, double value)
{
    const float f = float(value);
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    qToLittleEndian(bits, out);
}

} // namespace

StlShape::StlShape(StlFile* file, MeshProgress* progress)
{
    if (!file)
        return;
    // A binary file's count passed the size check: that many records are there.
    const qint64 declared = file->binaryFacetCount();
    if (declared > 0)
        facets.reserve(qsizetype(declared));
    Steps steps(progress);
    bool canceled = false;
    StlFile::Facet facet;
    // The facets are appended without growing the extents one by one: the
    // transform below (or, after a cancel, updateExtents) sets them from the
    // same vertices, with the same result as append.
    for (;;) {
        facet.attribute = 0;
        if (!file->readFacet(&facet))
            break;
        facets.append(facet);
        if (!steps.done()) {
            canceled = true;
            break;
        }
    }
    if (canceled) {
        updateExtents(); // the extents reached before the cancel
        facets.clear();
    }
    if (!facets.isEmpty()) {
        TransformMatrix identity;
        identity.factory(0);
        transform(identity);
    }
}

StlShape::~StlShape() = default;

void StlShape::grow(const Point3d<double>& p)
{
    if (p.x < minX)
        minX = p.x;
    if (p.x > maxX)
        maxX = p.x;
    if (p.y < minY)
        minY = p.y;
    if (p.y > maxY)
        maxY = p.y;
    if (p.z < minZ)
        minZ = p.z;
    if (p.z > maxZ)
        maxZ = p.z;
}

void StlShape::append(const StlFile::Facet& facet)
{
    if (facets.isEmpty()) {
        const Point3d<double>& p = facet.vertex[0];
        minX = maxX = p.x;
        minY = maxY = p.y;
        minZ = maxZ = p.z;
    }
    for (const Point3d<double>& p : facet.vertex)
        grow(p);
    facets.append(facet);
}

void StlShape::transform(const TransformMatrix& m)
{
    const Mapping mapped(m);
    bool first = true;
    for (StlFile::Facet& facet : facets) {
        for (Point3d<double>& p : facet.vertex) {
            p = mapped(p);
            if (first) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                minZ = maxZ = p.z;
                first = false;
            }
            grow(p);
        }
        facet.normal = planeNormal(facet.vertex[0], facet.vertex[1], facet.vertex[2]);
    }
    TransformMatrix accumulated = m;
    accumulated *= matrix;
    matrix = accumulated;
}

void StlShape::updateExtents()
{
    if (facets.isEmpty())
        return;
    const Point3d<double>& p = facets.first().vertex[0];
    minX = maxX = p.x;
    minY = maxY = p.y;
    minZ = maxZ = p.z;
    for (const StlFile::Facet& facet : std::as_const(facets))
        for (const Point3d<double>& q : facet.vertex)
            grow(q);
}

void StlShape::centerObject()
{
    translate(-(minX + maxX) / 2, -(minY + maxY) / 2, -(minZ + maxZ) / 2);
}

void StlShape::translate(double dx, double dy, double dz)
{
    const Point3d<double> d(dx, dy, dz);
    for (StlFile::Facet& facet : facets)
        for (Point3d<double>& p : facet.vertex)
            p += d;
    minX += dx;
    maxX += dx;
    minY += dy;
    maxY += dy;
    minZ += dz;
    maxZ += dz;
}

StlShape StlShape::combine(const StlShape& first, const StlShape& second, unsigned int attribute)
{
    StlShape result;
    result.matrix = first.matrix;
    for (const StlShape* shape : {&first, &second})
        for (StlFile::Facet facet : shape->facets) {
            if (facet.attribute == attribute)
                continue;
            facet.attribute = 0;
            result.append(facet);
        }
    return result;
}

bool StlShape::hasFiniteExtents() const
{
    for (const double v : {minX, minY, minZ, maxX, maxY, maxZ})
        if (!std::isfinite(v))
            return false;
    // A NaN never moves a comparison, so the extents alone can look finite.
    for (const StlFile::Facet& facet : facets)
        for (const Point3d<double>& p : facet.vertex)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return false;
    return true;
}

bool StlShape::saveAscii(const QString& path) const
{
    // Written beside the target and renamed over it: a failed write leaves
    // the file that was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out.setRealNumberNotation(QTextStream::ScientificNotation);
    out << "solid " << (name.isEmpty() ? QStringLiteral("unnamed") : name) << '\n';
    for (const StlFile::Facet& facet : facets) {
        out << "  facet normal  " << facet.normal.x << ' ' << facet.normal.y << ' ' << facet.normal.z << '\n';
        out << "    outer loop\n";
        for (const Point3d<double>& p : facet.vertex)
            out << "      vertex   " << p.x << "  " << p.y << "  " << p.z << '\n';
        out << "    endloop\n";
        out << "  endfacet\n";
    }
    out << "endsolid " << name << '\n';
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

bool StlShape::saveBinary(const QString& path, MeshProgress* progress) const
{
    // Written beside the target and renamed over it only when whole: a cancel
    // or a failed write leaves the file that was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray header = path.toLatin1().left(80);
    header.append(QByteArray(80 - header.size(), '\0'));
    char count[4];
    qToLittleEndian(quint32(facets.size()), count);
    header.append(count, 4);
    if (file.write(header) != header.size())
        return false;

    constexpr int RecordBytes = 50;
    constexpr int RecordsPerChunk = 1024;
    QByteArray chunk;
    chunk.reserve(RecordBytes * RecordsPerChunk);
    Steps steps(progress);
    for (const StlFile::Facet& facet : facets) {
        char record[RecordBytes] = {};
        const Point3d<double>* points[4] = {&facet.normal, &facet.vertex[0], &facet.vertex[1],
                                            &facet.vertex[2]};
        for (int i = 0; i < 4; ++i) {
            putFloat(record + 12 * i, points[i]->x);
            putFloat(record + 12 * i + 4, points[i]->y);
            putFloat(record + 12 * i + 8, points[i]->z);
        }
        chunk.append(record, RecordBytes);
        if (chunk.size() >= RecordBytes * RecordsPerChunk) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
        if (!steps.done())
            return false;
    }
    if (!chunk.isEmpty() && file.write(chunk) != chunk.size())
        return false;
    return file.commit();
}

bool StlShape::save(Fio* fio, MeshProgress* progress) const
{
    if (!fio->writeInt(RecordMagic) || !fio->writeInt(RecordVersion) ||
        !TransformMatrixRecord::save(fio, matrix) || !fio->writeString(name) ||
        !fio->writeInt(int(quint32(facets.size()))))
        return false;
    Steps steps(progress);
    bool ok = true;
    for (const StlFile::Facet& facet : facets) {
        const Point3d<double>* points[4] = {&facet.normal, &facet.vertex[0], &facet.vertex[1],
                                            &facet.vertex[2]};
        for (const Point3d<double>* p : points)
            ok = ok && fio->writeFloat(p->x) && fio->writeFloat(p->y) && fio->writeFloat(p->z);
        if (!ok || !steps.done()) {
            ok = false;
            break;
        }
    }
    // The last step runs whatever ended the loop.
    const bool notCanceled = steps.finish();
    return ok && notCanceled;
}

StlShape* StlShape::load(Fio* fio, MeshProgress* progress)
{
    int magic = 0;
    unsigned int version = 0;
    if (!fio->readInt(&magic) || magic != RecordMagic || !fio->readInt(&version) || version >= 2)
        return nullptr;
    TransformMatrix matrix;
    QString name;
    int count = 0;
    if (!TransformMatrixRecord::load(fio, &matrix) || !fio->readString(&name) || !fio->readInt(&count))
        return nullptr;
    // The count reserves nothing: a short record must fail at its end, not
    // after claiming memory for a count it does not hold.
    auto* shape = new StlShape;
    shape->name = name;
    shape->matrix = matrix;
    Steps steps(progress);
    StlFile::Facet facet;
    for (int i = 0; i < count; ++i) {
        Point3d<double>* points[4] = {&facet.normal, &facet.vertex[0], &facet.vertex[1], &facet.vertex[2]};
        bool ok = true;
        for (Point3d<double>* p : points)
            ok = ok && fio->readFloat(&p->x) && fio->readFloat(&p->y) && fio->readFloat(&p->z);
        facet.attribute = 0;
        if (!ok) {
            delete shape;
            return nullptr;
        }
        shape->append(facet);
        if (!steps.done()) {
            delete shape;
            return nullptr;
        }
    }
    if (!steps.finish()) {
        delete shape;
        return nullptr;
    }
    return shape;
}

int StlShape::progressStep(const MeshProgress* progress)
{
    if (!progress)
        return 1;
    const int maximum = progress->maximum();
    if (maximum > -1000 && maximum < 1000)
        return 1;
    return qMax(1, maximum / 1000);
}

bool StlShape::oldProgressStepping()
{
    static const bool old = qEnvironmentVariable("HB_OLD_STLPROGRESS") == QLatin1String("1");
    return old;
}

void StlShape::stepProgress(MeshProgress* progress, int n)
{
    stepProgress(progress, n, oldProgressStepping());
}

void StlShape::stepProgress(MeshProgress* progress, int n, bool oldStepping)
{
    if (!progress)
        return;
    int value = progress->value() + n;
    // Held below the maximum: the estimate may run short, and a dialog that
    // reaches its maximum finishes while the loop still runs.
    if (!oldStepping)
        value = qMin(value, progress->maximum() - 1);
    progress->setValue(value);
}
