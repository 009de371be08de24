/*
 * Keeps the one registered dialog implementation as a bare pointer and judges from the two bits
 * whether a countersink can be cut.
 */
#include "editor/HoleDialogs.h"

#include "bits/Bit.h"

namespace {
HoleDialogs* s_dialogs = nullptr;
}

HoleDialogs::~HoleDialogs()
{
    // Destroying an implementation that has already been replaced leaves its successor registered.
    if (s_dialogs == this)
        s_dialogs = nullptr;
}

void HoleDialogs::setInstance(HoleDialogs* dialogs)
{
    s_dialogs = dialogs;
}

HoleDialogs* HoleDialogs::instance()
{
    return s_dialogs;
}

bool DrillValues::coneCuttable() const
{
    const auto cone = [](const Bit* b) {
        return b && (b->description.toolType == Bit::VBit || b->description.toolType == Bit::Engraving);
    };
    return cone(sinkBit) || (bit && bit->description.toolType != Bit::Drill);
}
