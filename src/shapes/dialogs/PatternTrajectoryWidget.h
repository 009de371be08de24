// The pattern-along-a-path editor: the panel that takes the main window's
// central area while the user lays up to three patterns along one carving's
// outline. It edits a copy of the carving's trajectory (or a new one) and
// hands it to the carving on OK as one undo step.
#pragma once

#include "ui_VPatternTrajectoryWidget.h"

#include "mainwindow/MainForm.h"
#include "patterns/Pattern.h"

#include <QPointer>
#include <QWidget>

class BoardWin;
class Carving;
class PatternBundle;
class PatternTrajectory;
class PatternTrajectoryWin;
class QButtonGroup;
class QCheckBox;
class QLineEdit;

class PatternTrajectoryWidget : public QWidget, public Ui_VPatternTrajectoryWidget {
    Q_OBJECT
public:
    static constexpr int Slots = 3;

    PatternTrajectoryWidget(Carving* carving, QWidget* parent = nullptr, const char* name = nullptr,
                            Qt::WindowFlags flags = {});
    ~PatternTrajectoryWidget() override;

    // The panel for the carving, or null when it has no outline to follow
    // (no carving, or one beyond any working board).
    static PatternTrajectoryWidget* open(Carving* carving, QWidget* parent = nullptr);

    PatternTrajectory* editedTrajectory() const { return trajectory; }
    PatternTrajectoryWin* editView() const { return view; }
    Carving* editedCarving() const { return carving; }
    PatternBundle* slotBundle(int slot) const { return slot >= 0 && slot < Slots ? bundles[slot] : nullptr; }
    QCheckBox* equalBox(int slot) const { return slot >= 0 && slot < Slots ? equalBoxes[slot] : nullptr; }
    // 0, 1 or 2: the checked slot button.
    int selectedSlot() const;
    bool previewShown() const { return preview; }
    bool libraryWasHidden() const { return libraryHidden; }

    // The entry colouring: 0 plain, 1 not acceptable, 2 computed.
    enum EditState { StatePlain = 0, StateRefused = 1, StateComputed = 2 };
    static void setEditState(QLineEdit* edit, int state);

    // What the view asks of the panel.
    void addPatternFromDrop(const Pattern& pattern);
    void moveBundle(PatternBundle* bundle, int x, int y);
    void rotateBundleTo(PatternBundle* bundle, int angle);
    void scaleBundleTo(PatternBundle* bundle, int w, int h);
    void selectBundle(PatternBundle* bundle);
    void updateTrajectory(bool dragOnly);
    bool slotsFull() const;

public slots:
    void addPattern();
    void delPattern();
    void doPreview();
    void okPressed();
    void cancelPressed();
    void updateUi();
    void countChanged(const QString& text);
    void spacingChanged(const QString& text);
    void equalSpacingToggled(bool on);
    void centerToggled(bool on);
    void projectedToggled(bool on);
    void tangentOffsetChanged(const QString& text);
    void normalOffsetChanged(const QString& text);
    void tiltChanged(const QString& text);

private:
    void createTrajectory();
    void buildEqualColumn();
    void letGroupsScroll();
    void addPatternImpl(const Pattern& pattern, int slot);
    void syncEqualCheck(int slot, PatternBundle* bundle);
    void markTrajectoryDirty();
    // The change step every edit ends with: dirty, redrawn.
    void changed();
    // The slot of the entry or box that sent the signal, or -1.
    int senderSlot(QLineEdit* const (&edits)[Slots]) const;
    int senderSlot(QCheckBox* const (&boxes)[Slots]) const;
    int slotOf(const PatternBundle* bundle) const;
    bool acceptable(QLineEdit* edit, const QString& text) const;
    // An indent or offset entry of a slot: the typed length into the field.
    void lengthChanged(QLineEdit* const (&edits)[Slots], double PatternBundle::*field, const QString& text);
    void refreshCarvingInfo();
    // OK's and Cancel's last step: hands back, then goes by a deferred delete.
    void finish();
    // Gives the document view and the window back what the panel took and
    // asks for the board's render from the event loop; once, never from the
    // destructor (which leaves the window's part to a queued step).
    void handBack();

    Carving* carving = nullptr;
    PatternTrajectory* trajectory = nullptr;
    PatternTrajectoryWin* view = nullptr;
    // Guarded: the window may take its views down before the panel.
    QPointer<BoardWin> mainView;
    bool libraryHidden = false;
    // What the main window's side dock had in front before the library.
    SideDockController::DockFront libraryFront;
    PatternBundle* bundles[Slots] = {nullptr, nullptr, nullptr};
    QCheckBox* equalBoxes[Slots] = {nullptr, nullptr, nullptr};
    QPushButton* slotButtons[Slots] = {nullptr, nullptr, nullptr};
    QLineEdit* countEdits[Slots] = {};
    QLineEdit* spacingEdits[Slots] = {};
    QLineEdit* tangentEdits[Slots] = {};
    QLineEdit* normalEdits[Slots] = {};
    QLineEdit* hTiltEdits[Slots] = {};
    QLineEdit* vTiltEdits[Slots] = {};
    QCheckBox* centerBoxes[Slots] = {};
    QCheckBox* projectedBoxes[Slots] = {};
    QButtonGroup* slotGroup = nullptr;
    bool preview = false;
    bool done = false;
    bool returned = false;
};
