// The drill, mortise, keyhole and pocket-region dialogs behind the editor's
// and the main window's interfaces. The dialogs speak inches; the editor's
// drill values and the window's drill dialog speak the board's measure unit
// (centimetres on a metric board), and the adapters convert between them, so
// that a metric hole keeps its size through an edit.
#pragma once

#include "editor/HoleDialogs.h"
#include "editor/PlacementDialog.h"
#include "mainwindow/OperationDialogs.h"
#include "shapes/dialogs/DrillDialog.h"

// The window's drill dialog: the drill dialog in editing mode with lengths in
// the board's measure unit.
class MeasureDrillDialog : public DrillDialog, public DrillDialogIF {
    Q_OBJECT
public:
    MeasureDrillDialog(Board* board, int face, QWidget* parent);

    // A null bit keeps the dialog's stock bit (a drill whose bit is gone).
    void setCurrentBit(Bit* bit) override;
    Bit* currentBit() const override { return DrillDialog::currentBit(); }
    void setDepth(double depth) override;
    void setThruDrill(bool on) override { DrillDialog::setThruDrill(on); }
    void setDiameter(double diameter) override;
    void setPassDepth(double depth) override;
    double depth() const override;
    double diameter() const override;
    double passDepth() const override;

private:
    Board* _measureBoard = nullptr;
};

// The editor's placing and editing dialogs.
class ShapeHoleDialogs : public PlacementDialogs, public HoleDialogs {
public:
    PlacementDialog* create(int tool, Board* board, int face, QWidget* parent) override;
    bool editDrill(Board* board, int face, QWidget* parent, DrillValues& values) override;
    bool editMortise(Board* board, int face, QWidget* parent, MortiseValues& values) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;

    // The dialog's values in the editor's units, and back.
    static void readDrill(const DrillDialog& dialog, Board* board, DrillValues* values);
    static void presetDrill(DrillDialog& dialog, Board* board, const DrillValues& values);

    // Installs the editor's dialogs and the pocket-region entry; idempotent.
    static void install();
};
