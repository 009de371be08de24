// Gives a carving's cut a depth profile: one of five cross-section shapes
// along the cut, the bit that carves it, the depth and the direction.
#pragma once

#include "bits/CutProfile.h"

#include "ui_CarvingCutDialog.h"

#include <QDialog>

class Bit;
class Board;

class CarvingCutDialog : public QDialog, public Ui_CarvingCutDialog {
    Q_OBJECT
public:
    // The values of a cut's depth profile, in the order of the buttons.
    using Profile = CutProfile::Profile;
    using enum CutProfile::Profile;
    static constexpr int ProfileButtonCount = 5;
    // The stored pictures run shallow on the left; unreversed they are shown mirrored.
    static const char* const profileIcons[ProfileButtonCount];

    // A null name keeps the form's object name.
    CarvingCutDialog(Board* board, int face, QWidget* parent, const char* name, bool modal);

    // Presets the dialog; the depth is in inches.
    void setProfile(Bit* bit, Profile profile, float depth, bool reversed);
    // 1 on OK, 0 on Cancel or close; visits to the bit chooser happen inside.
    int exec() override;
    void accept() override;

    // Results, read after exec() returned 1. Depth in inches.
    Bit* _profileBit = nullptr;
    float _depth = 0.5f;
    Profile _profile = None;
    bool _reversed = false;

    Bit* workBit() const { return _workBit; }

public slots:
    void help();
    void chooseBit();
    void removeClicked();
    void reverseClicked();
    void profileClicked(int id);

private:
    void _setIcons();
    void _showBit();
    // The depth field's number in inches, and an inch depth as the field shows it.
    double _fieldInches() const;
    QString _fieldText(double inches) const;

    // Ends the dialog's run so that exec() shows the bit chooser.
    static constexpr int BitRequest = 999;

    Board* _board = nullptr;
    int _face = 0;
    Bit* _workBit = nullptr;
    bool _metric = false;
};
