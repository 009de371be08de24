// The ribbon's Board Setup page without its view groups: the active board's
// size and units (or the length and diameters of a turned blank) with their
// validated entries, its machine target, colour and finish, the multi-pass
// flag, and tiling (the dialog that divides a wide project and "Make
// Boards"). The window makes it before its ribbon, lets it build the
// page's first groups and tells it of the board in front.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>

class Board;
class BoardHost;
class BoardWin;
class ComboToolButton;
class LaserPageController;
class CommandRegistry;
class MainFormShell;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class RibbonGroup;
class RibbonPage;

class BoardSetupController : public QObject {
    Q_OBJECT
public:
    // What the page asks of the window besides its shell and the Laser page.
    struct Peers {
        // A ribbon page by its index (0 Board Setup, 4 Laser), or null.
        std::function<RibbonPage*(int index)> ribbonPage;
        // Applies the ribbon's and tool bars' view choices to the active view.
        std::function<void()> updateBoardOptions;
        // The read-only companion view of the active board, or null.
        std::function<BoardWin*()> companionView;
        // The Carving page's bit buttons follow the board's machine.
        std::function<void(Board* board)> updateCarvingBitButtons;
        // Writes the board as a project file (true only when all of it
        // reached the disk).
        std::function<bool(Board* board, const QString& path, bool remember)> saveBoard;
        // A new document tab for a board the page made, rendered.
        std::function<void(Board* board)> openRenderedBoard;
    };

    // The commands give the page's actions by key, take in the ones the page
    // makes outside the catalogue and evaluate the rules of the page's
    // showing of a board (made before the controller, outliving it).
    BoardSetupController(MainFormShell& window, CommandRegistry& commands, LaserPageController& laserPage,
                         BoardHost& boardHost, Peers peers);

    // The page's controls; null until createBoardSetupControls made them.
    struct SetupControls {
        RibbonGroup* boardGroup = nullptr;
        QLineEdit* length = nullptr;
        QLineEdit* width = nullptr;
        QLineEdit* thickness = nullptr;
        QRadioButton* inches = nullptr;
        QRadioButton* cm = nullptr;
        QPushButton* apply = nullptr;
        QToolButton* tiling = nullptr;
        RibbonGroup* rotaryGroup = nullptr;
        QLineEdit* rotaryLength = nullptr;
        QLineEdit* diameter = nullptr;
        QLineEdit* partOff = nullptr;
        QRadioButton* rotaryInches = nullptr;
        QRadioButton* rotaryCm = nullptr;
        QPushButton* rotaryApply = nullptr;
        QLabel* resolution = nullptr;
        QComboBox* machine = nullptr;
        QComboBox* finish = nullptr;
        QPushButton* makeDefault = nullptr;
        ComboToolButton* surface = nullptr;
        ComboToolButton* core = nullptr;
        QLineEdit* skinThickness = nullptr;
        QLabel* skinUnit = nullptr;
    };
    const SetupControls& controls() const { return m_setup; }
    // The machine target list of the Compile Target group.
    QComboBox* machineBox() const { return m_setup.machine; }
    // The unit the next New dialog starts in: inches unless the board in
    // front (or the saved choice) is metric.
    bool standardUnits() const { return m_standardUnits; }
    void setStandardUnits(bool inches) { m_standardUnits = inches; }

    // Builds the page's groups up to Board Color / Finish; the view groups
    // after them are the window's.
    void createBoardSetupControls(RibbonPage* page);
    // The board in front changed (null: none): the page and its finish
    // follow it.
    void activeViewChanged(Board* board);
    // The page follows the board (enabled with one); the Laser page shows
    // for boards that offer laser work.
    void setBoardControls(Board* board);
    // The board's size, unit and resolution in the page's size group.
    void showBoardSize(const Board* board);
    void setFinishControls(Board* board);

    // Each checks its entry against the smallest size (inches, or the
    // group's centimetres), colours it and answers whether it is valid.
    bool validateNewBoardLength(const QString& text);
    bool validateNewBoardWidth(const QString& text);
    bool validateNewBoardThickness(const QString& text);
    bool validateNewRotaryLength(const QString& text);
    bool validateNewRotaryDiameter(const QString& text);
    bool validateNewRotaryPartOffDia(const QString& text);
    bool validateNewFourthAxisLength(const QString& text);
    bool validateNewFourthAxisDiameter(const QString& text);
    // A group's entries: converted once when the sender is its unit button
    // that is now checked, then validated together.
    bool validateBoardSize();
    bool validateRotarySize();
    bool validateFourthAxisSize();
    // Applies the size entries to the active board as the undo step
    // "Resize Board"; a size beyond the project record is refused.
    void updateBoardDimensions();
    void unitsChanged(bool inches);
    void skinThicknessChanged(const QString& text);
    void finishChanged(int index);
    // Converts the active project to the chosen machine: an unsaved one
    // changes its target, a saved one is copied under the target's
    // extension and the copy opened; an older machine line is refused.
    void targetChanged(int index);
    void setBoardDefaults();
    void multiPassChanged(bool on);
    // "Work Rotated 90°": the flat board in front is worked turned by the
    // command's angle (its data) or back, saved with the project.
    void boardViewSpinToggled(bool on);

    // ---- Tiling ----
    // Opens a tiling dialog (not modal) for the active board: Cancel puts
    // the division back as it was, closing the board closes the dialog.
    void editTiling();
    // One new project board per tile of the active board, each opened
    // modified and never saved under "<base>_board<i>of<n>" beside the
    // project; false (and nothing opened) when any tile fails.
    bool makeTileBoards();

private:
    bool validateEntry(QLineEdit* entry, const QRadioButton* cm, double minimumInches);
    void convertEntries(const QRadioButton* inches, const QRadioButton* cm, std::initializer_list<QLineEdit*> entries);
    // Marks the document modified without an undo step.
    static void markBoardChanged(Board* board);

    MainFormShell& m_window;
    CommandRegistry& m_commands;
    LaserPageController& m_laserPage;
    BoardHost& m_boardHost;
    Peers m_peers;
    SetupControls m_setup;
    bool m_standardUnits = true;
};
