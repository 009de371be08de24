// "Cut-Out Control": how the selected carvings of a board face are cut free of
// the board (bit, inset, depth per pass, cleaning pass) and the tabs that hold
// the part while it is cut. The dialog changes no carving; it collects values
// and reports which of them the user changed.
#pragma once

#include "mainwindow/CarvingDialogs.h"
#include "widgets/TYKValidatorHelper.h"

#include "ui_CutOutDialog.h"

#include <QDialog>

#include <utility>

class Bit;
class Board;

class CutOutDialog : public QDialog,
                     public Ui_CutOutDialog,
                     public CutOutDialogIF,
                     private TYKValidatorHelper {
    Q_OBJECT
public:
    // What exec() ends a run with when the bit button is pressed.
    static constexpr int ChooseBit = 999;
    // The tab settings' value before any fill: whatever the user selects
    // differs from it, so an unfilled dialog reports every list as changed.
    static constexpr int NeverSet = 1000;

    CutOutDialog(QWidget* parent, const char* name, bool modal);

    // CutOutDialogIF. Lengths are in the board's display unit.
    void setRemoveButtonShown(bool shown) override;
    void setHideCutOutChecked(bool checked) override;
    void setMinTabs(int count) override;
    void setTabSpacing(int spacing) override;
    void setTabWidth(int width) override;
    void setTabHeight(int height) override;
    void setInset(double inset, bool mixed) override;
    void setMaxPassDepth(double depth, bool mixed) override;
    void setCleanPass(bool on) override;
    void setCurrentBit(Bit* bit) override;
    // 0 rejected, 1 accepted, RemoveCutout; a face of 6 or more counts as 0.
    int exec(Board* board, int face) override;
    Changes changes() const override;

    int minTabs() const;
    int tabSpacing() const { return _tabSpacing; }
    int tabWidth() const { return _tabWidth; }
    int tabHeight() const { return _tabHeight; }
    double inset() const;
    double maxPassDepth() const;
    bool cleanPass() const { return cleanPassCheckBox->isChecked(); }
    bool minTabsChanged() const { return _minTabsChanged; }
    bool tabSpacingChanged() const { return _spacingChanged; }
    bool tabWidthChanged() const { return _widthChanged; }
    bool tabHeightChanged() const { return _heightChanged; }
    // An empty entry (a mixed selection) or one the entry's range does not
    // accept is never reported.
    bool insetChanged() const;
    bool maxPassDepthChanged() const;
    bool cleanPassChanged() const { return _cleanPassChanged; }

    void updateLimits();
    void validateDepth();
    void updateOkButton();
    void _setMeasureSystem(bool metric, bool blankWidth, bool blankHeight);

    Bit* pendingBit() const { return _pendingBit; }
    Board* board() const { return _board; }
    int face() const { return _face; }

    // The bit accepted in the last run.
    Bit* currentBit = nullptr;

signals:
    // Both act on the selection at once (connected where the window's
    // dialog is made).
    void flipClicked();
    void hideToggled(bool hidden);

public slots:
    void accept() override;
    void bitSelected();
    void removeCutout();
    void flipCutout();
    void hideCutout();
    void insetChanged(const QString& text);
    void maxPassChanged(const QString& text);
    void cleanPassCheckBoxChanged(bool on);

private:
    bool _metric() const;
    void _fillList(QComboBox* list, int value, bool mixed);
    void _showBit();
    void _chooseBit();
    // Empty, or a number within the entry's range.
    bool _entryAcceptable(const QLineEdit* edit) const;
    using Range = std::pair<double, double>;

    double _passDepth = 0;
    double _inset = 0;
    bool _passDepthChanged = false;
    // The last fill found the selected cuts' pass depths differing.
    bool _passMixed = false;
    bool _insetChanged = false;
    bool _depthOk = true;
    bool _minTabsChanged = false;
    int _minTabs = NeverSet;
    bool _spacingChanged = false;
    int _tabSpacing = NeverSet;
    bool _widthChanged = false;
    int _tabWidth = NeverSet;
    bool _heightChanged = false;
    int _tabHeight = NeverSet;
    bool _cleanPassChanged = false;
    QString _lastInsetText;
    QString _lastPassText;
    Bit* _pendingBit = nullptr;
    // The entries' ranges from the pending bit; equal bounds: no range.
    Range _insetRange{0.0, 0.0};
    Range _passRange{0.0, 0.0};
    Board* _board = nullptr;
    int _face = 0;
};
