// Reads model files and the mesh record: text and binary STL (from a file and a buffer), 3MF packages, OBJ
// files and the "STLs" record; every mesh read is also rasterised into a relief, as the import dialog does,
// and cut across its middle with caps and repaired, as the slicing wizard does, and simplified, with its
// relief turned back into a mesh, as an export does.
#include "FuzzSupport.h"

#include "mesh/MeshTriangle.h"
#include "mesh/StlRepairToolkit.h"
#include "mesh/StlFile.h"
#include "mesh/StlShape.h"
#include "mesh/StlUtil.h"
#include "patterns/Pattern.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

enum Reader { StlFromFile, StlFromBuffer, Package3mf, ObjText, MeshRecord, ReaderCount };

StlShape sampleShape()
{
    StlShape shape;
    const double corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& face : faces) {
        StlFile::Facet facet;
        for (int i = 0; i < 3; ++i)
            facet.vertex[i] = Point3d<double>(corners[face[i]][0], corners[face[i]][1], corners[face[i]][2]);
        shape.append(facet);
    }
    TransformMatrix identity;
    shape.transform(identity);
    shape.name = QStringLiteral("tetra");
    return shape;
}

QByteArray written(const std::function<bool(const QString&)>& writer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.stl"));
    if (!writer(path))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray package(const QList<std::pair<const char*, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.3mf"));
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return QByteArray();
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* kModel =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<model unit=\"inch\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
    " <resources>\n"
    "  <object id=\"1\" name=\"Wedge\" type=\"model\"><mesh>\n"
    "   <vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" z=\"0\"/>"
    "<vertex x=\"0\" y=\"1\" z=\"0\"/><vertex x=\"0\" y=\"0\" z=\"1\"/></vertices>\n"
    "   <triangles><triangle v1=\"0\" v2=\"2\" v3=\"1\"/><triangle v1=\"0\" v2=\"1\" v3=\"3\"/>"
    "<triangle v1=\"0\" v2=\"3\" v3=\"2\"/><triangle v1=\"1\" v2=\"2\" v3=\"3\"/></triangles>\n"
    "  </mesh></object>\n"
    "  <object id=\"2\"><components><component objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 5 0 0\"/>"
    "<component objectid=\"1\"/></components></object>\n"
    " </resources>\n"
    " <build><item objectid=\"2\" transform=\"0 1 0 -1 0 0 0 0 1 0 0 2\"/><item objectid=\"9\"/></build>\n"
    "</model>\n";

const char* kRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Target=\"/3D/other.model\" Id=\"rel0\" "
                    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>";

// The relief of a mesh at a small resolution: a hostile extent (a NaN, 1e30
// in a wrong unit) must be refused before the grid is allocated, and what is
// made holds the promised sizes and cell range.
void checkRelief(const StlShape& shape, StlShape::PatternFace face)
{
    StlShape copy = shape;
    const Pattern pattern = copy.makePattern(face, 1.0, 1.0, true, nullptr, face == StlShape::TopFace, false);
    if (!pattern.body)
        return;
    const int w = pattern.width(), h = pattern.height();
    if (w < 1 || h < 1 || double(w) * h > StlShape::MaxPatternCells + 2.0 * (w + h))
        std::abort();
    bool covered = false;
    for (long long i = 0; i < (long long)w * h; ++i) {
        const float v = pattern.body->grid[i];
        if (!(v == 0.0f || (v >= 1.0f && v <= StlShape::PatternTop)))
            std::abort();
        covered = covered || v != 0.0f;
    }
    if (!covered || !std::isfinite(pattern.body->rise))
        std::abort();
    // A small relief back to a mesh: finite corners, at most two facets a cell.
    if (double(w) * h <= 20000) {
        StlUtil util;
        const StlShape mesh = util.fromPattern(pattern, nullptr, -1, 100);
        if (mesh.facets.size() > 2 * qsizetype(w) * h)
            std::abort();
        for (const StlFile::Facet& facet : mesh.facets)
            for (const Point3d<double>& p : facet.vertex)
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    std::abort();
    }
}

// The simplifier on any mesh, however tangled (edges of many triangles, folds,
// doubled facets, corners that are not finite): no more facets than it had,
// and only finite corners.
void checkSimplify(const StlShape& shape)
{
    StlUtil util;
    const StlShape out = util.simplify(shape);
    if (out.facets.size() > shape.facets.size())
        std::abort();
    for (const StlFile::Facet& facet : out.facets)
        for (const Point3d<double>& p : facet.vertex)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                std::abort();
}

// Facets the reader handed over: the extents of a mesh with finite
// coordinates hold every vertex; its reliefs from both faces are sound.
// Both halves of a cut across the middle: every piece and cap corner of a
// finite mesh lies in its slab.
void checkCut(const StlShape& shape)
{
    const double middle = (shape.minZ + shape.maxZ) / 2;
    const double slabs[2][2] = {{-HUGE_VAL, middle}, {middle, HUGE_VAL}};
    for (const auto& slab : slabs) {
        const StlShape piece = shape.slice(slab[0], slab[1], true, 0xFFFFFFFE);
        if (!shape.hasFiniteExtents())
            continue;
        for (const StlFile::Facet& facet : piece.facets)
            for (const Point3d<double>& p : facet.vertex)
                if (p.z < slab[0] || p.z > slab[1])
                    std::abort();
    }
}

// The repair of any mesh ends with a mesh of no more facets than it had.
void checkRepair(const StlShape& shape)
{
    StlRepairToolkit toolkit(shape, 1.0 / 128);
    toolkit.autoRepair();
    const std::unique_ptr<StlShape> repaired(toolkit.repairedShape());
    if (repaired->facets.size() > shape.facets.size())
        std::abort();
}

void checkShape(const StlShape& shape)
{
    checkCut(shape);
    checkRepair(shape);
    checkSimplify(shape);
    checkRelief(shape, StlShape::TopFace);
    checkRelief(shape, StlShape::BottomFace);
    if (!shape.hasFiniteExtents())
        return;
    for (const StlFile::Facet& facet : shape.facets)
        for (const Point3d<double>& p : facet.vertex)
            if (p.x < shape.minX || p.x > shape.maxX || p.y < shape.minY || p.y > shape.maxY ||
                p.z < shape.minZ || p.z > shape.maxZ)
                std::abort();
}

void readPath(const QByteArray& input, const QString& suffix)
{
    const QString path = FuzzSupport::file(input, suffix);
    if (path.isEmpty())
        return;
    StlFile file(path, StlFile::Read);
    if (!file.isOpen())
        return;
    const StlShape shape(&file, nullptr);
    checkShape(shape);
    file.rewind();
    StlFile::Facet facet;
    file.readFacet(&facet);
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    const StlShape shape = sampleShape();
    seeds.add(QStringLiteral("binary"), StlFromFile,
              written([&](const QString& path) { return shape.saveBinary(path, nullptr); }));
    const QByteArray text = written([&](const QString& path) { return shape.saveAscii(path); });
    seeds.add(QStringLiteral("text"), StlFromFile, text);
    seeds.add(QStringLiteral("text-buffer"), StlFromBuffer, text);
    seeds.add(QStringLiteral("record"), MeshRecord,
              FuzzSupport::written([&](Fio* fio) { return shape.save(fio, nullptr); }));
    seeds.add(QStringLiteral("3mf"), Package3mf, package({{"3D/3dmodel.model", kModel}}));
    seeds.add(QStringLiteral("3mf-rels"), Package3mf,
              package({{"_rels/.rels", kRels}, {"3D/other.model", kModel}}));
    seeds.add(QStringLiteral("obj"), ObjText,
              "# a wedge\nv 0 0 0\nv 1 0 0\nv 0 1 0 1\nv 0 0 1 2\nvt 0 0\nvn 0 0 1\n"
              "f 1 3 2\nf 1/1 2/1 4/1\nf -4//1 -1//1 -2//1\nf 2 3 4 1\nf 1 2 9\ng part\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // Every limit runs the same code; the default one lets a few kilobytes of
    // components ask for 3.8 GB of triangles.
    MeshLimits::setTriangleLimit(100000);
    if (size < 1)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case StlFromFile: readPath(input, QStringLiteral(".stl")); break;
    case StlFromBuffer: {
        QByteArray bytes = input;
        QBuffer buffer(&bytes);
        StlFile file(buffer, StlFile::Read);
        if (file.isOpen())
            checkShape(StlShape(&file, nullptr));
        break;
    }
    case Package3mf: readPath(input, QStringLiteral(".3mf")); break;
    case ObjText: readPath(input, QStringLiteral(".obj")); break;
    case MeshRecord: {
        FuzzSupport::Stream stream(input);
        const std::unique_ptr<StlShape> shape(StlShape::load(stream.get(), nullptr));
        if (!shape)
            break;
        checkShape(*shape);
        // What was read saves and reads back to as many facets.
        const QByteArray again = FuzzSupport::written([&](Fio* fio) { return shape->save(fio, nullptr); });
        FuzzSupport::Stream reread(again);
        const std::unique_ptr<StlShape> back(StlShape::load(reread.get(), nullptr));
        if (!again.isEmpty() && (!back || back->facets.size() != shape->facets.size()))
            std::abort();
        break;
    }
    }
    return 0;
}
