// The settings for slicing a relief into flat layers cut from sheet stock and
// stacked: thickness, kerf, smallest piece, gap, guide lines and hiding the
// source, with a live count of the layers. Values are returned in inches.
#pragma once

#include <QDialog>

class LaserMaterial;
class QCheckBox;
class QLabel;
class QLineEdit;

class LaserSliceDialog : public QDialog {
    Q_OBJECT
public:
    LaserSliceDialog(QWidget* parent, double reliefHeight, bool metric, const LaserMaterial* material);

    double thickness() const { return _thickness; }
    double kerf() const { return _kerf; }
    double minPieceArea() const { return _minPiece; }
    double layerGap() const { return _gap; }
    bool engraveGuides() const { return _guides; }
    bool hideSource() const { return _hide; }

    // Installs the board editor's launcher over this dialog.
    static void installLauncher();

public slots:
    void recount();
    void accept() override;

private:
    double read(const QLineEdit* field, double scale) const;

    double _thickness = 0.125;
    double _kerf = 0.008;
    double _minPiece = 0.01;
    double _gap = 0.25;
    bool _guides = true;
    bool _hide = true;
    double _height = 0;
    bool _metric = false;
    QLineEdit* _thicknessField = nullptr;
    QLineEdit* _kerfField = nullptr;
    QLineEdit* _pieceField = nullptr;
    QLineEdit* _gapField = nullptr;
    QCheckBox* _guidesBox = nullptr;
    QCheckBox* _hideBox = nullptr;
    QLabel* _summary = nullptr;
};
