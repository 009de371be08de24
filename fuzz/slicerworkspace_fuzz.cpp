// Reads any bytes as a slicing workspace (".sws"): the head, the model's mesh record and the whole slice tree.
#include "FuzzSupport.h"

#include "core/Fio.h"
#include "slicer/SliceWorkspace.h"

#include <QImage>

namespace {

// Makes a closed box of twelve triangles that spans y from 0 to 1 and takes its x and z extents
// from the arguments. Expects x0 < x1 and z0 < z1, since swapping one pair would turn the facets
// inside out.
StlShape box(double x0, double z0, double x1, double z1)
{
    StlShape s;
    const Point3d<double> c[8] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 1, z0}, {x0, 1, z0},
                                  {x0, 0, z1}, {x1, 0, z1}, {x1, 1, z1}, {x0, 1, z1}};
    // Corners run counter-clockwise seen from outside, so the normals point outwards: 0, 3, 2, 1
    // gives the bottom face a normal of -z.
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : q)
        for (int half = 0; half < 2; ++half) {
            // Splits the quad as a fan from its first corner: 0, 3, 2, 1 becomes 0, 3, 2 and 0, 2,
            // 1, which keeps the winding.
            const int tri[3] = {f[0], f[half + 1], f[half + 2]};
            StlFile::Facet facet;
            for (int i = 0; i < 3; ++i)
                facet.vertex[i] = c[tri[i]];
            s.append(facet);
        }
    TransformMatrix identity;
    s.transform(identity);
    return s;
}

// The node owns its slice data. A null mesh goes with Divided, a node whose shape lies in its
// children.
SliceWorkspaceNode piece(const StlShape* mesh, StlSliceData::Type type, const QString& name)
{
    SliceWorkspaceNode node;
    node.data = std::make_unique<StlSliceData>(mesh, type);
    node.data->name = name;
    node.itemFlags = type == StlSliceData::Divided ? 0 : 3;
    return node;
}

SliceWorkspace workspace(bool sliced)
{
    SliceWorkspace ws;
    ws.modelName = QStringLiteral("bust");
    ws.outputUnits = QStringLiteral("in");
    ws.designUnits = QStringLiteral("inches");
    ws.model = box(0, 0, 2, 3);
    ws.hasRoot = true;
    if (!sliced) {
        ws.root = piece(&ws.model, StlSliceData::Section, ws.modelName);
        // Overrides the 3 that piece() gives a Section, so the root carries 0 whether or not the
        // model is sliced.
        ws.root.itemFlags = 0;
        return ws;
    }
    ws.root = piece(nullptr, StlSliceData::Divided, ws.modelName);
    // The two parts meet at z = 2 and together fill the model's height, 0 to 2 and 2 to 3.
    const StlShape top = box(0, 2, 2, 3), low = box(0, 0, 2, 2);
    ws.root.children.push_back(piece(&top, StlSliceData::Section, QStringLiteral("Section1")));
    ws.root.children.push_back(piece(&low, StlSliceData::Section, QStringLiteral("Section2")));
    ws.root.children.back().data->twoSided = true;
    ws.root.children.back().data->tilt = 30;
    // One past the highest number used in the section names above.
    ws.sectionCounter = 3;
    return ws;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    FuzzSupport::Stream stream(data, size);
    SliceWorkspace ws;
    // The result is ignored because a refused input is a normal outcome; a crash or a sanitizer
    // report is what counts.
    ws.read(stream.get(), nullptr);
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    seeds.add(QStringLiteral("unsliced"),
              FuzzSupport::written([](Fio* fio) { return workspace(false).write(fio, nullptr); }));
    seeds.add(QStringLiteral("sections"),
              FuzzSupport::written([](Fio* fio) { return workspace(true).write(fio, nullptr); }));
    // Version 1: no aspect lock in the head and no flags in the item record.
    seeds.add(QStringLiteral("version1"), FuzzSupport::written([](Fio* fio) {
                  const SliceWorkspace ws = workspace(false);
                  QImage white(32, 32, QImage::Format_ARGB32);
                  // A new QImage holds uninitialised pixels, so without the fill the seed's bytes
                  // could differ between runs.
                  white.fill(0xFFFFFFFF);
                  // The chain runs left to right and stops at the first failed write, so the order
                  // of the calls is the order of the fields. The mesh is written twice, once for
                  // the model and once inside the single item record.
                  return fio->writeInt(SliceWorkspace::Magic) && fio->writeInt(1) && fio->writeInt(24) &&
                         fio->writeString(ws.modelName) && fio->writeFloat(1) && fio->writeFloat(1) &&
                         fio->writeFloat(1) && fio->writeFloat(1) && fio->writeString(ws.outputUnits) &&
                         fio->writeString(ws.designUnits) && fio->writeInt(1) && fio->writeInt(1) &&
                         fio->writeFloat(0.75) && ws.model.save(fio, nullptr) &&
                         fio->writeInt(SliceWorkspace::TreeMagic) && fio->writeInt(1) && fio->writeInt(1) &&
                         fio->writeInt(SliceWorkspace::ItemMagic) && fio->writeInt(1) && fio->writeInt(1) &&
                         fio->writeString(ws.modelName) && fio->writeImage(white) && ws.model.save(fio, nullptr) &&
                         fio->writeInt(0) && fio->writeFloat(0) && fio->writeFloat(0) && fio->writeInt(0);
              }));
}
