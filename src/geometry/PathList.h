// A set of raster paths that belong together (the pieces of a trimmed outline,
// the contours of one traced picture). Copies share the very same paths.
#pragma once

#include "geometry/Path.h"

#include <QList>

class PathList {
public:
    PathList() = default;
    PathList(const PathList& other);
    PathList& operator=(const PathList& other);
    ~PathList();

    // Takes ownership of the path.
    void append(Path* path);
    // Moves the other list's paths to the end of this one, stopping at a null entry.
    void absorb(PathList& other);
    void clear();

    int count() const { return m_body ? static_cast<int>(m_body->paths.size()) : 0; }
    bool isEmpty() const { return count() == 0; }
    Path* at(int i) const { return m_body->paths.at(i); }
    Path* operator[](int i) const { return at(i); }

private:
    struct Body {
        int refs = 1; // one thread at a time
        QList<Path*> paths;
    };
    void release();

    Body* m_body = nullptr;
};
