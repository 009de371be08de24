/*
 * Fills two callbacks on BoardEditorLauncher that build a new PocketRegionData from an existing
 * one and return it as a raw pointer, or null when the source is of another type.
 */
#include "compiler/PocketBoardEntries.h"

#include "board/BoardEditorLauncher.h"
#include "compiler/PocketRegionData.h"

void PocketBoardEntries::install()
{
    BoardEditorLauncher::pocketLike = [](const CarvingPocketData* model,
                                         Carving* carving) -> CarvingPocketData* {
        const auto* m = dynamic_cast<const PocketRegionData*>(model);
        if (!m || !carving)
            return nullptr;
        auto* data = new PocketRegionData(carving);
        data->setBit(m->bit);
        data->setDepth(m->depth);
        // Must follow setBit, which may replace the pass depth with the bit's own maximum.
        data->setMaxPassDepth(m->maxPassDepth);
        data->setInset(m->inset);
        data->setStepOver(m->stepOver);
        data->setStrategy(m->strategy);
        data->trailingCut = m->trailingCut;
        data->cleaningPass = m->cleaningPass;
        // The returned paths are dropped; the call leaves the outline, walls and point path built.
        data->regionPath(1, data->trailingCut, data->cleaningPass);
        return data;
    };
    BoardEditorLauncher::pocketDepth = [](const CarvingPocketData* old, double inches) -> CarvingPocketData* {
        const auto* m = dynamic_cast<const PocketRegionData*>(old);
        if (!m)
            return nullptr;
        auto* data = new PocketRegionData(*m);
        data->setDepth(inches);
        return data;
    };
}
