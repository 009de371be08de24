// The drill and mortise dialogs in their edit mode, which belong to the
// surface and shape operations above the editor: that subsystem installs an
// implementation; without one the hole-group editors change nothing and
// selected circles become holes with the last values used.
#pragma once

#include <QString>

class Bit;
class Board;
class QWidget;

// What the drill dialog shows and answers, lengths in the board's measuring
// unit (inches, or centimetres on a metric board).
struct DrillValues {
    enum DrillType { Standard = 0, Counterbore = 1, Countersink = 2 };
    int drillType = Standard;
    Bit* bit = nullptr;
    double diameter = 0.25;
    double depth = 0.25;
    bool through = false;
    double passDepth = 0;
    // Counterbore: the bore.
    double boreDiameter = 0.5;
    Bit* boreBit = nullptr;
    double boreDepth = 0.125;
    // Countersink: the cone.
    double sinkDiameter = 0.5;
    Bit* sinkBit = nullptr;
    double sinkAngle = 90;

    // Whether the countersink's cone can be cut: the sink bit is a V or
    // engraving bit, or the hole bit is there and is no drill.
    bool coneCuttable() const;
};

// What the mortise dialog shows and answers, lengths in inches.
struct MortiseValues {
    enum Relief { Dogbone = 0, HorizontalTBone = 1, VerticalTBone = 2 };
    double width = 1;
    double height = 0.5;
    double depth = 0.25;
    bool through = false;
    double passDepth = 0.06;
    int relief = Dogbone;
    Bit* bit = nullptr;
};

class HoleDialogs {
public:
    virtual ~HoleDialogs();
    // Not owned; null removes the registration.
    static void setInstance(HoleDialogs* dialogs);
    static HoleDialogs* instance();

    // Runs the dialog in edit mode on a board face, showing the values; true
    // when accepted, the values then holding the answer.
    virtual bool editDrill(Board* board, int face, QWidget* parent, DrillValues& values) = 0;
    virtual bool editMortise(Board* board, int face, QWidget* parent, MortiseValues& values) = 0;
    // A warning box with one OK button.
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
};
