// The carving properties of the selection: the record road between the
// ribbon and the board, and the commands that travel it. Every change of a
// property from the ribbon, the input tool bar, the layout tool bar or a
// chooser dialog becomes one record, one undo step "Edit Carving", one apply
// over the whole selection and one refresh of the controls; a shown record
// fills the controls that show the selection's properties (the input tool
// bar's fields and boxes, the Carving page's choice buttons, the cut-out,
// tab and tilt panels) and gives the command registry the record its rules
// read. The window makes it before its ribbon; its tool bars and pages ask
// it to build its controls in their places.
#pragma once

#include "core/Dim.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Bit;
class Board;
class BoardHost;
class BoardWin;
class CommandRegistry;
class ComboToolButton;
class FractionEdit;
class MainFormShell;
class QAction;
class QCheckBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class RibbonPage;
class Undo;
class UndoEvent;
struct CarvingInfo;

class CarvingPropertiesController : public QObject {
    Q_OBJECT
public:
    // The controls a shown record fills and the commands read back, made
    // by the builders below (each null before its builder ran).
    struct Controls {
        QToolBar* inputBar = nullptr;
        FractionEdit* depth = nullptr;
        FractionEdit* rise = nullptr;
        FractionEdit* length = nullptr;
        FractionEdit* angle = nullptr;
        FractionEdit* width = nullptr;
        FractionEdit* height = nullptr;
        // The depth, length and size unit labels.
        QLabel* units[3] = {};
        QPushButton* aspectLock = nullptr;
        QCheckBox* pierced = nullptr;
        QCheckBox* flatten = nullptr;
        // The input bar's entries of the two boxes (their rules show the
        // flatten box on a turned board, the pierced box on others).
        QAction* piercedAction = nullptr;
        QAction* flattenAction = nullptr;
        QCheckBox* conform = nullptr;
        QCheckBox* skipRasters = nullptr;
        QCheckBox* cleaningPass = nullptr;
        // The Carving page's two bit buttons of the newer machine line.
        QToolButton* roughingBit = nullptr;
        QToolButton* individualBit = nullptr;
        ComboToolButton* feather = nullptr;
        ComboToolButton* draft = nullptr;
        ComboToolButton* bitOpt = nullptr;
        ComboToolButton* sweep = nullptr;
        // The layout tool bar's buttons.
        ComboToolButton* center = nullptr;
        ComboToolButton* mirror = nullptr;
        ComboToolButton* flip = nullptr;
        ComboToolButton* align = nullptr;
    };

    // What the properties ask of the window besides its shell and its
    // commands.
    struct Peers {
        // Evaluates the registry's record rules for the record shown.
        std::function<void(BoardWin* view, const CarvingInfo& record, Board* recordBoard)> refreshRecord;
        // The board's host, that a board refreshes its record through.
        std::function<BoardHost*()> boardHost;
        // The parts of a shown record that feed other concerns' controls,
        // called in their place in the order: the Laser page's settings, the
        // recent files (off on a sub-editor's board), the combo buttons'
        // default actions. (The view's render quality and light are the
        // registry's rules of the record.)
        std::function<void(const CarvingInfo* record)> showLaser;
        std::function<void(bool enabled)> enableRecentFiles;
        std::function<void()> updateComboButtons;
        // Hides the tilt panel when the tool changes (true), or no longer.
        std::function<void(bool on)> watchToolForTilt;
        // A panel or dialog made by its registered factory over the window.
        std::function<QObject*(const QString& key)> createPanel;
    };

    // The commands give the property actions by key, show the selection's
    // commands by their rules and carry the marks a property command gives
    // from outside the record, a sibling's or its own outcome (made before
    // the controller, outliving it).
    CarvingPropertiesController(MainFormShell& window, CommandRegistry& commands, Peers peers);

    const Controls& controls() const { return m_controls; }

