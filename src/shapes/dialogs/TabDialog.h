// "Create Tabs": the style, width, height and depth of the tabs placed on the
// selected carvings, kept from a depth deeper than the board or shallower
// than the tab itself.
#pragma once

#include "mainwindow/OperationDialogs.h"
#include "shapes/dialogs/VTabDialog.h"

class TabDialog : public VTabDialog, public TabDialogIF {
    Q_OBJECT
public:
    TabDialog(QWidget* parent, const char* name, bool modal);

    // TabDialogIF. Sizes are board units, the depth the board's display unit.
    int exec(bool metric, int unitsPerDisplayUnit, double thickness, bool reset) override;
    Dim placeTabWidth() const override;
    Dim placeTabHeight() const override;
    double placeTabDepth() const override;
    int placeTabProfile() const override;
    void setMetric(bool on) override { metric = on; }
    void setUnitsPerMeasure(int upm) override { unitsPerDisplayUnit = upm; }
    void setPlaceTabProfile(int profile) override;
    void setPlaceTabWidth(Dim width) override;
    void setPlaceTabHeight(Dim height) override;
    void setPlaceTabDepth(double depth) override;

    bool validateDepth();
    // Board units of one step of the size lists; never 0.
    int stepUnit() const;

    bool metric = false;
    int unitsPerDisplayUnit = 1;

public slots:
    void comboChanged();

private:
    int _sizeAt(int position) const;
    int _positionOf(Dim size) const;

    bool _depthOk = true;
    double _thickness = 0;
};
