// The facets of a mesh under repair, and the mesh they make.
#pragma once

#include <QList>

class StlFacet;
class StlShape;

class StlFacetList : public QList<StlFacet*> {
public:
    // A new mesh of one facet per entry, normals from the corner order.
    StlShape* createShape() const;
};
