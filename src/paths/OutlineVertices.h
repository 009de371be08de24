// Reading a drawn outline through the carving interface: its outline points in order, whether
// it runs back to its first point, and vertex positions and handle offsets as points.
#pragma once

#include <QList>
#include <QPointF>

class ConsPoint;
class Vertex;
class VertexCarving;

// The outline points from the first along the next links, until the chain ends or comes back
// to the first (never more than the carving lists, so a damaged link cycle ends).
QList<Vertex*> outlineVertices(VertexCarving& carving);
// Whether the outline runs back to its first outline point.
bool outlineIsClosed(VertexCarving& carving);
QPointF vertexPoint(const Vertex* v);
// A Bezier handle's offset from its vertex; (0, 0) without a handle.
QPointF handleOffset(const ConsPoint* handle);