    // ---- Building the controls (the window's tool bars and pages ask) ----
    // The input tool bar's value fields with their unit labels, the aspect
    // lock and the pierced and flatten boxes, "Look At" after the boxes.
    void buildInputBar(QToolBar* bar);
    // The layout tool bar's center, mirror, flip-and-rotate and align
    // buttons, appended in that order.
    void addLayoutButtons(QToolBar* bar);
    // The Carving page's Carving Bits, Optimization and 3D Modeling Tools
    // groups, each appended to the page.
    void buildCarvingBitGroup(RibbonPage* page);
    void buildOptimizationGroup(RibbonPage* page);
    void buildModelingGroup(RibbonPage* page);
    // The Vectoring page's Conform and Skip Rasters groups.
    void buildRasterGroups(RibbonPage* page);
    // The value fields select their text on focus and apply an edited value
    // when left.
    void watchValueFields();

    // ---- The board in front ----
    // The bit buttons of the newer machine line show for its boards only.
    void updateCarvingBitButtons(const Board* board);
    // The value fields' unit labels name the board's measure.
    void setUnitLabels(const Board* board);
    // The board view's quick-depth key: the carving depth field, selected.
    void focusCarvingDepth();
    bool carvingDepthEditable() const;

    // True while a record fills the controls: a change a control makes
    // meanwhile is not sent back to the board. The one writer is
    // setCarvingInfo.
    static bool fillingControls;

    // ---- The record road ----
    // Gives the registry the rules of the selection's commands.
    void installRules(CommandRegistry& commands);
    // Reads the controls into the flagged values of a record.
    void readControls(CarvingInfo* info, Board* board);
    // Applies one record to the selection of the active view as one undo
    // step (the window's sendCarvingInfo hands over here).
    void apply(CarvingInfo* info, bool readControls);
    // Shows a selection summary in the ribbon; keeps none of it.
    void setCarvingInfo(Board* board, CarvingInfo* info);
    // "cm" on a metric active board, "in" on another; empty without a board
    // (the flag is then left alone).
    QString getBoardSystem(bool* metric) const;

    // The last selection's values that preset the bit, profile and cut-out
    // choosers (board units; lastBit belongs to the bit library).
    Bit* lastBit = nullptr;
    Dim lastDepth = 0;
    Dim lastInset = 0;
    Dim lastCutMaxPassDepth = 0;
    Dim lastRoutMaxPassDepth = 0;
    bool lastCleanPass = true;
    int lastProfile = 0;
    bool lastProfileReversed = false;
    bool angleShowsRadius = false;
    bool radiusShowsDiameter = false;
    bool cutPathAvailable = false;
    bool outlineAvailable = false;
    // The one Design Tips window while it is open.
    QPointer<QWidget> designTipsWindow;

