// What a surface reads of the carving whose region it fills: the mirror that
// may reuse another carving's relief, and the dirty mark of a copied carving.
// The carving implements it.
#pragma once

#include "core/TykPtr.h"

class Surface;

class SurfaceCarving {
public:
    virtual ~SurfaceCarving() = default;

    // True when the carving mirrors a source carving (mirror types below 4).
    virtual bool isMirror() const = 0;
    // Asks for the carving's relief, outline data and surface to be rebuilt.
    virtual void setDirty() = 0;
    // The carving this one mirrors; null when it mirrors none.
    virtual SurfaceCarving* mirrorSource() const = 0;
    // How the relief is mirrored: 1 columns, 2 rows, 3 both.
    virtual int mirrorType() const = 0;
    virtual TykPtr<Surface> surface() const = 0;
    // The other rail of a two-rail sweep; null when the carving is not one.
    virtual SurfaceCarving* otherRail() const = 0;
};
