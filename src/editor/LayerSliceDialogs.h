// What slicing a relief into laser layers asks of the user: the slicing
// dialog (stock thickness, kerf, smallest piece, gap, guides, hiding the
// source) and the layer wizard that lays the parts out on new sheet boards.
// Both belong to the laser and generator work above the editor, which
// installs them; with none installed the commands do nothing.
#pragma once

class Board;
class LaserMaterial;
class Pattern;
class QString;
class QWidget;

// The slicing dialog's answers; lengths in inches, the smallest piece in
// square inches.
struct LaserSliceValues {
    double thickness = 0.125;
    double kerf = 0;
    double smallestPiece = 0;
    double gap = 0.25;
    // "Engrave the next layer's outline as a glue-up guide".
    bool guides = false;
    // "Hide the source relief".
    bool hideSource = false;
};

class LaserSliceDialogLauncher {
public:
    virtual ~LaserSliceDialogLauncher();
    static LaserSliceDialogLauncher* instance();
    // Not owned; null removes it.
    static void setInstance(LaserSliceDialogLauncher* dialog);

    // Runs the dialog for a relief of the height (inches) on a metric or inch
    // board, with the board's laser material when it has a name (else null);
    // true when accepted, the values then holding the answers.
    virtual bool run(QWidget* parent, double reliefHeight, bool metric, const LaserMaterial* material,
                     LaserSliceValues* values) = 0;
};

class LayerSliceWizardLauncher {
public:
    virtual ~LayerSliceWizardLauncher();
    static LayerSliceWizardLauncher* instance();
    // Not owned; null removes it.
    static void setInstance(LayerSliceWizardLauncher* wizard);

    // Opens the wizard on the reference board; false when cancelled.
    virtual bool run(QWidget* parent, Board* reference) = 0;
    // Makes the boards the accepted wizard laid out; the number made.
    virtual int createBoards() = 0;
    // Starts the next run from this relief instead of asking for a source
    // (the AI relief the main window asked for).
    virtual void presetPattern(const Pattern& pattern, const QString& name) = 0;
};
