// The Import G-Code options dialog.
#include "importers/dialogs/GCodeImportDialog.h"

#include "importers/GCodeBoardGen.h"
#include "importers/GCodeImporter.h"
#include "importers/GCodeParser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// Lets the user choose import options and shows at once what they lead to. The constructor fills
// the controls from the importer, connects them and runs the first rebuild. From then on a changed
// control goes through optionChanged to rebuild, which copies the controls into the importer's
// options, builds again and puts the size, summary or error on screen. m_busy marks a rebuild in
// progress, so that signals raised inside it do not start another. The options live in the
// caller's importer and stay there after the dialog closes.
GCodeImportDialog::GCodeImportDialog(QWidget* parent, GCodeImporter* importer, const QString& path)
    : QDialog(parent), m_importer(importer), m_path(path)
{
    setObjectName(QStringLiteral("GCodeImportDialog"));
    setWindowTitle(tr("Import G-Code"));
    const GCodeImportOpts& opts = importer->opts;

    auto* column = new QVBoxLayout(this);
    auto* modeGroup = new QGroupBox(tr("Bring the file in as"), this);
    auto* modes = new QVBoxLayout(modeGroup);
    m_decide = new QRadioButton(tr("Decide from the file"), modeGroup);
    m_paths = new QRadioButton(tr("Paths I can edit"), modeGroup);
    m_relief = new QRadioButton(tr("A carved relief"), modeGroup);
    m_decide->setChecked(true);
    modes->addWidget(m_decide);
    modes->addWidget(m_paths);
    modes->addWidget(m_relief);
    column->addWidget(modeGroup);

    auto* optionsGroup = new QGroupBox(tr("Options"), this);
    auto* grid = new QGridLayout(optionsGroup);
    // The order of the items matters: rebuild stores the current index as zeroAtBed, so 0 is the
    // top of the material and 1 the bed.
    m_zero = new QComboBox(optionsGroup);
    m_zero->addItem(tr("The top of the material"));
    m_zero->addItem(tr("The machine bed"));
    // The convention the scan found, set before anything is connected.
    m_zero->setCurrentIndex(importer->parser().zeroAtBed() == 1 ? 1 : 0);
    grid->addWidget(new QLabel(tr("Z zero is at"), optionsGroup), 0, 0);
    grid->addWidget(m_zero, 0, 1);
    m_wholeProgram = new QPushButton(optionsGroup);
    m_wholeProgram->setObjectName(QStringLiteral("WholeProgram"));
    m_wholeProgram->hide();
    grid->addWidget(m_wholeProgram, 5, 0, 1, 2);

    m_margin = new QDoubleSpinBox(optionsGroup);
    m_margin->setRange(0, 6);
    m_margin->setSingleStep(0.25);
    m_margin->setDecimals(3);
    m_margin->setSuffix(tr(" in"));
    m_margin->setValue(opts.margin);
    grid->addWidget(new QLabel(tr("Board margin"), optionsGroup), 1, 0);
    grid->addWidget(m_margin, 1, 1);

    m_smoothing = new QDoubleSpinBox(optionsGroup);
    m_smoothing->setRange(0, 0.05);
    m_smoothing->setSingleStep(0.001);
    // Must come before setValue: a spin box rounds to its decimals, 2 by default, so a tolerance
    // of 0.002 would turn into 0.
    m_smoothing->setDecimals(4);
    m_smoothing->setSuffix(tr(" in"));
    // A value outside the range is clamped here, and the first rebuild writes the result back to
    // the importer: 0.08 becomes 0.05.
    m_smoothing->setValue(opts.tolerance);
    m_smoothing->setToolTip(tr("CAM output turns curves into many short straight moves.\nThis is how far a path "
                               "may be moved to put the curve back."));
    grid->addWidget(new QLabel(tr("Smooth out stepped lines"), optionsGroup), 2, 0);
    grid->addWidget(m_smoothing, 2, 1);

    m_merge = new QCheckBox(tr("Combine repeated depth passes"), optionsGroup);
    m_merge->setToolTip(tr("CAM cuts one outline several times, a little deeper each pass.\nKeep one path at the "
                           "final depth instead of a stack of copies."));
    m_merge->setChecked(opts.mergePasses);
    grid->addWidget(m_merge, 3, 0, 1, 2);

    m_bits = new QCheckBox(tr("Use the bits named in the file"), optionsGroup);
    m_bits->setChecked(opts.useFileBits);
    grid->addWidget(m_bits, 4, 0, 1, 2);
    column->addWidget(optionsGroup);

    m_size = new QLabel(this);
    m_size->setObjectName(QStringLiteral("SizeLine"));
    column->addWidget(m_size);

    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("Report"));
    m_report->setReadOnly(true);
    m_report->setMinimumHeight(190);
    column->addWidget(m_report, 1);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(m_buttons);

    // A change of mode emits toggled from the button going off as well as from the one coming on,
    // so it counts as two rebuilds.
    for (QRadioButton* b : {m_decide, m_paths, m_relief})
        connect(b, &QRadioButton::toggled, this, &GCodeImportDialog::optionChanged);
    connect(m_zero, &QComboBox::currentIndexChanged, this, &GCodeImportDialog::optionChanged);
    for (QDoubleSpinBox* s : {m_margin, m_smoothing})
        connect(s, &QDoubleSpinBox::valueChanged, this, &GCodeImportDialog::optionChanged);
    for (QCheckBox* c : {m_merge, m_bits})
        connect(c, &QCheckBox::toggled, this, &GCodeImportDialog::optionChanged);
    connect(m_wholeProgram, &QPushButton::clicked, this, &GCodeImportDialog::readWholeProgram);

    // The starting values were set before the connections, so no signal has asked for a first
    // report yet.
    rebuild();
    resize(560, 640);
}

