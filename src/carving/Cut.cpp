// A cut's defaults and ownership.
#include "carving/Cut.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"

Cut::Cut(Carving* owner, Bit* b, Dim d, Dim r, Dim i, Dim ci)
    : carving(owner), bit(b), depth(d), inset(i), cutInset(ci), rise(r)
{
    CarvingBoard* board = carving ? carving->board() : nullptr;
    // Looked up by name for every new cut, whatever bit the caller passes for carving; a null
    // result leaves the cut-out pass depth at 0.
    cutBit = BitManager::getInstance()->getBit(QStringLiteral("1/8\" Cutting"));
    // Exactly zero counts as "not given", so a cut can't be constructed with zero depth: at 100
    // units per inch it becomes 12.5.
    if (depth == 0.0)
        depth = board ? board->unitsPerInch() * 0.125 : 1.0;
    // Pass depths are taken as the bit stores them.
    cutMaxPassDepth = cutBit ? cutBit->description.maxPass : 0.0;
    routMaxPassDepth = bit ? bit->description.maxPass : 0.0;
    if (rise == 0.0)
        rise = 100.0;
    tabHeight = board ? board->defaultTabHeight() : 1;
    minimumTabs = static_cast<unsigned short>(board ? board->defaultMinimumTabs() : 3);
}

Cut::~Cut()
{
    // Only the two tab lists are freed here; the bits, the mate and the carving are left alone.
    delete tabAnchors;
    delete legacyTabFractions;
}

// Assigns the fields directly, not through the setters, so no undo event is recorded, the mate
// stays unchanged and the carving isn't marked dirty.
void Cut::copySettingsFrom(const Cut* o)
{
    // Copying a cut onto itself must stop here: the deletes below would free the lists about to be
    // read.
    if (!o || o == this)
        return;
    bit = o->bit;
    cutBit = o->cutBit;
    bitReversed = o->bitReversed;
    cleanPassEnabled = o->cleanPassEnabled;
    depth = o->depth;
    cutMaxPassDepth = o->cutMaxPassDepth;
    routMaxPassDepth = o->routMaxPassDepth;
    inset = o->inset;
    cutInset = o->cutInset;
    rise = o->rise;
    diameter = o->diameter;
    profile = o->profile;
    profileReversed = o->profileReversed;
    riseDimension = o->riseDimension;
    leadsPair = o->leadsPair;
    tabHeight = o->tabHeight;
    tabSpacing = o->tabSpacing;
    tabWidth = o->tabWidth;
    minimumTabs = o->minimumTabs;
    fullDepth = o->fullDepth;
    conform = o->conform;
    delete tabAnchors;
    tabAnchors = o->tabAnchors ? new QList<TykMath::Point2d>(*o->tabAnchors) : nullptr;
    // The frame travels with the anchors it describes.
    anchorFrameValid = o->anchorFrameValid;
    for (int i = 0; i < 4; ++i)
        anchorFrame[i] = o->anchorFrame[i];
    delete legacyTabFractions;
    legacyTabFractions = o->legacyTabFractions ? new QList<double>(*o->legacyTabFractions) : nullptr;
    cutReversed = o->cutReversed;
}
