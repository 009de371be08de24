// The ties a linked copy's vertices make on its source's side: the
// distances from the source's points and handles to the face's fixed points,
// each sharing its value with a tie of the copy's own points. They exist for
// the copy alone, so they leave and come back with it: the file writes them
// whenever their points are all the source's and the face's, copy or none.
#pragma once

#include <QList>

class Carving;
class Constraint;

namespace CarvingMirrorTies {

// Empty for a carving that is no linked copy (or has left its family).
QList<Constraint*> sourceTies(const Carving& copy);

} // namespace CarvingMirrorTies
