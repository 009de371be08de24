// The importers behind the main window's import commands: the DXF start
// screen and workspace window, the tracing-image dialog. Start-up installs
// them.
#pragma once

#include "mainwindow/ImportProviders.h"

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
