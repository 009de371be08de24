/*
 * Holds the out-of-line definition of the events' virtual destructor.
 */
#include "slicer/StlUndoEvent.h"

StlUndoEvent::~StlUndoEvent() = default;
