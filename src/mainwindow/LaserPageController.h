// The ribbon's Laser page: its controls and what they show (the board's
// laser material and the material list, the laser head's place beside the
// spindle, the laser settings of the selected items), the edits made there,
// and the page's commands (fill, etch, cut and vector-group requests for the
// selection, the material test, taking settings from a burnt square, the
// layer slicing). The window makes it before its ribbon and lets it build
// the page.
#pragma once

#include "carving/LaserMaterial.h"
#include "carving/LaserSettings.h"

#include <QObject>
#include <QString>

#include <functional>

class Board;
class ComboToolButton;
class CommandRegistry;
class MainFormShell;
class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class RibbonPage;
struct CarvingInfo;

class LaserPageController : public QObject {
    Q_OBJECT
public:
    // What the page asks of the window besides its shell and its commands.
    struct Peers {
        // Opens a board the page made in a new document tab, rendered.
        std::function<void(Board* board)> openRenderedBoard;
        // The dither button's choice: a carving-property command.
        std::function<void(QAction* chosen)> ditherChosen;
    };

    // The commands give the page's actions by key and learn that a group of
    // the page serves its members (made before the controller, outliving it).
    LaserPageController(MainFormShell& window, CommandRegistry& commands, Peers peers);

    // The page's own controls (null before the page is built).
    struct LaserControls {
        ComboToolButton* dither = nullptr;
        QComboBox* materials = nullptr;
        QPushButton* addMaterial = nullptr;
        QLineEdit* beside = nullptr;
        QLineEdit* behind = nullptr;
        QLineEdit* scanLag = nullptr;
        // Pages 0 none, 1 raster, 2 etch, 3 cut.
        QStackedWidget* pages = nullptr;
        QLineEdit* etchPower = nullptr;
        QLineEdit* etchSpeed = nullptr;
        QLineEdit* cutPower = nullptr;
        QLineEdit* cutSpeed = nullptr;
        QLineEdit* cutPasses = nullptr;
        QLineEdit* rasterPower = nullptr;
        QLineEdit* rasterSpeed = nullptr;
        QLineEdit* resolution = nullptr;
        QLineEdit* rasterPasses = nullptr;
        QLineEdit* focusDepth = nullptr;
        QLineEdit* overscan = nullptr;
    };
    const LaserControls& laserControls() const { return m_laser; }
    // The settings the settings pages show.
    const LaserSettings& shownLaserSettings() const { return m_shownLaserSettings; }
    // How the page shows a real value: four decimals at most, no trailing
    // zeros or point.
    static QString laserNumber(double value);

    // Builds the page's groups over the catalogue's actions.
    void createLaserControls(RibbonPage* page);
    // Refills the head entries and the material list for `board`.
    void updateLaserTab(Board* board);
    // The material the list points at.
    LaserMaterial currentLaserMaterial() const;
    // Laser edit mode to suit the board and the ribbon's current page.
    void applyLaserEditMode(Board* board);
    // The laser panel for a summary (null: defaults, panel disabled).
    void showLaserSettings(const CarvingInfo* info);

    // ---- The page's commands ----
    void laserFillToggled(bool on);
    void laserEtchTriggered();
    void laserCutTriggered();
    void makeLaserVectorGroup();
    void laserTestGrid();
    void laserUseSettings();
    void laserSliceTriggered();
    void layerSlicerTriggered();

public slots:
    void laserMaterialSelected(int index);
    void laserAddMaterial();
    void laserSettingsEdited();
    void laserHeadOffsetEdited();
    // Another ribbon page came to the front: the laser edit mode follows.
    void ribbonPageChanged(int index);

private:
    // The active view's board, or null.
    Board* laserBoard() const;
    // Puts a material on the board as the project's and marks the project
    // modified (the board records no undo step for it).
    void giveLaserMaterial(Board* board, LaserMaterial material);
    void fillLaserHeadEntries();
    QWidget* makeLaserSettingsPages(QWidget* parent);

    MainFormShell& m_window;
    CommandRegistry& m_commands;
    Peers m_peers;
    RibbonPage* m_page = nullptr;
    LaserControls m_laser;
    LaserSettings m_shownLaserSettings;
    bool m_laserUiUpdating = false;
};
