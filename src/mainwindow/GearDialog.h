// The Gear tool's dialog: gear type, teeth, pitch diameter (the length of a
// rack), diametral pitch, pressure angle, bore, the bit that cuts the gear out
// and the size of its holding tabs. Teeth, pitch diameter and diametral pitch
// stay consistent: the one the user changed least recently is recomputed from
// the other two. Lengths are in inches whatever the board's units.
#pragma once

#include <QDialog>
#include <QList>

class Bit;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

class GearDialog : public QDialog {
    Q_OBJECT
public:
    enum Type { Spur = 0, InternalRing = 1, Rack = 2 };

    struct Values {
        int type = Spur;
        int teeth = 18;
        double pitch = 8.0;     // diametral pitch, teeth per inch
        double pressure = 20.0; // degrees
        double bore = 0.25;     // inches
    };

    GearDialog(QWidget* parent, const Values& start, Bit* bit);

    Values values() const;
    // pi for a rack, else 1: the rack's length is the spur's pitch diameter
    // unrolled.
    double factor() const;
    Bit* bit() const { return m_bit; }
    // Shows the bit's name on the bit button, "(default)" for none.
    void setBit(Bit* bit);
    // Positions in the two tab lists.
    int tabHeightIndex() const;
    int tabWidthIndex() const;

    QComboBox* typeBox = nullptr;
    QSpinBox* teethBox = nullptr;
    QLabel* sizeLabel = nullptr;
    QDoubleSpinBox* sizeBox = nullptr;
    QDoubleSpinBox* pitchBox = nullptr;
    QDoubleSpinBox* pressureBox = nullptr;
    QDoubleSpinBox* boreBox = nullptr;
    QPushButton* bitButton = nullptr;
    QComboBox* tabHeightBox = nullptr;
    QComboBox* tabWidthBox = nullptr;

signals:
    // The user changed the type, teeth, a size, the pressure angle or the
    // bore (after the linked value was recomputed).
    void gearChanged();
    // The bit button was pressed.
    void bitRequested();

private:
    enum Linked { Teeth = 0, Pitch = 1, Size = 2 };
    void linkedChanged(Linked changed);
    void typeChanged();
    void changedByUser();

    // Most recently changed first; the last one is recomputed.
    QList<Linked> m_recency{Teeth, Pitch, Size};
    bool m_updating = false;
    Bit* m_bit = nullptr;
};
