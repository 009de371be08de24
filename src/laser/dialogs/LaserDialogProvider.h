// The laser work dialogs as the Laser page asks for them: the material
// editor, the material test and taking a burned cell's settings.
#pragma once

#include "mainwindow/providers/LaserProvider.h"

class LaserDialogProvider : public LaserProvider {
public:
    // Installs the one provider (at start-up, and in tests).
    static void install();

    QDialog* makeMaterialDialog(const LaserMaterial& material, QWidget* parent) override;
    LaserMaterial dialogMaterial(QDialog* dialog) override;

    QDialog* makeTestDialog(const LaserMaterial& material, QWidget* parent) override;
    bool testWantsNewBoard(QDialog* dialog) override;
    void testSize(QDialog* dialog, const LaserMaterial& material, double* width, double* height) override;
    bool buildTest(QDialog* dialog, Board* board, const LaserMaterial& material) override;

    QDialog* makeUseSettingsDialog(const LaserSettings& settings, const LaserMaterial& material,
                                   QWidget* parent) override;
    int useSettingsTarget(QDialog* dialog) override;
    QString useSettingsMaterialName(QDialog* dialog) override;
    bool useSettingsPhoto(QDialog* dialog, QByteArray* photo, QString* name) override;
};
