/*
 * Writes a slicing workspace and reads it back in the same field order: scales, units and
 * counters, the model, then the piece tree, each parent before its children. The file, the tree
 * and each item open with a magic and a version, which readVersion checks; fields that came with
 * version 2 are not expected in older records. A failed step ends the whole read or write with
 * false. read fills the members as it goes, so after a failure they hold a partial result.
 */
#include "slicer/SliceWorkspace.h"

#include "core/Fio.h"
#include "mesh/MeshProgress.h"

namespace {

// below is exclusive: 3 admits versions up to 2. Comparing as unsigned also turns away a value
// with the top bit set, and an error text already left in the Fio is kept.
bool readVersion(Fio* fio, int magic, int below, int* version)
{
    int m = 0;
    unsigned int v = 0;
    if (!fio->readInt(&m) || m != magic || !fio->readInt(&v) || v >= unsigned(below)) {
        if (fio->errorText.isEmpty())
            fio->setError(QStringLiteral("Wrong record magic or version"));
        return false;
    }
    *version = int(v);
    return true;
}

} // namespace

// The order here has to match loadItem. A missing picture is stored as a white 32 x 32 one and a
// missing shape as an empty one, so the record keeps its layout. Both flags set give 1 | 2 = 3.
bool StlSliceData::saveItem(Fio* fio, MeshProgress* progress) const
{
    QImage picture = thumbnail;
    if (picture.width() == 0 || picture.height() == 0) {
        picture = QImage(32, 32, QImage::Format_ARGB32);
        picture.fill(0xFFFFFFFF);
    }
    const StlShape empty;
    return fio->writeInt((exportFlag ? 1 : 0) | (twoSided ? 2 : 0)) && fio->writeString(name) &&
           fio->writeImage(picture) && (shape ? shape : &empty)->save(fio, progress) && fio->writeInt(type) &&
           fio->writeFloat(spin) && fio->writeFloat(tilt);
}

// Returns a new object that the caller must own, or null. The type is checked before the cast, so
// no value outside Section to Divided gets into the enum.
StlSliceData* StlSliceData::loadItem(Fio* fio, MeshProgress* progress)
{
    unsigned int flags = 0;
    QString name;
    QImage picture;
    if (!fio->readInt(&flags) || !fio->readString(&name) || !fio->readImage(&picture))
        return nullptr;
    std::unique_ptr<StlShape> mesh(StlShape::load(fio, progress));
    int type = 0;
    double spin = 0, tilt = 0;
    if (!mesh || !fio->readInt(&type) || !fio->readFloat(&spin) || !fio->readFloat(&tilt))
        return nullptr;
    if (type < Section || type > Divided) {
        fio->setError(QStringLiteral("Unknown slice type"));
        return nullptr;
    }
    auto* data = new StlSliceData(mesh.get(), Type(type));
    data->name = name;
    data->thumbnail = picture;
    data->spin = spin;
    data->tilt = tilt;
    data->exportFlag = flags & 1;
    data->twoSided = flags & 2;
    return data;
}

// A node without data fails the whole write. A root with two leaves is stored as root, 2, leaf, 0,
// leaf, 0, the counts telling readNode where each list of children ends.
bool SliceWorkspace::writeNode(Fio* fio, const SliceWorkspaceNode& node, MeshProgress* progress)
{
    if (!node.data || !fio->writeInt(ItemMagic) || !fio->writeInt(ItemVersion) ||
        !fio->writeShort(short(node.itemFlags & 3)) || !node.data->saveItem(fio, progress) ||
        !fio->writeInt(int(node.children.size())))
        return false;
    for (const SliceWorkspaceNode& child : node.children)
        if (!writeNode(fio, child, progress))
            return false;
    return true;
}

// Stores the constant Version, not the version member that read may have set to an older one.
bool SliceWorkspace::write(Fio* fio, MeshProgress* progress) const
{
    return fio->writeInt(Magic) && fio->writeInt(Version) && fio->writeInt(facetTotal) &&
           fio->writeString(modelName) && fio->writeFloat(scaleX) && fio->writeFloat(scaleY) &&
           fio->writeFloat(scaleZ) && fio->writeShort(short(aspect)) && fio->writeFloat(conversionFactor) &&
           fio->writeString(outputUnits) && fio->writeString(designUnits) && fio->writeInt(sectionCounter) &&
           fio->writeInt(sliceCounter) && fio->writeFloat(defaultPlane) && model.save(fio, progress) &&
           fio->writeInt(TreeMagic) && fio->writeInt(TreeVersion) && fio->writeInt(hasRoot ? 1 : 0) &&
           (!hasRoot || writeNode(fio, root, progress));
}

bool SliceWorkspace::read(Fio* fio, MeshProgress* progress)
{
    unsigned int total = 0;
    if (!readVersion(fio, Magic, 3, &version) || !fio->readInt(&total) || !fio->readString(&modelName) ||
        !fio->readFloat(&scaleX) || !fio->readFloat(&scaleY) || !fio->readFloat(&scaleZ))
        return false;
    facetTotal = int(total);
    aspect = 0;
    if (version >= 2) {
        short lock = 0;
        if (!fio->readShort(&lock))
            return false;
        aspect = lock;
    }
    if (!fio->readFloat(&conversionFactor) || !fio->readString(&outputUnits) || !fio->readString(&designUnits) ||
        !fio->readInt(&sectionCounter) || !fio->readInt(&sliceCounter) || !fio->readFloat(&defaultPlane))
        return false;
    if (progress)
        progress->setMaximum(facetTotal);
    std::unique_ptr<StlShape> mesh(StlShape::load(fio, progress));
    if (!mesh)
        return false;
    model = *mesh;
    int treeVersion = 0;
    unsigned int present = 0;
    if (!readVersion(fio, TreeMagic, 2, &treeVersion) || !fio->readInt(&present))
        return false;
    hasRoot = present != 0;
    // readNode appends children, so a tree left from an earlier read is cleared first.
    root = SliceWorkspaceNode();
    return !hasRoot || readNode(fio, &root, 1, progress);
}

// The root is depth 1, so 256 levels pass and the next is refused.
bool SliceWorkspace::readNode(Fio* fio, SliceWorkspaceNode* node, int depth, MeshProgress* progress)
{
    if (depth > MaxDepth) {
        fio->setError(QStringLiteral("Slice tree nested too deep"));
        return false;
    }
    int itemVersion = 0;
    if (!readVersion(fio, ItemMagic, 3, &itemVersion))
        return false;
    // Items older than version 2 carry no flags and get both.
    node->itemFlags = 3;
    if (itemVersion >= 2) {
        unsigned short flags = 0;
        if (!fio->readShort(&flags))
            return false;
        node->itemFlags = flags & 3;
    }
    node->data.reset(StlSliceData::loadItem(fio, progress));
    int count = 0;
    if (!node->data || !fio->readInt(&count))
        return false;
    if (count < 0) {
        fio->setError(QStringLiteral("Negative child count"));
        return false;
    }
    // Children are read one by one: a count the file does not hold fails at
    // its end rather than claiming memory up front.
    for (int i = 0; i < count; ++i) {
        // The pointer to the new child stays valid through its recursion, because this vector
        // grows again only after that child is read.
        node->children.emplace_back();
        if (!readNode(fio, &node->children.back(), depth + 1, progress))
            return false;
    }
    return true;
}

// Replacement comes before trimming, so a tab at the end becomes "_" and stays. The special names
// are tested last: " .. " trims to ".." and gives "Slice", while "../a" becomes ".._a".
QString safePieceName(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = u'_';
    out = out.trimmed();
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("Slice");
    return out;
}
