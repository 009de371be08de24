// How the active board is looked at rather than what it holds: the face it
// shows and how it is turned, the pointer size, the light and perspective
// levels, the wood textures, the grid and snapping; and the restyling of the
// window's tool bars, fields and scroll bars for the light or dark theme.
#include "mainwindow/MainForm.h"

#include "board/Board.h"
#include "core/TykSettings.h"
#include "editor/CarvListWin.h"
#include "geometry/Quaternion.h"
#include "text/TextDialog.h"
#include "mainwindow/ComboToolButton.h"
#include "views/BoardWin.h"
#include "views/GLWin.h"
#include "widgets/Cursors.h"
#include "widgets/HbTheme.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using TykMath::Quaternion;

// ---- Faces ----

void MainForm::showFace(const Quaternion& rotation, int face)
{
    BoardWin* view = activeWin();
    if (!view)
        return;
    view->setFaceQuat(rotation);
    view->selFaceIndex = face;
    if (auto* list = qobject_cast<CarvListWin*>(panel(QLatin1String(CarvListWinKey))))
        list->setFace(view->board(), face);
}

void MainForm::frontFaceSelected(QAction* chosen)
{
    Quaternion rotation(1, 0, 0, 0);
    if (chosen && chosen == action(QStringLiteral("Front Face CW")))
        rotation = rotation * Quaternion::rotationDegrees(-90, 0, 0, 1);
    else if (chosen && chosen == action(QStringLiteral("Front Face CCW")))
        rotation = rotation * Quaternion::rotationDegrees(90, 0, 0, 1);
    showFace(rotation, 0);
}

void MainForm::rearFaceSelected(QAction* chosen)
{
    // The rear face is the front turned over about the board's length.
    Quaternion rotation = Quaternion::rotationDegrees(180, 1, 0, 0);
    if (chosen && chosen == action(QStringLiteral("Rear Face CW")))
        rotation = rotation * Quaternion::rotationDegrees(90, 0, 0, 1);
    else if (chosen && chosen == action(QStringLiteral("Rear Face CCW")))
        rotation = rotation * Quaternion::rotationDegrees(-90, 0, 0, 1);
    else if (chosen && chosen == action(QStringLiteral("Rear Face 180")))
        rotation = rotation * Quaternion::rotationDegrees(180, 0, 0, 1);
    showFace(rotation, 3);
}

void MainForm::squareBoard()
{
    if (BoardWin* view = activeWin())
        view->squareBoard();
}

void MainForm::setCurrentFace(int face)
{
    if (BoardWin* view = activeWin())
        view->selFaceIndex = face;
}

void MainForm::leftFace() { setCurrentFace(2); }
void MainForm::rightFace() { setCurrentFace(5); }
void MainForm::topFace() { setCurrentFace(1); }
void MainForm::bottomFace() { setCurrentFace(4); }
// A three-quarter view: a number outside the six faces.
void MainForm::isoFront() { setCurrentFace(6); }

// ---- Pointer size and view levels ----

void MainForm::cursorSizeChanged(int index)
{
    auto* sizes = findChild<QComboBox*>(QStringLiteral("cursorSizeComboBox"));
    if (!sizes)
        return;
    int percent = sizes->itemData(index).toInt();
    if (percent < 1)
        percent = 100;
    TykSettings().setValue(QStringLiteral("/state/view/cursorScale"), percent);
    setCursorScale(percent / 100.0);
    reloadCursors();
    setMainCursors(this, myArrowCursor);
    for (QWidget* widget : findChildren<QWidget*>())
        widget->update();
}

void MainForm::perspectiveLevelChanged(int level)
{
    GLWin::_perspectiveLevel = level;
    if (BoardWin* view = activeWin())
        view->update(false);
}

void MainForm::ambientLevelChanged(int level)
{
    GLWin::_ambientLight = level;
    if (BoardWin* view = activeWin())
        view->update(false);
}

// ---- Textures ----
// How the board looks, not what it is: no undo step and no modified mark.

void MainForm::surfaceTextureChanged(QAction* chosen)
{
    BoardWin* view = activeWin();
    if (!view || !view->board() || !chosen)
        return;
    view->board()->surfaceTexture = chosen->data().toString();
    updateBoardOptions(nullptr);
}

void MainForm::coreTextureChanged(QAction* chosen)
{
    BoardWin* view = activeWin();
    if (!view || !view->board() || !chosen)
        return;
    view->board()->coreTexture = chosen->data().toString();
    updateBoardOptions(nullptr);
}

// ---- Grid and snapping ----

void MainForm::setGridControls()
{
    BoardWin* view = activeWin();
    if (!view)
        return;
    const BoardWin::Options options = view->getOptions();
    // The grid's marks show the view's options, by their rules; nothing is
    // written back to the view while they are set.
    m_commands->refresh(CommandRegistry::Grid, commandContext(view));
    if (auto* centre = findChild<QCheckBox*>(QStringLiteral("snapCenterGridCheckBox")))
        centre->setCheckState(options.centerGrid ? Qt::Checked : Qt::Unchecked);
    if (auto* interval = findChild<QLineEdit*>(QStringLiteral("snapIntervalLineEdit")))
        interval->setText(QString::number(view->gridSpacing, 'g', 3));
}

