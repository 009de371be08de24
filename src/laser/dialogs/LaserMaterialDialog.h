// The editor of one laser material: its name and description, the stock's
// thickness and kerf, the defaults of the three laser operations, the raster
// resolution, focus, overscan and marking floor, and a photo of a burned test
// sheet. It warns live when the raster speed outruns the machine's dot rate
// and when the marking floor swallows low tones.
#pragma once

#include "carving/LaserMaterial.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class LaserMaterialDialog : public QDialog {
    Q_OBJECT
public:
    LaserMaterialDialog(const LaserMaterial& material, QWidget* parent);

    const LaserMaterial& material() const { return _material; }
    void load(const LaserMaterial& material);
    LaserMaterial collect() const;
    // A real as the fields show it: four decimals, trailing zeros and point removed.
    static QString realText(double value);

public slots:
    void checkTone();
    void accept() override;
    void choosePhoto();
    void removePhoto();
    void viewPhoto();
    void showPhoto();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* realField(double minimum, double maximum, int decimals);
    QLineEdit* wholeField(int minimum, int maximum);
    void refuse(QLineEdit* focus, const QString& text);

    LaserMaterial _material;
    QLineEdit* _name = nullptr;
    QLineEdit* _description = nullptr;
    QLineEdit* _thickness = nullptr;
    QLineEdit* _kerf = nullptr;
    QLineEdit* _etchPower = nullptr;
    QLineEdit* _etchSpeed = nullptr;
    QLineEdit* _cutPower = nullptr;
    QLineEdit* _cutSpeed = nullptr;
    QLineEdit* _cutPasses = nullptr;
    QLineEdit* _rasterPower = nullptr;
    QLineEdit* _rasterSpeed = nullptr;
    QLineEdit* _resolution = nullptr;
    QLineEdit* _rasterPasses = nullptr;
    QLineEdit* _focus = nullptr;
    QLineEdit* _overscan = nullptr;
    QLineEdit* _marksAbove = nullptr;
    QLabel* _toneWarning = nullptr;
    QLabel* _photo = nullptr;
    QLabel* _photoInfo = nullptr;
    QPushButton* _remove = nullptr;
};
