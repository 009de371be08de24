// The settings of a relief's conversion to a simplified mesh: the target
// triangle count, tied to a slider over 1 .. the initial count, and the
// maximum error in inches. The caller runs it modally and on acceptance hands
// both to StlUtil::fromPattern.
#pragma once

#include "mesh/dialogs/VStlExportDialog.h"

class StlExportDialog : public VStlExportDialog {
    Q_OBJECT
public:
    // The name is not used.
    StlExportDialog(unsigned int initialTriangles, unsigned int targetTriangles, double maxError,
                    QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                    Qt::WindowFlags flags = {});

    // Return or Enter in an edit commits its value without pressing OK;
    // leaving an edit commits it too.
    bool eventFilter(QObject* watched, QEvent* event) override;

    unsigned int targetTriangles = 0;
    // Inches.
    double maxError = 0;

public slots:
    void targetTrianglesChanged();
    void triangleSliderChanged();
    void maxErrorChanged();
};
