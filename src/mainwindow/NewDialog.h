// The new-board form: the size of a flat board, a rotary blank or a fourth-
// axis blank, its measurement system, the machine it is meant for and the
// working resolution. On OK it checks the visible tab and turns the sizes
// into units per inch (or per centimetre) and board units for the main
// window to build the board from.
#pragma once

#include <QDialog>
#include <QList>
#include <QHash>

// The sizes the new-board form and the setup page's board entries share.
namespace BoardEntry {
constexpr double CmPerInch = 2.54;
// Minimums, in inches, of lengths, widths and diameters, and of the
// thickness and the part-off diameter.
constexpr double MinLength = 0.25;
constexpr double MinThickness = 0.016;

// A size as an entry shows it.
inline QString number(double value)
{
    return QString::number(value, 'g', 6);
}
// The widest size `number` writes in practice (six figures after "0.0"): the
// width the entries are made for.
inline constexpr const char* widestNumber = "0.0166667";
} // namespace BoardEntry

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class NewDialog : public QDialog {
    Q_OBJECT
public:
    // The form's widgets, kept for the dialog's life; a host that embeds the
    // form hides the buttons and the tab bar through them.
    struct Form {
        QTabWidget* tabWidget = nullptr;
        QWidget* boardTab = nullptr;
        QComboBox* lumberComboBox = nullptr;
        QLineEdit* widthBox = nullptr;  // "Length:"
        QLineEdit* heightBox = nullptr; // "Width:"
        QLineEdit* depthBox = nullptr;  // "Thickness:"
        QComboBox* resolutionComboBox = nullptr;
        QLabel* noteLabel = nullptr;
        QWidget* rotaryTab = nullptr;
        QLineEdit* lengthBox = nullptr;
        QLineEdit* diameterBox = nullptr;
        QLineEdit* partOffBox = nullptr;
        QWidget* fourthAxisTab = nullptr;
        QLineEdit* fourthAxisLengthLineEdit = nullptr;
        QLineEdit* fourthAxisDiameterLineEdit = nullptr;
        QComboBox* fourthAxisResolutionComboBox = nullptr;
        QComboBox* scaleBox = nullptr;
        QComboBox* machineListComboBox = nullptr;
        QPushButton* buttonHelp = nullptr;
        QPushButton* buttonOk = nullptr;
        QPushButton* buttonCancel = nullptr;
        // The unit beside each length field ("in" or "cm", as the
        // measurement system).
        QList<QLabel*> unitLabels;
    };

    enum TabIndex { BoardTabIndex = 0, RotaryTabIndex = 1, FourthAxisTabIndex = 2 };
    enum Kind { BoardKind = 0, RotaryKind = 1, FourthAxisKind = 2 };

    // `name` and `modal` are kept for the callers' sake and not used.
    NewDialog(QWidget* parent, const char* name = nullptr, bool modal = true);
    // An accepted form remembers the sizes of its current tab, in inches.
    ~NewDialog() override;

    const Form& form() const { return m_form; }

    // Appends a machine target; the first one added becomes current.
    void addMachine(const QString& name, int version);
    QString machineTarget() const;
    // Selects "in" (true) or "cm" without converting the entries.
    void setScaleBox(bool standard);
    void setRotaryEnabled(bool enabled);
    // Brings the tabs and resolution lists in line with the target, then runs
    // the dialog.
    int exec() override;

    // The resolution a board of width x height inches is built at: finer for
    // small boards, coarser for large ones.
    static int sizeBasedUpm(double width, double height);
    // The message arguments naming, in inches and centimetres, the largest
    // sizes a project record holds at `upm`: length, width and thickness of
    // a board, or length and diameter of a turned blank.
    static QString largestSizes(unsigned int upm, bool metric, bool turned);
    // The same, fitted to the choices the board's resolution list offers.
    int autoUpm(double width, double height) const;
    // Disables the choices of `box` finer than `cap` ("Auto" stays).
    void gateToAuto(QComboBox* box, int cap);

    static QString _fraction(double value);

    // Checks of the three tabs: true when the entries may be used. The
    // results below are filled whatever the answer.
    bool validate(double length, double width, double thickness, bool metric);
    bool validateRotary(double length, double diameter, double partOff, bool metric);
    bool validateFourthAxis(double length, double diameter, bool metric);

    // Results of the last OK: the tab's kind, the units per inch (per
    // centimetre on a metric board) and the sizes in board units.
    int kind = BoardKind;
    unsigned int upm = 0;
    int widthUnits = 0;
    int heightUnits = 0;
    int thicknessUnits = 0;
    int partOffUnits = 0;

public slots:
    void updateAutoResolutionText();
    void okPressed();
    void cancelPressed();
    void help();
    void tabChanged(int index);
    void machineTargetChanged(const QString& target);
    void unitsChanged(const QString& units);
    void _lumberPicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    QLabel* unitLabel(QWidget* parent);
    void showUnits();
    void readSettings();
    void writeSettings();
    void _buildLumberList();
    void armCombo(QComboBox* box);
    void repairChoice(QComboBox* box, int row, int notedIndex);
    // The metric resolution for a per-inch one, and the upm of a choice.
    static unsigned int metricUpm(unsigned int upm, bool metric);
    unsigned int chosenUpm(QComboBox* box, double widthIn, double heightIn, bool metric) const;

    Form m_form;
    bool settingSizes = false;
    bool adjustingTabs = false;
    QHash<QObject*, QComboBox*> armedViews;
};
