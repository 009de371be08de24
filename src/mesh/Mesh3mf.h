// Reads a 3MF package (a zip container holding an XML model) into one flat
// list of placed triangles in millimetres: objects, meshes, components and the
// build items with their transforms; extensions are ignored.
#pragma once

#include "mesh/MeshTriangle.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class MeshProgress;

class Mesh3mf {
public:
    // The 3MF transform attribute's twelve numbers: the 3 x 3 part row by row
    // (row vectors, p' = p M) and then the translation.
    struct Xform {
        double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

        // False, and unchanged, unless the text holds exactly twelve numbers.
        bool parse(const QString& text);
        void apply(double x, double y, double z, double* out) const;
        // This becomes the transform that moves a point by inner, then by outer.
        void concat(const Xform& outer, const Xform& inner);
    };

    // Also the record of a build item.
    struct Component {
        int objectId = 0;
        Xform transform;
    };

    struct Object {
        QList<double> vertices; // x, y, z per vertex in document order
        QList<int> indices;     // three vertex indices per triangle
        QList<Component> components;
        QString name;
    };

    // Largest model part read (it is held in memory whole) and most entries an
    // archive may list (each lookup walks them).
    static constexpr qint64 MaxPartBytes = qint64(1) << 30;
    static constexpr qint64 MaxEntries = 10000;
    // Deepest component nesting followed.
    static constexpr int MaxDepth = 16;

    Mesh3mf() = default;

    // A zip package in which a model part can be found.
    static bool looksLike3mf(const QString& path);
    // On success triangles, name, unitName, unitScale, placedCount and notes
    // hold the result; on failure `error` holds the reason.
    bool read(const QString& path, QString& error, MeshProgress* progress);
    bool parseModel(const QByteArray& xml, QString& error);
    void emitObject(int id, const Xform& transform, int depth);
    void addTriangle(const double* a, const double* b, const double* c);

    // The model part's name inside the package, or a null string; `bytes`
    // (when given) receives the part when it was read on the way.
    static QString openZipModelPart(const QString& path, QByteArray* bytes = nullptr);
    // Reads one entry whole; `missing` tells a package that cannot be opened
    // or lacks the entry from one whose entry cannot be read.
    static bool readZipEntry(const QString& path, const QString& entry, QByteArray* bytes, bool* missing);

    QMap<int, Object> objects;
    QList<MeshTriangle> triangles;
    QString name;
    QString unitName;
    double unitScale = 1.0;
    int placedCount = 0;
    QStringList notes;

private:
    void addNote(const QString& note);
    bool atLimit();
    // What emitting the object at this depth can lead to: a placed triangle
    // (1), a note (2), both or nothing; memoised per object and depth.
    int reachOf(int id, int depth);

    QList<int> path_;        // objects being emitted, outermost first
    qint64 emitted = 0;      // emitObject calls, counted against the triangle limit
    bool limitNoted = false; // the limit note is given once
    QMap<qint64, int> reachMemo;
};
