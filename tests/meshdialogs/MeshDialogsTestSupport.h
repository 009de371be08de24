// What the mesh view and import dialog tests share: meshes made here, model
// files written from them, and the answering of modal boxes from a timer.
#pragma once

#include "mesh/StlShape.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <memory>

using P3 = Point3d<double>;

inline StlFile::Facet triangle(P3 a, P3 b, P3 c, quint32 attribute = 0)
{
    StlFile::Facet f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    f.attribute = attribute;
    return f;
}

// Normals from the vertex order, as a loaded mesh has them.
inline StlShape meshOf(const QList<StlFile::Facet>& facets)
{
    StlShape s;
    for (const StlFile::Facet& f : facets)
        s.append(f);
    TransformMatrix identity;
    s.transform(identity);
    return s;
}

// A closed box with outward facets, two triangles a face.
inline StlShape boxMesh(double x0, double y0, double z0, double x1, double y1, double z1)
{
    const P3 c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                     {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    QList<StlFile::Facet> facets;
    for (const auto& f : q) {
        facets.append(triangle(c[f[0]], c[f[1]], c[f[2]]));
        facets.append(triangle(c[f[0]], c[f[2]], c[f[3]]));
    }
    return meshOf(facets);
}

// A binary STL of the mesh in the test's private temporary folder.
inline QString writeModel(const QString& name, const StlShape& mesh)
{
    const QString path = QDir::temp().filePath(name);
    return mesh.saveBinary(path, nullptr) ? path : QString();
}

// Answers every message box that opens while it lives with its default
// button, and keeps "title|text" of each.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                seen << box->windowTitle() + QLatin1Char('|') + box->text();
                box->done(0);
            }
        });
        m_timer.start();
    }
    QStringList seen;

private:
    QTimer m_timer;
};
