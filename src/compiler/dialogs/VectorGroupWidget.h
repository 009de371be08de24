// The vector group editor: the panel that takes the main window's central
// area while the user picks which regions of a vector group are cut, with
// which bits, depth and stepover (or, for a laser group, etch power and
// speed). It edits a copy of the group's region data and hands it back on OK.
#pragma once

#include "carving/LaserSettings.h"
#include "compiler/VectorGroupData.h"
#include "views/BoardWin.h"
#include "widgets/TYKValidatorHelper.h"

#include "ui_VectorGroupWidget.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class BitSelect;
class Board;
class CarvingVectorGroup;
class QAbstractButton;
class VectorGroupWin;

class VectorGroupWidget : public QWidget, public Ui_VectorGroupWidget, public TYKValidatorHelper {
    Q_OBJECT
public:
    // Takes over the central area and the editing of the group. data may be
    // null: the panel then edits a copy of the group's data. Owns data.
    VectorGroupWidget(CarvingVectorGroup* group, VectorGroupData* data, QWidget* parent = nullptr,
                      const char* name = nullptr, Qt::WindowFlags flags = {});
    ~VectorGroupWidget() override;

    // The panel for a group whose outlines have an extent; null (with data
    // deleted) for a group without data or whose extent is empty, which
    // would give the view a board without cells.
    static VectorGroupWidget* open(CarvingVectorGroup* group, VectorGroupData* data,
                                   QWidget* parent = nullptr);
    static bool hasExtent(CarvingVectorGroup* group, VectorGroupData* data);

    VectorGroupData::ToolMode mode() const;
    VectorGroupData* editedData() const { return data; }
    CarvingVectorGroup* editedGroup() const { return group; }
    VectorGroupWin* editView() const { return editWin; }
    Board* viewBoard() const { return tempBoard; }
    bool isLaserMode() const { return laserMode; }

public slots:
    void modeChanged();
    void on_buttonOk_clicked(bool checked = false);
    void on_buttonCancel_clicked(bool checked = false);
    void on_resetPushButton_clicked(bool checked = false);
    void on_hidePushButton_clicked(bool checked);
    void on_chooseCenterlineBitButton_clicked(bool checked = false);
    void on_choosePocketBitButton_clicked(bool checked = false);
    void on_maxDepthLineEdit_textEdited(const QString& text);
    void on_stepoverLineEdit_textEdited(const QString& text);

private:
    void carryChoicesOver(VectorGroupData* old);
    void setupLaserForm();
    Board* groupBoard() const;
    // A bit chooser over the group's board and face (the host's when one is
    // installed); null when none could be made.
    std::unique_ptr<BitSelect> makeBitChooser();
    // OK and Cancel: the panel hands the board view back to the window and
    // closes; it is deleted from the event loop.
    void close();
    // The window's part of the close, once: the document view back, its
    // tool, actions and tabs, and its render asked for from the event loop.
    void handBack();
    // Cancelled (or taken down without OK): the group's own laser settings
    // come back.
    void restoreLaser();

    // Guarded: the window may take its views down before the panel.
    QPointer<BoardWin> activeWin;
    CarvingVectorGroup* group = nullptr;
    VectorGroupWin* editWin = nullptr;
    VectorGroupData* data = nullptr;
    bool panelChanged = false;
    bool laserMode = false;
    // The view's board: made here, released after the view that shows it.
    Board* tempBoard = nullptr;
    // The group's own laser settings when the panel opened: the laser form
    // writes the group's settings at once, and only OK keeps what it wrote.
    LaserSettings savedLaser;
    bool accepted = false;
    // The window's part of the close has run.
    bool returned = false;
};
