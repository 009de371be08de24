// The carvings a profile surface read from a record (profile carvings, a
// region or rail copy): they belong to no board, so the copies of the surface
// that read them share them and the last copy destroys them.
#pragma once

#include <QList>

#include <memory>

class CarvingNode;

class ShapeCarvings {
public:
    // Takes the nodes (the earliest first, as the reads made them); `earlier`
    // stays alive as long as these do, since a later record of the same stream
    // may name one of its carvings again.
    ShapeCarvings(const QList<CarvingNode*>& nodes, std::shared_ptr<ShapeCarvings> earlier);
    ~ShapeCarvings();
    ShapeCarvings(const ShapeCarvings&) = delete;
    ShapeCarvings& operator=(const ShapeCarvings&) = delete;

private:
    QList<CarvingNode*> nodes;
    std::shared_ptr<ShapeCarvings> earlier;
};
