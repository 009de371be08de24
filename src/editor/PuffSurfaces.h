// The puff surfaces that swell a text or a closed outline, which belong to the
// surface and shape operations above the editor: that subsystem installs an
// implementation. Without one a puff can be neither given nor told apart, so
// giving one changes nothing (and says so in the log) and taking one away
// finds none.
#pragma once

#include "core/TykPtr.h"

class Carving;
class Surface;

class PuffSurfaces {
public:
    virtual ~PuffSurfaces();
    // Not owned; null removes the registration.
    static void setInstance(PuffSurfaces* puffs);
    static PuffSurfaces* instance();

    // The puff kind of a puff surface (1 bevelled, 2 rounded: the text
    // dialog's shapes Beveled and Rounded; 3 the puff dialog's other
    // profiles), 0 when the surface is no puff.
    virtual int puffKind(const Surface* surface) const = 0;
    // A puff surface of the kind (1 or 2) over the carving's region: a copy
    // of current when that is a puff other than a Bubble (its other
    // settings kept), else a new one.
    virtual TykPtr<Surface> preparePuff(const Surface* current, Carving* carving, int kind) = 0;
    // The puff's height in inches.
    virtual double height(const Surface* surface) const = 0;
};