bool MainForm::acceptsSnapInterval(const Board* board, double interval)
{
    if (!board || board->upm <= 0)
        return false;
    // At least one board unit, at most the board's smaller side in whole
    // measure units: a grid must have at least one cell across the board.
    const int smaller = std::min(board->faceWidthUnits(0), board->faceHeightUnits(0));
    return interval >= 1.0f / float(board->upm) && interval <= double(smaller / board->upm);
}

void MainForm::snapIntervalLineEdit_textChanged(const QString& text)
{
    BoardWin* view = activeWin();
    if (!view || !view->board())
        return;
    bool number = false;
    double interval = text.toDouble(&number);
    if (!number)
        interval = 0;
    if (acceptsSnapInterval(view->board(), interval))
        view->gridSpacing = interval;
    updateBoardOptions(nullptr);
}

void MainForm::snapCenterGridCheckBox_stateChanged(int state)
{
    if (!activeWin())
        return;
    markOption("#centerGrid", state == Qt::Checked);
    updateBoardOptions(nullptr);
}

// ---- Theme ----

MainForm::ThemeColours MainForm::themeColours(int mode)
{
    const bool dark = mode == HbTheme::Dark;
    return dark ? ThemeColours{"#3A3A3A", "#4A4A4A", "#454545", "#252626", "#5D5D5C", "#6E6E6C"}
                : ThemeColours{"#C2D8F0", "#D6E4F5", "#C2D8F0", "#E2EDF7", "#94B3CF", "#7FA0C0"};
}

void MainForm::applyTheme()
{
    // The font samples are drawn in the theme's colours.
    if (auto* text = qobject_cast<TextDialog*>(panel(QLatin1String(TextDialogKey))))
        text->refreshFontIcons();
    emit themeApplied();
    if (!m_form.standardToolbar)
        return;

    const int mode = HbTheme::currentMode();
    const ThemeColours colours = themeColours(mode);
    const QString outline = HbTheme::outlineColor();
    const QString fieldBg = HbTheme::fieldBg();
    const QString fieldText = HbTheme::fieldText();

    const QString buttons =
        QStringLiteral("QToolButton { background: transparent; border: none; padding: 2px; }"
                       "QToolButton:hover { background:%1; border:none; border-radius:3px; }"
                       "QToolButton:checked, QToolButton:pressed {  background:%2; border:none; border-radius:3px; }")
            .arg(QLatin1String(colours.hover), QLatin1String(colours.checked));
    const QString toolbar = QStringLiteral("QToolBar { background:%1; border:none; }QMenu { font-size: 13pt; }")
                                .arg(QLatin1String(colours.toolbar)) +
                            buttons;
    for (QToolBar* bar : {m_form.standardToolbar, m_form.drawingToolbar, m_form.carvingToolbar, m_form.viewToolbar,
                          m_form.layoutToolbar, m_form.toolsToolbar, m_form.utilityToolbar, m_form.threeDToolbar}) {
        if (bar)
            bar->setStyleSheet(toolbar);
    }
    // The large ribbon buttons take the tool bar's style; every smaller one
    // is a button with a menu.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (button->iconSize() != QSize(ComboToolButton::largeIconSide, ComboToolButton::largeIconSide))
            button->setStyleSheet(ComboToolButton::compactStyleSheet(mode));
    }
    if (m_form.inputToolbar) {
        m_form.inputToolbar->setStyleSheet(
            QStringLiteral("QToolBar { spacing: 5px; background:%1; border:1px solid %2; border-radius:3px; }"
                           "QMenu { font-size: 13px; }")
                .arg(QLatin1String(colours.toolbar), outline) +
            buttons +
            QStringLiteral("QLineEdit, QComboBox, QAbstractSpinBox {  background:%1; color:%2; border:1px solid %3;  "
                           "border-radius:2px; padding:1px 2px; }")
                .arg(fieldBg, fieldText, outline));
    }
    const QString scrollBars =
        QStringLiteral(
            "QScrollBar:vertical { background:%1; width:14px; margin:0; border:none; }"
            "QScrollBar:horizontal { background:%1; height:14px; margin:0; border:none; }"
            "QScrollBar::handle:vertical { background:%2; min-height:24px;  border-radius:5px; margin:2px; }"
            "QScrollBar::handle:horizontal { background:%2; min-width:24px;  border-radius:5px; margin:2px; }"
            "QScrollBar::handle:hover { background:%3; }"
            "QScrollBar::add-line, QScrollBar::sub-line { width:0; height:0;  background:none; border:none; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background:%1; }")
            .arg(QLatin1String(colours.track), QLatin1String(colours.handle), QLatin1String(colours.handleHover));
    if (m_form.centralWidget)
        m_form.centralWidget->setStyleSheet(scrollBars);
    if (QTabWidget* tabs = m_form.dockTabWidget) {
        tabs->setStyleSheet(scrollBars);
        // The carving list's tab has a light and a dark picture.
        const int index = tabs->indexOf(qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey))));
        if (index >= 0)
            tabs->setTabIcon(index, carvingListTabIcon());
    }
}
