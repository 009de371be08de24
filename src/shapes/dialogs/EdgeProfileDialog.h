// The Edge Profile dialog: the profile kind, the side of the line, the depth,
// width, cleared strip and inset, with a live cross-section. Lengths are
// inches to its callers and shown in the board's unit.
#pragma once

#include "mainwindow/OperationDialogs.h"

#include <QDialog>
#include <QList>

class EdgeProfilePreview;
class EdgeProfileSurface;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QToolButton;

class EdgeProfileDialog : public QDialog, public EdgeProfileDialogIF {
    Q_OBJECT
public:
    EdgeProfileDialog(QWidget* parent, bool metric);

    // Takes the settings of an edge profile (null or another kind: none) and
    // offers "Remove Profile".
    void setSurface(const EdgeProfileSurface* surface);
    // EdgeProfileDialogIF
    void setSurface(const Surface* surface) override;
    bool removeChosen() const override { return remove; }
    // A new unbound surface of the dialog's values, marked for its fill.
    Surface* makeSurface() const override;
    double depthIn() const override;

    void refresh();

    // Display units per inch: 2.54 on a metric board.
    double factor() const { return metric ? 2.54 : 1.0; }

    bool metric = false;
    bool remove = false;
    int profile = 1;
    int side = 0;
    QList<QToolButton*> sideButtons;
    QComboBox* profileBox = nullptr;
    QDoubleSpinBox* depthBox = nullptr;
    QDoubleSpinBox* widthBox = nullptr;
    QDoubleSpinBox* clearBox = nullptr;
    QDoubleSpinBox* insetBox = nullptr;
    bool insetSetAutomatically = false;
    QLabel* helpLabel = nullptr;
    EdgeProfilePreview* preview = nullptr;
    QPushButton* removeButton = nullptr;

private:
    void profileChosen();
};
