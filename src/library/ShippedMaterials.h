// The materials collection the program ships ("data/materials.src"): a few
// wood surfaces made from material noise recipes. The build writes the file;
// the library browser copies it into the user's library on first use.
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
