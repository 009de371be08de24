// A list of the simplifier's triangles; it never owns them.
#pragma once

#include <QList>

class StlTriangle;

class StlTriangleList : public QList<StlTriangle*> {
public:
    StlTriangleList() = default;
    StlTriangleList(const StlTriangleList&) = default;
    StlTriangleList& operator=(const StlTriangleList&) = default;
    virtual ~StlTriangleList();
};
