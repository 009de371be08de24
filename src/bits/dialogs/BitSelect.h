// The bit chooser that every tool dialog asks for a router bit and its cut
// settings. create() picks the dialog that suits the board's machine.
#pragma once

#include <QString>

class Bit;
class Board;
class QWidget;

class BitSelect {
public:
    // What the bit is asked for: decides the bits offered, a "No Bit" entry,
    // the window title and whether the settings are shown.
    enum BitOperation {
        BoardBit = 0,
        CutOutBit = 1,
        VectorBit = 2,
        DrillBit = 3,
        PocketBit = 4,
        EdgeBit = 5,
        KeyholeBit = 6,
        CarvingBit = 7,
        IndividualBit = 8,
    };
    static constexpr int OperationCount = 9;

    virtual ~BitSelect() {}

    // The chosen bit; null means no bit.
    virtual Bit* bit() = 0;
    // Fills the offer for the operation and preselects the bit (null: none).
    virtual void setBit(Bit* bit, BitOperation operation) = 0;
    // Lengths pass in inches both ways, whatever unit the dialog shows.
    virtual void disableDepth() = 0;
    virtual double depth() const = 0;
    virtual void setDepth(double depth) = 0;
    virtual void disableMaxPassDepth() = 0;
    virtual double maxPassDepth() const = 0;
    virtual void setMaxPassDepth(double depth) = 0;
    virtual void disableInset() = 0;
    virtual double inset() const = 0;
    virtual void setInset(double inset) = 0;
    virtual void disableCleanPass() = 0;
    virtual bool cleanPass() const = 0;
    virtual void setCleanPass(bool on) = 0;
    // Hides the settings for the rest of the chooser's life.
    virtual void disableSettings() = 0;
    // 1 when accepted with OK, 0 when cancelled or closed.
    virtual int exec() = 0;

    // The caller owns the result and deletes it through this interface. The
    // face is the board face the caller works on (0 to 5).
    static BitSelect* create(Board* board, int face, QWidget* parent, const QString& title);

    // Replaces the chooser create() makes (tests answer it without a modal
    // loop); null restores the dialogs.
    using Factory = BitSelect* (*)(Board* board, int face, QWidget* parent, const QString& title);
    static void setFactory(Factory factory);
};
