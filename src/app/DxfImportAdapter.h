// The DXF start screen and workspace window for the main window's DXF Layout
// command. Start-up installs it.
#pragma once

#include "mainwindow/ImportProviders.h"

class DxfImportAdapter : public DxfImportProvider {
public:
    // Idempotent.
    static void install();

    QDialog* makeStart(QWidget* parent, std::function<void(const QString&)> chosen) override;
    void runWorkspace(QWidget* parent, const QString& path) override;
};
