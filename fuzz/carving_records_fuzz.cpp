// Reads laser settings, laser material records of every board version, vector group records, cut records and
// node records of every kind (through the node dispatcher) from arbitrary bytes.
#include "FuzzSupport.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNode.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "carving/LaserMaterial.h"
#include "carving/LaserSettings.h"

#include "constraints/Vertex.h"
#include "core/Fio.h"

#include <QBuffer>
#include <QByteArray>
#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the reader and the board version.
    const int pick = data[0];
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    switch (pick % 5) {
    case 0: {
        LaserSettings settings;
        settings.loadFrom(&fio);
        break;
    }
    case 1: {
        LaserMaterial material;
        material.loadFrom(&fio, 20 + (pick / 3) % 10);
        break;
    }
    case 3: {
        // A cut and the chain of mates read with it.
        Carving carving(nullptr, 0, Carving::VectorOutline);
        QSet<Cut*> read;
        for (Cut* c = Cut::load(&fio, &carving); c && !read.contains(c); c = c->mate)
            read.insert(c);
        qDeleteAll(read);
        break;
    }
    case 4: {
        // Root node records until the bytes or the first error end them.
        QList<CarvingNode*> nodes;
        while (fio.errorText.isEmpty() && fio.tell() < bytes.size()) {
            CarvingNode* node = CarvingNode::load(&fio, nullptr, 0, true);
            if (!node)
                break;
            if (!nodes.contains(node) && !CarvingNode::isPlaced(node))
                nodes.append(node);
        }
        CarvingNode::destroyNodes(nodes);
        break;
    }
    default: {
        unsigned short magic = 0, version = 0;
        if (fio.readMagic(&magic, &version))
            delete CarvingVectorGroup::load(&fio, magic, version, nullptr, 0);
        break;
    }
    }
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    // Node records: a group holding an outline and its mirror copy.
    auto* group = new CarvingGroup(nullptr, 0, nullptr);
    auto* line = new Carving(nullptr, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(10, 10), QPointF(200, 10), QPointF(200, 90)}) {
        auto* v = new Vertex(line, Vertex::OutlinePoint, p.x(), p.y());
        line->vertices().append(v);
        v->inList = true;
    }
    line->updateVertices(false);
    line->parent = group;
    group->children.append(line);
    auto* copy = new Carving(line, Carving::MirrorX, D<double>(), nullptr, -1);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        copy->save(&fio);
        group->save(&fio);
        fio.close();
    }
    seeds.add(QStringLiteral("node-records"), 4, bytes);
    CarvingNode::destroyNodes({group, copy});
}
