// What both bit choosers share: the dialog with the cut settings below its bits, the chosen
// bit, and the library's bits sorted into the groups each operation offers.
#pragma once

#include "bits/dialogs/BitCutFields.h"

#include <QDialog>
#include <QList>

class Bit;
class BitManager;

class BitChooserDialog : public QDialog, public BitCutFields {
public:
    // The cut depth, not the paint device's colour depth.
    using BitCutFields::depth;

    Bit* bit() override { return _bit; }
    int exec() override { return QDialog::exec(); }

    // The value of the fraction a bit's name starts with (1/16, 1/8 ...); false without one.
    static bool leadingFraction(const QString& name, float* value);

    static constexpr int GroupCount = 8;

protected:
    explicit BitChooserDialog(QWidget* parent);

    // The library's bits (with the board's own, when there is a board) by tool type: 0 and 1
    // ballnoses, 2 end mills and drills, 3 those and radiused end mills, 4 V-bits, 5 form bits,
    // 6 engraving, drag knife, keyhole and laser, 7 every bit; lasers also in 0 where they
    // carve. Each group in the chooser's order (stable: an order that is not a strict weak one
    // still keeps every bit).
    void _populateBitGroups(Board* board, bool laserCarves, bool (*less)(const Bit*, const Bit*));
    // OK: the bit chosen, if any, is marked as used.
    void _acceptChoice();

    BitManager* _bitManager = nullptr;
    Bit* _bit = nullptr;
    QList<Bit*> _groups[GroupCount];
};
