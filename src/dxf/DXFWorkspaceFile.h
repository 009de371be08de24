// The DXF workspace file (".dws"), kept to resume an import: the dialog's preview units, scale
// and new-board margins, then the workspace model record with its history. Saved whole or not
// at all: the record is made in memory first and replaces the old file only when written.
#pragma once

#include <QByteArray>
#include <QString>

class DXFModel;
class Fio;

class DXFWorkspaceFile {
public:
    // The four settings in front of the model record.
    struct Settings {
        int previewUnits = 0;
        double scaleFactor = 1.0;
        double horizontalMargin = 0.5;
        double verticalMargin = 0.5;
    };

    static bool write(Fio* fio, const Settings& settings, const DXFModel& model);
    // The whole file as bytes; empty when the model cannot be written.
    static QByteArray bytes(const Settings& settings, const DXFModel& model);
    // Null when the stream is no workspace: a preview unit outside 0 to 2, a scale that is no
    // finite number above 0, margins not finite or below 0, or a model that fails its read.
    static DXFModel* read(Fio* fio, Settings* settings);
    static DXFModel* read(const QByteArray& bytes, Settings* settings);
    static DXFModel* load(const QString& path, Settings* settings);
    // Through a temporary file that replaces the old one only when whole; false with the
    // reason otherwise, the old file untouched.
    static bool save(const QString& path, const Settings& settings, const DXFModel& model, QString* error);
};