    // ---- Path offset and simplify tries ----
    // Distance and tolerance in the board's measure unit, angle in degrees;
    // each call is one undo step "Edit Carving".
    void doPathOffset(float distance, int fillet);
    void doPathSimplify(float tolerance, float angle);
    // Takes back the last try of the offset or simplify dialog: only the
    // step that try opened, and only while it is still the last step.
    bool undoPathTry();
    // Whether the last try recorded a step that undoPathTry() may take back
    // (a try with nothing selected records none).
    bool hasPathTry() const { return m_pathTryStep && m_pathTryHistory && m_pathTryOwner; }

public slots:
    // ---- The property commands ----
    // Each acts on the selection of the active board view and does nothing
    // without one.
    void carvingDepthChanged();
    void carvingRiseChanged();
    void carvingLengthChanged();
    void carvingAngleChanged();
    void carvingWidthChanged();
    void carvingHeightChanged();
    void floorFeatherChanged();
    void carvingInvert(bool on);
    void carvingHideToggled(bool on);
    void featherFlip();
    void ReverseCutAction_activated();
    void CopyOffsetAction_activated();
    void convertToCLines();
    void cutFlip();
    void cutHide(bool on);
    // The Carving page's Extrude and Revolve: one record asking for that
    // surface over the selection.
    void extrude();
    void revolve();
    void sweepRound();
    void sweepCorner();
    void sweepRail();
    void bitOptSelected(QAction* action);
    void clipSelected(QAction* action);
    void mergeStyleSelected(QAction* action);
    void ditherSelected(QAction* action);
    void sweepClicked(QAction* action);
    void featherSelected(QAction* action);
    void draftSelected(QAction* action);
    void center(QAction* action);
    void align(QAction* action);
    void mirror(QAction* action);
    void flipRotate(QAction* action);
    void piercedChanged();
    void flattenChanged();
    void conformChanged(bool on);
    void cutPath(bool on);
    // Runs the cut-out dialog for the selection; `showRemove` shows its
    // "Remove Cutout" button.
    void editCutoutActionActivated(bool showRemove);
    void selectGlobalCarvingBit();
    void selectGlobalRoughingBit();
    void selectIndividualCarvingBit();
    void selectBit();
    void editBit();
    void selectProfile();
    void pathOffset();
    void pathSimplify();
    void autoOptimizeSelected();
    void designTipsSelected();
    void hideTilt();
    // The board's cleaning pass and skip rasters flags, from their boxes.
    void cleaningPassChanged(bool on);
    void skipRasterChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The merge type or clip type a merge-style or clip action sends to the
    // selected carvings.
    void mergeTypeChosen(int type);
    void clipTypeChosen(int type);

private:
    // What a shown record's board decides for the controls.
    struct RecordBoard;
    // The parts of setCarvingInfo, one per set of controls, in its order.
    void showRecordCommands(const CarvingInfo& i, const RecordBoard& shown);
    void showRecordTilt(const CarvingInfo& i, const RecordBoard& shown);
    void showRecordFeather(const CarvingInfo& i, const RecordBoard& shown);
    void showRecordDraft(const CarvingInfo& i, const RecordBoard& shown);
    void showRecordCutOut(const CarvingInfo& i, const RecordBoard& shown);
    void showRecordTabs(const CarvingInfo& i, const RecordBoard& shown);
    void showRecordBitOpt(const CarvingInfo& i, const RecordBoard& shown);
    void showRecordInputs(const CarvingInfo& i, const RecordBoard& shown);
    void showRecordTips(const CarvingInfo& i);
    void showRecordSweep(const CarvingInfo& i, const RecordBoard& shown);
    void keepRecord(const CarvingInfo& i);
    // One record with the flags `raise` sets, through the window's send.
    template <typename Raise> void send(bool readControls, Raise raise);
    // Shows the active board's selection again and redraws its view.
    void refreshFromActiveBoard();
    // Refuses a size of the selection box that cannot be meant; see
    // carvingWidthChanged.
    bool checkSize(Board* board, double newSize, double current, const QString& name);
    void resizeSelection(bool width);
    // Sends a try of the offset or simplify dialog as a step of its own and
    // remembers that step.
    void sendTry(CarvingInfo& info);
    QAction* action(const QString& key) const;
    BoardWin* activeWin() const;
    QObject* panel(const QString& key) const;
    const Controls& ui() const { return m_controls; }
    bool valueFieldEvent(QLineEdit* field, QEvent* event);

    MainFormShell& m_window;
    CommandRegistry& m_commands;
    Peers m_peers;
    Controls m_controls;
    // The value fields, and the one whose focusing click is still arriving.
    QLineEdit* m_valueFields[6] = {};
    QLineEdit* m_selectingField = nullptr;
    // The step the last offset or simplify try opened, and its history.
    UndoEvent* m_pathTryStep = nullptr;
    Undo* m_pathTryHistory = nullptr;
    // Where the history stood right after that try.
    int m_pathTryEnd = -1;
    // The board that m_pathTryHistory belongs to: the step is forgotten with it.
    QPointer<QObject> m_pathTryOwner;
};
