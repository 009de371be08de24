// The laser settings a node of a face tree runs with: the operation (none,
// raster, etch or cut) and the power, speed and passes of each operation.
// Also the name of the laser tool that runs them, their description and the
// colour the views show them in.
#pragma once

#include <QColor>
#include <QString>

class Fio;
class LaserMaterial;

class LaserSettings {
public:
    enum Op { None = 0, Raster = 1, Etch = 2, Cut = 3 };
    // A power in percent of full laser power and a speed in inches per second.
    struct PowerSpeed {
        int power;
        float speed;
    };

    static QString opName(int op);
    // The material's values for an operation.
    static LaserSettings fromMaterial(const LaserMaterial& material, Op op);

    // Every value equal (floats exactly).
    bool identicalTo(const LaserSettings& other) const;
    // The two burn alike: the operation and the values it uses are equal.
    bool sameAs(const LaserSettings& other) const;
    // The name of the laser tool: the base name alone when the settings are
    // the material's own, else with power, speed and passes.
    QString bitName(const LaserMaterial& material) const;
    QString describe() const;
    QColor color(const LaserMaterial& material) const;
    // Raster resolution in dots per inch (0 for a step-over that is not positive).
    double dpi() const;

    // The record form inside node records: one byte when there is no operation.
    bool saveTo(Fio* fio) const;
    bool loadFrom(Fio* fio);

    int op = None;
    PowerSpeed etch{50, 1.0f};
    PowerSpeed cut{100, 0.3f};
    int cutPasses = 3;
    PowerSpeed raster{60, 1.3f};
    float stepOver = 0.005f;
    int rasterPasses = 1;
    float focusDepth = 0;
    float overscan = 0.15f;
    // A raster run at full power whatever its power says.
    bool fullPowerRaster = false;
};
