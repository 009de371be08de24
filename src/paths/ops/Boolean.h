// Union, difference, intersection and exclusive or of closed drawn outlines. The results are
// new vector outlines that keep the arcs and Bezier segments of their sources wherever they
// still run along them.
#pragma once

#include <QList>

class Carving;

// Operation codes of boolCarvingOpMulti; any other value is exclusive or.
enum CarvingBooleanOp { CarvingUnion = 0, CarvingDifference = 1, CarvingIntersection = 2, CarvingXor = 3 };

// The new carvings, made on the first carving's board and face, in the order the results came
// out; empty for fewer than two carvings or when nothing results. The inputs are left as they
// are: the caller removes them when the list is not empty.
//   0: the union of all.
//   1: the first minus all the others; with exactly two, then also the second minus the first
//      (styled like the second).
//   2: the area common to all.
//   else: what lies inside an odd number of them.
QList<Carving*> boolCarvingOpMulti(const QList<Carving*>& carvings, int op);
