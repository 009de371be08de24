// The pattern tool window's 3-D preview: the relief view, drawing every cell
// without texture or shading, that the window keeps off screen and shows as
// snapshots.
#pragma once

#include "library/dialogs/PatternPreview.h"
#include "views/PatternWin.h"

class PatternToolsPreview : public PatternWin, public PatternPreview {
    Q_OBJECT
public:
    PatternToolsPreview(ViewArea* host, const char* name);

    QWidget* widget() override { return this; }
    ViewObject* viewObject() override { return this; }
    void setPattern(const Pattern& pattern) override;
    QPixmap renderPixmap(int width, int height) override;

    // The factory the pattern tool window makes its preview with.
    static PatternPreview* create(ViewArea* host, const char* name);
    // Installs the factory unless one is installed already.
    static void install();
};
