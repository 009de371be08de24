// The collections of surfaces the program ships: the materials
// ("data/materials.src"), a few wood surfaces made from material noise
// recipes, which the library browser copies into the user's library on first
// use; and the contours and textures ("data/surfaces.mpn") the surface
// dialog offers. The build writes both files.
#pragma once

#include <QList>
#include <QString>

namespace ShippedMaterials {

// One material surface of the shipped collection.
struct Recipe {
    const char* name;
    const char* desc;
    double gridHDensity;
    double gridVDensity;
    int octaves;
    bool useNoiseSmoothing;
    double persistence;
    double threshold;
    int scale;
    int blur;
    bool useCosFilter;
};

// The shipped materials, in the order they are stored.
const QList<Recipe>& recipes();

// The category that holds them.
inline constexpr const char* categoryName = "Wood";

// Writes a new collection file at `path` (an existing file is replaced) with
// the category and one read-only material surface per recipe. The write goes
// to a temporary file first, so a failure leaves no half-made file behind.
bool writeCollection(const QString& path, QString* error = nullptr);

} // namespace ShippedMaterials

namespace ShippedSurfaces {

// One contour or texture of the shipped collection: a closed-form surface of
// a style, textures repeating every `interval` inches.
struct Shape {
    const char* name;
    const char* desc;
    int type; // Surface::TypeContour or Surface::TypeTexture
    int style;
    float interval;
};

// The shipped shapes, in the order they are stored.
const QList<Shape>& shapes();

// The categories that hold the contours and the textures.
inline constexpr const char* contourCategory = "Surfaces";
inline constexpr const char* textureCategory = "Textures";

// As ShippedMaterials::writeCollection, with each shape's preview made and
// kept with it.
bool writeCollection(const QString& path, QString* error = nullptr);

} // namespace ShippedSurfaces
