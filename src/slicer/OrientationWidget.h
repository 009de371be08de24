// The host of the orientation picker: no scroll bars, and the wheel does not
// zoom the cube.
#pragma once

#include "widgets/ViewArea.h"

class OrientationWin;

class OrientationWidget : public ViewArea {
    Q_OBJECT
public:
    explicit OrientationWidget(QWidget* parent = nullptr, const char* name = nullptr,
                               Qt::WindowFlags flags = {});
    ~OrientationWidget() override;

    void childWheelEvent(QWheelEvent* event) override;
    OrientationWin* orientationWin() const { return m_win; }

private:
    OrientationWin* m_win = nullptr; // owned
};
