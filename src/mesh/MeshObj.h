// Reads a Wavefront OBJ file into a flat list of triangles: geometric
// vertices and faces only (faces fanned around their first corner), taken as
// they stand, without a unit.
#pragma once

#include "mesh/MeshTriangle.h"

#include <QList>
#include <QString>
#include <QStringList>

class MeshProgress;

class MeshObj {
public:
    // Longest line read; a longer one fails the read rather than being cut.
    static constexpr qint64 MaxLineBytes = qint64(1) << 20;

    MeshObj() = default;

    // Whether the first 64 KiB look like OBJ text (a vertex and a face line).
    static bool looksLikeObj(const QString& path);
    // On success triangles, name and notes hold the result; on failure
    // `error` holds the reason.
    bool read(const QString& path, QString& error, MeshProgress* progress);
    // The 0-based vertex of a 1-based or negative (relative) OBJ index, -1 when invalid.
    static int resolve(int index, int vertexCount);

    QList<MeshTriangle> triangles;
    QString name;
    QStringList notes;
};
