// What the import commands need of the importers in higher layers (the DXF
// workspace, the tracing-image dialog; the image wizard is in
// OperationDialogs.h). Each command is
// disabled, with its Importing page button, until its importer is installed.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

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
