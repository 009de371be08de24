// One sheet stock for the laser (wood, plywood, MDF, acrylic, leather, felt,
// foam, cork, paper, card) with the default settings of the three laser
// operations on it and an optional photo of a test burn. Stock materials come
// from a fixed table; the user's own live in the settings store.
#pragma once

#include "carving/LaserSettings.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class Fio;
class TykSettings;

class LaserMaterial {
public:
    // Photos and material records never exceed 64 MiB.
    static constexpr qint64 MaxPhotoBytes = 64 * 1024 * 1024;

    // The settings-store key of a name: every character that is not an
    // ASCII letter, digit or underscore becomes "_".
    static QString key(const QString& name);
    // The library folder's "Laser Materials".
    static QString photoDir();
    // photoDir()/key.jpg (whatever the bytes are); empty without a name.
    QString photoFilePath() const;
    QImage photoImage() const;
    bool setPhotoFromImage(const QImage& image, const QString& name);
    bool setPhotoFromFile(const QString& path, QString* error);

    // The share of a raster's tone range that falls below the marking floor.
    double lostTone(int power) const;
    // Thickness per cut pass (the thickness itself without passes).
    float _legacyCutPassDepth() const;

    void saveToSettings(TykSettings& settings, const QString& group) const;
    void loadFromSettings(TykSettings& settings, const QString& group);

    // The project record form; `version` is the enclosing board record's.
    bool saveTo(Fio* fio) const;
    bool loadFrom(Fio* fio, int version);

    QString name;
    QString description;
    float thickness = 0.125f;
    float kerf = 0.008f;
    LaserSettings::PowerSpeed etch{50, 1.0f};
    LaserSettings::PowerSpeed cut{100, 0.3f};
    int cutPasses = 3;
    LaserSettings::PowerSpeed raster{60, 1.3f};
    float stepOver = 0.005f;
    int rasterPasses = 1;
    float focusDepth = 0;
    float overscan = 0.15f;
    // Lowest power that marks the stock at all; 0 when not measured.
    int minPower = 0;
    QByteArray photo;
    QString photoName;
    // The project's own material: read from a project or handed to a board
    // (not stored, neither in the record nor in the settings store).
    bool project = false;
};