QPushButton* GCodeImportDialog::okButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

void GCodeImportDialog::optionChanged()
{
    if (!m_busy)
        rebuild();
}

void GCodeImportDialog::_offerWholeProgram()
{
    // The item's index must equal TopAtHighestCut, since index and option value are the same
    // number. A count above that value means the item is already there.
    if (m_zero->count() > GCodeImportOpts::TopAtHighestCut)
        return;
    // The old value is kept and restored because this runs both inside rebuild, where the flag is
    // already set and must stay so, and from readWholeProgram, where it is clear.
    const bool busy = m_busy;
    m_busy = true; // adding an item changes no reading
    m_zero->addItem(tr("The machine bed, stock top at the highest cut (Z %1 in)")
                        .arg(m_importer->stats().maxCutZ, 0, 'f', 4));
    m_busy = busy;
}

void GCodeImportDialog::readWholeProgram()
{
    _offerWholeProgram();
    // The item has to exist before it can be selected. The index change reaches rebuild through
    // optionChanged; if this reading is already current, no signal comes and nothing is rebuilt.
    m_zero->setCurrentIndex(GCodeImportOpts::TopAtHighestCut);
}

void GCodeImportDialog::rebuild()
{
    m_busy = true;
    ++m_rebuilds;
    // Override cursors stack up, so each path out of this method has to reach the restore at the
    // end.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    GCodeImportOpts& opts = m_importer->opts;
    // Decide is the fallback when neither of the other two buttons is checked.
    opts.mode = m_relief->isChecked() ? GCodeImportOpts::Relief
                : m_paths->isChecked() ? GCodeImportOpts::Paths
                                       : GCodeImportOpts::Decide;
    // A combo box without a selection reports -1, which the clamp turns into 0, the top of the
    // material.
    opts.zeroAtBed = std::clamp(m_zero->currentIndex(), 0, int(GCodeImportOpts::TopAtHighestCut));
    opts.margin = m_margin->value();
    opts.tolerance = m_smoothing->value();
    opts.mergePasses = m_merge->isChecked();
    opts.useFileBits = m_bits->isChecked();

    QString error;
    // Runs after the options are written, so that the result on screen belongs to the controls as
    // they stand now.
    const bool ok = m_importer->build(error, nullptr);
    QString text;
    if (ok) {
        double width = 0, height = 0;
        m_importer->boardSize(opts, width, height);
        m_size->setText(tr("New board: %1 x %2 inches").arg(width, 0, 'f', 2).arg(height, 0, 'f', 2));
        text = m_importer->summary();
        if (opts.useFileBits)
            for (const GCodeTool& tool : m_importer->stats().tools)
                text += tr("Tool %1 will use: %2\n").arg(tool.number).arg(GCodeBoardGen::bitLabel(tool));
    } else {
        text = tr("This file could not be imported.\n\n%1\n").arg(error);
        // Otherwise the board size of the last successful build would stay beside the error.
        m_size->clear();
    }
    // Most of the program above the stock top: the reading that brings it all in, one click away.
    if (m_importer->offersWholeProgram()) {
        // Checked after a failed build as well as a good one, so the user can be offered a way out
        // of a reading that gave no board.
        const GCodeStats& s = m_importer->stats();
        _offerWholeProgram();
        // The size is the span between the extremes, not the largest coordinate: X from -1 to 11
        // is shown as 12.000.
        m_wholeProgram->setText(tr("Bring in all %1 feed moves: stock top at the highest cut (Z %2 in), %3 x %4 in")
                                    .arg(s.cuttingMoves)
                                    .arg(s.maxCutZ, 0, 'f', 4)
                                    .arg(s.maxX - s.minX, 0, 'f', 3)
                                    .arg(s.maxY - s.minY, 0, 'f', 3));
        m_wholeProgram->show();
        // Added only on failure, below the error text, to give the numbers behind the offer, such
        // as 900 of 1000 moves above the stock top.
        if (!ok)
            text += tr("\n%1 of %2 feed moves lie above the stock top (Z %3 in) and cut nothing.\n")
                        .arg(m_importer->feedsAboveStockTop())
                        .arg(s.cuttingMoves)
                        .arg(m_importer->parser().stockTop(), 0, 'f', 4);
    } else {
        m_wholeProgram->hide();
    }
    m_report->setPlainText(text);
    // Smoothing and merging act on paths only.
    const bool paths = !m_importer->raster();
    // A disabled control keeps its value, which is still copied into the options, so a switch back
    // to paths finds the earlier setting.
    m_smoothing->setEnabled(paths);
    m_merge->setEnabled(paths);
    // OK is off after a failed build, while the mode and Z zero controls stay live for another
    // try.
    okButton()->setEnabled(ok);

    QApplication::restoreOverrideCursor();
    m_busy = false;
}
