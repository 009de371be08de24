// The receiver of a replayed G-code program: every resolved move in order,
// the moments the tool leaves the material, and the tool changes.
#pragma once

#include "importers/GCodeMove.h"
#include "importers/GCodeTool.h"

class GCodeSink {
public:
    virtual ~GCodeSink() = default;
    // False stops the replay; the sink then says why in the replay's error.
    virtual bool move(const GCodeMove& move) = 0;
    // The tool has left the material.
    virtual void lift() {}
    // A T word selected a tool that the scan recorded.
    virtual void toolChange(const GCodeTool& tool) { (void)tool; }
};
