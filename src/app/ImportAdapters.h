// The importers behind the main window's import commands: the DXF start
// screen and workspace window, the tracing-image dialog, the model import
// with the probe-scan reader, and the 3-D start screen with the slicing
// wizard. Start-up installs them.
#pragma once

#include "mainwindow/providers/ImportProviders.h"

class DxfImportAdapter : public DxfImportProvider {
public:
    // Idempotent.
    static void install();

    QDialog* makeStart(QWidget* parent, std::function<void(const QString&)> chosen) override;
    void runWorkspace(QWidget* parent, const QString& path) override;
};

class TracingImageAdapter : public TracingImageProvider {
public:
    // Idempotent.
    static void install();

    bool runTracingDialog(QWidget* parent, Choice& out) override;
};

// ---- 3-D models, slices and probe scans ----

class StlImportWizard;

class ModelImportAdapter : public ModelImportProvider {
public:
    // Idempotent.
    static void install();

    std::unique_ptr<Session> openModelImport(QWidget* parent) override;
    bool readScan(const QString& path, Pattern* out, bool* incomplete) override;
};

class SlicerImportAdapter : public SlicerImportProvider {
public:
    // Idempotent.
    static void install();

    QDialog* makeStart(QWidget* parent, int mode, std::function<void(const QString&, int)> chosen) override;
    bool runWizard(const QString& path, int mode) override;

    // Runs the wizard, once it has read its file, in place of its modal run
    // (the tests' user; its model views need a display); empty restores it.
    static void setRunner(std::function<int(StlImportWizard&)> runner);
};
