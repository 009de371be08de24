// Where the settings of the best cell of a burned test sheet go: saved into
// the board's laser material as its defaults for that operation (with a photo
// of the burn), or applied to what is selected. The caller does the saving.
#pragma once

#include "carving/LaserMaterial.h"

#include <QByteArray>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class LaserUseSettingsDialog : public QDialog {
    Q_OBJECT
public:
    LaserUseSettingsDialog(const LaserSettings& settings, const LaserMaterial& material, bool allowApply,
                           QWidget* parent);

    // 1 applies to the selection, 0 saves into the material.
    int target() const;
    QByteArray photoData() const { return _photoData; }
    QString photoName() const { return _photoName; }
    bool photoChanged() const { return _photoChanged; }
    // The name to save under: the material's own, or the one typed for a
    // material that has none.
    QString materialName() const;

public slots:
    void choosePhoto();
    void targetChanged();
    void showPhoto();
    void accept() override;

private:
    QString _ownName;
    QRadioButton* _save = nullptr;
    QRadioButton* _apply = nullptr;
    QLineEdit* _name = nullptr;
    QLabel* _photo = nullptr;
    QPushButton* _choose = nullptr;
    QByteArray _photoData;
    QString _photoName;
    bool _photoChanged = false;
};
