// How the active board is looked at rather than what it holds: the face it
// shows and how it is turned, the pointer size, the light, the perspective
// and render levels, the wood textures, the grid and snapping, and the light
// or dark theme of the window's bars. It keeps both directions of the view
// options in step: the window's view actions and the Board Setup page's view
// groups reach a board view and its companion (the read-only wrapped view of
// a turned board), and a view that comes to the front shows its own grid and
// the grid options its kind keeps in the settings. The window makes it before
// its ribbon; the Board Setup page asks it for its view groups.
#pragma once

#include "mainwindow/CommandRegistry.h"
#include "views/BoardWin.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Board;
class ComboToolButton;
class MainFormShell;
class QAction;
class QCheckBox;
class QCursor;
class QLineEdit;
class QSlider;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class RibbonPage;
class TykSettings;

namespace TykMath {
class Quaternion;
}

class ViewSettingsController : public QObject {
    Q_OBJECT
public:
    // The window's parts the theme restyles (each may be null).
    struct ThemedParts {
        QList<QToolBar*> bars;
        QToolBar* inputBar = nullptr;
        QWidget* central = nullptr;
        QTabWidget* dockTabs = nullptr;
    };

    // What the view settings ask of the window besides its shell and its
    // commands.
    struct Peers {
        // The read-only wrapped view that shares the page of a view, or null.
        std::function<BoardWin*(BoardWin* view)> companion;
        // The input tool bar's unit labels follow the board.
        std::function<void(const Board* board)> setUnitLabels;
        std::function<ThemedParts()> themedParts;
        // The carving list's tab picture for the theme in force.
        std::function<QIcon()> carvingListTabIcon;
        // The memory guard's question before a board's full-resolution
        // preview; false when the user declined it.
        std::function<bool(Board* board)> confirmFullResPreview;
    };

    // The layout bar's texture and face buttons (null until addFaceButtons
    // made them) and the Board Setup page's view groups (null until
    // addViewGroups made them).
    struct Controls {
        ComboToolButton* texture = nullptr;
        ComboToolButton* front = nullptr;
        ComboToolButton* rear = nullptr;
        QSlider* ambient = nullptr;
        QLineEdit* snapInterval = nullptr;
        QCheckBox* centerGrid = nullptr;
        QToolButton* renderQuality = nullptr;
        QCheckBox* autoRender = nullptr;
        QSlider* perspective = nullptr;
    };

    // The commands give the view actions by key, carry the view options'
    // marks and evaluate their rules for a view (made before the controller,
    // outliving it).
    ViewSettingsController(MainFormShell& window, CommandRegistry& commands, Peers peers);

    // Adds the Lighting, Grid Settings, Render Settings and Perspective
    // groups to the page, in that order.
    void addViewGroups(RibbonPage* page);
    const Controls& controls() const { return m_controls; }
    // Adds the texture, front face and rear face buttons to the bar.
    void addFaceButtons(QToolBar* bar);
    // The texture button shows the checked texture and the render quality
    // button the view's quality.
    void showViewChoices(const BoardWin* view);
    // The texture and rear face buttons serve plain boards; the front face
    // and render quality buttons any view but a shape editor's.
    void enableViewButtons(bool plain, bool notSubEditor);

    // ---- Saved settings ----
    // The light, ambient and perspective levels with their controls, the
    // perspective and auto-render marks, the render quality button and the
    // texture mode as the last run left them.
    void restoreSettings(TykSettings& settings);
    // Writes back what restoreSettings reads (the render quality of the
    // active view), then the grid options of the active view's kind.
    void recordSettings(TykSettings& settings);
    // The grid and snapping options under the active kind of board view.
    void saveBoardWinOptions();
    // Restores the saved grid, snap and label options of the active view's
    // kind into the actions and the view, then applies them.
    void setBoardWinOptions();
    // The settings key prefix of a board view's options: "profile",
    // "envelope", "trajectory" for the shape editors, empty otherwise.
    static QString boardWinOptionsPrefix(const BoardWin* view);

    // ---- Both directions of the view options ----
    // Applies the ribbon's and tool bars' view choices to the view (the
    // active one when null) and its companion.
    void updateBoardOptions(BoardWin* view);
    // A view in front shows its grid options and interval in the controls.
    void setGridControls();
    // A view in front takes its board's finish.
    void showViewFinish(BoardWin* view);
    // A new board's views show its lithophane texture, or the board texture
    // in place of a lithophane texture checked for another board.
    void chooseBoardTexture(const Board* board);
    // A new lithophane board's view shows its texture (offered) when the
    // views can show it.
    void showLithophaneTexture();
    // The profile-shape button in place of the polygon and star button
    // while the profile editor is open: their rules show them.
    void setProfileEditToolMode(bool on);

    // Whether a snap interval (in the board's measure unit) fits the board:
    // at least one board unit, at most its smaller side in whole units.
    static bool acceptsSnapInterval(const Board* board, double interval);

    // The program's cursor on the widget and on its children that show the
    // arrow (a child with a cursor of its own keeps it, with its subtree).
    void setMainCursors(QWidget* widget, const QCursor* cursor);

    // ---- Theme ----
    // The colours the theme gives the window's own bars and buttons.
    struct ThemeColours {
        const char* checked;
        const char* hover;
        const char* toolbar;
        const char* track;
        const char* handle;
        const char* handleHover;
    };
    static ThemeColours themeColours(int mode);
    // Restyles the window after a theme change.
    void applyTheme();
    // The theme action's icon and tip name the theme a click switches to.
    void refreshThemeAction(QAction* themeAction);

public slots:
    // ---- Faces ----
    void frontFaceSelected(QAction* chosen);
    void rearFaceSelected(QAction* chosen);
    void squareBoard();
    // The view's current face number, nothing more.
    void leftFace();
    void rightFace();
    void topFace();
    void bottomFace();
    void isoFront();
    // ---- Levels and textures ----
    // The pointer size list of the Board Setup page: the item's percentage.
    void cursorSizeChanged(int index);
    void perspectiveLevelChanged(int level);
    void ambientLevelChanged(int level);
    // The action's data names the texture file.
    void surfaceTextureChanged(QAction* chosen);
    void coreTextureChanged(QAction* chosen);
    void updateLightingPos(QAction* position);
    // ---- Grid and rendering ----
    void snapIntervalLineEdit_textChanged(const QString& text);
    void snapCenterGridCheckBox_stateChanged(int state);
    // The Auto Re-Render box: the mark of "#autoRender" follows it.
    void autoRender(bool on);
    // "Preview Full Res": the active board renders at full resolution (a
    // preview the memory guard declines takes the mark back).
    void setFullResPreview(bool on);

signals:
    // The theme was applied: the panels of higher libraries whose factories
    // connect it (the SVG library) tint their pictures again.
    void themeApplied();

private:
    void showFace(const TykMath::Quaternion& rotation, int face);
    void setCurrentFace(int face);
    // The view options the checkable view actions and the render quality
    // button hold.
    BoardWin::Options viewOptionsFromActions() const;
    bool checked(const char* key) const;

    MainFormShell& m_window;
    CommandRegistry& m_commands;
    Peers m_peers;
    Controls m_controls;
    // Set for the length of one updateBoardOptions call; signals raised
    // while the options are applied come back to it and are dropped.
    bool m_optionsBusy = false;
    // Set while the Auto Re-Render box sets its mark, whose own toggle
    // comes back to it.
    bool m_autoRendering = false;
};
