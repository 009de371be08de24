// What the import commands need of the importers in higher layers (the DXF
// workspace, the tracing-image dialog; the image wizard is in
// OperationDialogs.h). Each command is
// disabled, with its Importing page button, until its importer is installed.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

class DxfImportProvider {
public:
    virtual ~DxfImportProvider() = default;
    // Not owned; null removes it.
    static void setInstance(DxfImportProvider* provider);
    static DxfImportProvider* instance();

    // The DXF start screen over `parent`. Each drawing or workspace it hands
    // over goes to `chosen` while the screen is still open. The screen may
    // delete itself once a button is pressed; the caller deletes it when it
    // still lives after its run.
    virtual QDialog* makeStart(QWidget* parent, std::function<void(const QString&)> chosen) = 0;
    // The DXF workspace window over `parent` on the file, run to its end; it
    // makes the project boards itself.
    virtual void runWorkspace(QWidget* parent, const QString& path) = 0;
};

class TracingImageProvider {
public:
    // What an accepted tracing-image dialog chose: the picture as the board
    // shows it and the board's size in inches.
    struct Choice {
        QImage image;
        double length = 0;
        double width = 0;
        double depth = 0;
    };

    virtual ~TracingImageProvider() = default;
    // Not owned; null removes it.
    static void setInstance(TracingImageProvider* provider);
    static TracingImageProvider* instance();

    // Runs the tracing-image dialog, named "Import", over `parent`; false
    // when it was cancelled.
    virtual bool runTracingDialog(QWidget* parent, Choice& out) = 0;
};

// ---- 3-D models, slices and probe scans ----

class Pattern;

class ModelImportProvider {
public:
    // One model import dialog, kept with its model and settings between runs:
    // a library save the user cancels goes back to it.
    class Session {
    public:
        virtual ~Session() = default;
        // Runs the dialog (again); true with `out` set to its finished relief
        // when it was accepted with one.
        virtual bool run(Pattern* out) = 0;
        // The thickness (inches) of the board the relief is meant for; a
        // deeper relief is said before it is accepted. 0 for no board.
        virtual void setBoardThickness(double inches) = 0;
    };

    virtual ~ModelImportProvider() = default;
    // Not owned; null removes it.
    static void setInstance(ModelImportProvider* provider);
    static ModelImportProvider* instance();

    // The model import dialog, named "Import", over `parent`.
    virtual std::unique_ptr<Session> openModelImport(QWidget* parent) = 0;
    // Reads a probe scan (a path "HB:/..." is on the card writer's card) into
    // its relief; false when it cannot be read or is no scan. `incomplete`
    // tells a scan that stopped before its end (its missing samples are
    // blank in the relief).
    virtual bool readScan(const QString& path, Pattern* out, bool* incomplete) = 0;
};

class SlicerImportProvider {
public:
    // The start screen's modes: a model to slice, a dragster body.
    enum Mode { ModelSlicing = 0, Dragster = 2 };

    virtual ~SlicerImportProvider() = default;
    // Not owned; null removes it.
    static void setInstance(SlicerImportProvider* provider);
    static SlicerImportProvider* instance();

    // The 3-D import start screen for `mode` over `parent`; the model or
    // workspace it hands over goes to `chosen` with the mode. The screen may
    // delete itself once a button is pressed; the caller deletes it when it
    // still lives after its run.
    virtual QDialog* makeStart(QWidget* parent, int mode, std::function<void(const QString&, int)> chosen) = 0;
    // The slicing wizard for `mode` (without a parent) run on the file to its
    // end; true when it was accepted. In dragster mode it builds the body
    // board itself.
    virtual bool runWizard(const QString& path, int mode) = 0;
};
