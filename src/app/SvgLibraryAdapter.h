// The SVG side of the window: the SVG readers behind Import SVG and the SVG
// import, the user's "My SVGs" for the import command, the SVG library
// panel's placing, and the factories of the SVG library, the "Libraries" tab
// over the three library browsers and the "Mallowyard" tab.
#pragma once

#include "mainwindow/providers/SvgImportProviders.h"
#include "panels/SvgLibraryHost.h"

class SvgLibraryAdapter : public SvgImportProvider, public UserSvgProvider, public SvgLibraryHost {
public:
    // Idempotent: installs the one adapter and registers the factories.
    static void install();

    bool importSvg(Board* board, int face, Undo* undo, const Request& request, QString& messages,
                   QList<Carving*>& placed) override;
    QImage previewSvg(const QString& path, const QSize& size) override;
    QString addUserSvg(const QString& path) override;
    void refreshMine() override;
    bool placeSvg(const QString& path, bool fillResolving, QString& messages) override;
};
