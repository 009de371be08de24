// The options dialog of Import G-Code: how the file comes in, Z zero, margin,
// smoothing, pass merging and bits; after every change the file is imported
// again and the board size, the summary and each tool's bit are shown, so
// that OK builds what the dialog showed.
#pragma once

#include <QDialog>
#include <QString>

class GCodeImporter;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class GCodeImportDialog : public QDialog {
    Q_OBJECT

public:
    // The importer is not owned and must have analysed the file.
    GCodeImportDialog(QWidget* parent, GCodeImporter* importer, const QString& path);

    // Writes the options, imports again and shows the result.
    void rebuild();

    // For the command's tests and the journey: the controls by their role.
    QRadioButton* decideButton() const { return m_decide; }
    QRadioButton* pathsButton() const { return m_paths; }
    QRadioButton* reliefButton() const { return m_relief; }
    QComboBox* zeroBox() const { return m_zero; }
    // Shown when the reading chosen leaves most feed moves above the stock top: one click
    // reads the file with the stock top at its highest cut, which brings every move in.
    QPushButton* wholeProgramButton() const { return m_wholeProgram; }
    QDoubleSpinBox* marginBox() const { return m_margin; }
    QDoubleSpinBox* smoothingBox() const { return m_smoothing; }
    QCheckBox* mergeBox() const { return m_merge; }
    QCheckBox* bitsBox() const { return m_bits; }
    QLabel* sizeLine() const { return m_size; }
    QPlainTextEdit* report() const { return m_report; }
    QPushButton* okButton() const;
    int rebuilds() const { return m_rebuilds; }

public slots:
    void optionChanged();
    void readWholeProgram();

private:
    // Adds the reading with the stock top at the highest cut to the Z zero choice, once.
    void _offerWholeProgram();

    GCodeImporter* m_importer;
    QString m_path;
    bool m_busy = false;
    int m_rebuilds = 0;

    QRadioButton* m_decide = nullptr;
    QRadioButton* m_paths = nullptr;
    QRadioButton* m_relief = nullptr;
    QComboBox* m_zero = nullptr;
    QDoubleSpinBox* m_margin = nullptr;
    QDoubleSpinBox* m_smoothing = nullptr;
    QCheckBox* m_merge = nullptr;
    QCheckBox* m_bits = nullptr;
    QPushButton* m_wholeProgram = nullptr;
    QLabel* m_size = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
