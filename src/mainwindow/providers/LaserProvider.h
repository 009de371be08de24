// What the Laser page needs of the laser work dialogs (the material editor,
// the material test and taking settings from a burnt test), which live in a
// higher layer. Until one is installed, "Add Material...", "Material Test"
// and "Use Settings" are disabled.
#pragma once

#include <QByteArray>
#include <QString>

class Board;
class LaserMaterial;
class LaserSettings;
class QDialog;
class QWidget;

class LaserProvider {
public:
    virtual ~LaserProvider() = default;

    // The installed provider, or null.
    static LaserProvider* instance();
    // Installs `provider` (not owned; nullptr removes it).
    static void setInstance(LaserProvider* provider);

    // The material editor over a copy of `material` (owned by the caller),
    // and the material it holds once accepted.
    virtual QDialog* makeMaterialDialog(const LaserMaterial& material, QWidget* parent) = 0;
    virtual LaserMaterial dialogMaterial(QDialog* dialog) = 0;

    // The material test dialog (owned by the caller). Once it is accepted:
    // whether its test asks for a new board sized to it, the size that
    // test needs in inches, and the test built onto `board` (false when it
    // could not be built).
    virtual QDialog* makeTestDialog(const LaserMaterial& material, QWidget* parent) = 0;
    virtual bool testWantsNewBoard(QDialog* dialog) = 0;
    virtual void testSize(QDialog* dialog, const LaserMaterial& material, double* width, double* height) = 0;
    virtual bool buildTest(QDialog* dialog, Board* board, const LaserMaterial& material) = 0;

    // Taking a burnt square's settings (owned by the caller). Once it is
    // accepted: 1 applies them to the selection, anything else saves them
    // into the material; a new photo of the burn comes with its name.
    virtual QDialog* makeUseSettingsDialog(const LaserSettings& settings, const LaserMaterial& material,
                                           QWidget* parent) = 0;
    virtual int useSettingsTarget(QDialog* dialog) = 0;
    // The name the settings are saved under: the material's own, or the one
    // typed for a material that had none.
    virtual QString useSettingsMaterialName(QDialog* dialog) = 0;
    virtual bool useSettingsPhoto(QDialog* dialog, QByteArray* photo, QString* name) = 0;
};
