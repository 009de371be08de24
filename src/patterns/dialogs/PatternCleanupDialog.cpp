// The relief clean-up dialog: its controls, the edits through the clean-up
// operations and the undo list.
#include "patterns/dialogs/PatternCleanupDialog.h"

#include "patterns/PatternCleanup.h"
#include "patterns/dialogs/CleanupView.h"
#include "ui_PatternCleanupDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include <algorithm>
#include <cmath>

namespace {

// The wait cursor for the length of one operation.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so every set needs exactly one restore. Tying the pair
    // to a scope ends the wait cursor before a warning box can open, and a copy would restore
    // twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

long long selectedCount(const QList<unsigned char>& mask)
{
    // Any non-zero byte counts as selected, not only 1.
    return std::count_if(mask.cbegin(), mask.cend(), [](unsigned char b) { return b != 0; });
}

QString percent(long long part, long long whole)
{
    // The divisor is at least 1, so an empty pattern gives "0.0" instead of a division by zero; 1
    // cell of 8 gives "12.5". The percent sign comes from the caller's text.
    return QString::number(100.0 * static_cast<double>(part) / static_cast<double>(std::max(1LL, whole)), 'f',
                           1);
}

} // namespace

PatternCleanupDialog::PatternCleanupDialog(const Pattern& source, QWidget* parent)
    : QDialog(parent), pattern(source), ui(new Ui::PatternCleanupDialog), m_original(source)
{
    ui->setupUi(this);
    m_view = ui->view;
    m_tolerance = ui->toleranceSlider;
    m_toleranceValue = ui->toleranceValue;
    m_contiguous = ui->contiguousCheck;
    m_lower = ui->lowerCheck;
    m_delete = ui->deleteButton;
    m_undoButton = ui->undoButton;
    m_status = ui->statusLabel;
    m_view->setDialog(this);
    resize(820, 760);

    clearSelection();
    connect(m_tolerance, &QSlider::valueChanged, this, &PatternCleanupDialog::tolChanged);
    connect(ui->fitButton, &QPushButton::clicked, m_view, &CleanupView::fit);
    connect(ui->removeBackgroundButton, &QPushButton::clicked, this, &PatternCleanupDialog::removeBackground);
    connect(ui->smoothEdgesButton, &QPushButton::clicked, this, &PatternCleanupDialog::smoothEdges);
    connect(m_delete, &QPushButton::clicked, this, &PatternCleanupDialog::deleteSelected);
    connect(ui->selectNoneButton, &QPushButton::clicked, this, &PatternCleanupDialog::selectNone);
    connect(ui->invertSelectionButton, &QPushButton::clicked, this, &PatternCleanupDialog::invertSelection);
    connect(m_undoButton, &QPushButton::clicked, this, &PatternCleanupDialog::undo);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // setupUi() set the slider before the signal was connected, so the label has to be filled once
    // by hand.
    tolChanged(m_tolerance->value());
    refresh();
}

PatternCleanupDialog::~PatternCleanupDialog()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

double PatternCleanupDialog::tolerance() const
{
    // The slider counts whole percent and the operations take a fraction: 15 becomes 0.15.
    return m_tolerance->value() / 100.0;
}

QString PatternCleanupDialog::statusText() const
{
    return m_status->text();
}

void PatternCleanupDialog::tolChanged(int value)
{
    m_toleranceValue->setText(QStringLiteral("%1%").arg(value));
}

void PatternCleanupDialog::clearSelection()
{
    // One byte per cell, row by row. The width is widened first so that the product cannot
    // overflow an int. Run this after every change of pattern, because the mask must match its
    // size.
    m_selection = QList<unsigned char>(static_cast<qsizetype>(pattern.width()) * pattern.height(), 0);
}

void PatternCleanupDialog::outOfMemory()
{
    QMessageBox::warning(this, windowTitle(),
                         tr("There is not enough memory to do this on a pattern of this size.  "
                            "The pattern has not been changed."));
}

// Mode 0 replaces the selection, 1 adds to it and any other value takes away. A hit of 1,1,0 on a
// selection of 0,1,1 gives 1,1,0 in mode 0, 1,1,1 in mode 1 and 0,0,1 in mode 2.
void PatternCleanupDialog::wandAt(int x, int y, int mode)
{
    QList<unsigned char> hit;
    bool ok;
    {
        WaitCursor wait;
        hit = PatternCleanup::wand(pattern, x, y, tolerance(), m_contiguous->isChecked(), &ok);
    }
    if (!ok) {
        outOfMemory();
        return;
    }
    // Adding and taking away walk both masks with one index, so a hit of another size leaves the
    // selection as it was.
    if (mode == 0 || hit.size() != m_selection.size()) {
        if (mode == 0)
            m_selection = hit;
    } else {
        unsigned char* sel = m_selection.data();
        for (qsizetype i = 0; i < hit.size(); ++i) {
            if (hit[i])
                sel[i] = mode == 1 ? 1 : 0;
        }
    }
    refresh();
}

void PatternCleanupDialog::takeChange(const Pattern& result)
{
    // The order matters: push() records the pattern still in place, and clearSelection() sizes the
    // mask from the new one. refresh() may clear the status line, so callers set their message
    // after this returns.
    push();
    pattern = result;
    clearSelection();
    changed = true;
    refresh();
}

void PatternCleanupDialog::removeBackground()
{
    double level = 0;
    bool ok;
    QList<unsigned char> plate;
    {
        WaitCursor wait;
        plate = PatternCleanup::background(pattern, tolerance(), &level, &ok);
    }
    if (!ok) {
        outOfMemory();
        return;
    }
    const long long count = selectedCount(plate);
    // Returning here keeps an edit that would change nothing out of the undo list.
    if (count == 0) {
        m_status->setText(tr("No background found at this tolerance."));
        return;
    }
    Pattern result;
    {
        WaitCursor wait;
        // The result goes into a local, so a failure leaves the pattern, selection and undo list
        // alone. The plate's level is passed on only with the box checked, otherwise 0.
        result = PatternCleanup::remove(pattern, plate, m_lower->isChecked() ? level : 0, &ok);
    }
    if (!ok) {
        outOfMemory();
        return;
    }
    takeChange(result);
    m_status->setText(tr("Removed the background: %1% of the pattern.").arg(percent(count, plate.size())));
}

void PatternCleanupDialog::smoothEdges()
{
    const int side = std::max(pattern.width(), pattern.height());
    // The radius grows with the longer side but is never below 2: a side of 600 gives 1.5, rounded
    // to 2, 1000 gives 2.5, rounded to 3, and 4000 gives 10.
    const int radius = std::max(2, static_cast<int>(std::lround(side / 400.0)));
    bool ok;
    Pattern result;
    {
        WaitCursor wait;
        result = PatternCleanup::smoothEdges(pattern, radius, &ok);
    }
    if (!ok) {
        outOfMemory();
        return;
    }
    takeChange(result);
    m_status->setText(tr("Smoothed the edges.  Press again for more, or Undo."));
}

void PatternCleanupDialog::deleteSelected()
{
    // The Delete key gets here even while the button is disabled.
    if (selectedCount(m_selection) == 0)
        return;
    bool ok;
    Pattern result;
    {
        WaitCursor wait;
        result = PatternCleanup::remove(pattern, m_selection, 0, &ok);
    }
    if (!ok) {
        outOfMemory();
        return;
    }
    takeChange(result);
}

void PatternCleanupDialog::selectNone()
{
    clearSelection();
    refresh();
}

// Only cells with a height above 0 can become selected; empty cells always end up unselected.
// Heights 5,0,7 with selection 1,0,0 give 0,0,1, and a pattern without a grid ends with nothing
// selected.
void PatternCleanupDialog::invertSelection()
{
    const Pattern::Data* body = pattern.body;
    const qsizetype cells = m_selection.size();
    unsigned char* sel = m_selection.data();
    const int w = pattern.width();
    for (qsizetype i = 0; i < cells; ++i) {
        // The index runs along the rows: at width 4, index 6 is column 2 of row 1. With no cells
        // the loop never runs, so a width of 0 is not divided by.
        const bool occupied =
            body && body->grid && body->cell(static_cast<int>(i % w), static_cast<int>(i / w)) > 0;
        sel[i] = occupied && !sel[i] ? 1 : 0;
    }
    refresh();
}

void PatternCleanupDialog::push()
{
    m_undo.append(pattern);
    // The oldest state goes first: the 21st edit drops the state from before the first.
    while (m_undo.size() > MaxUndo)
        m_undo.removeFirst();
}

void PatternCleanupDialog::undo()
{
    if (m_undo.isEmpty())
        return;
    // The state being left is not kept, so there is no redo.
    pattern = m_undo.takeLast();
    clearSelection();
    // Every change builds a new body, so the pattern is the one the dialog
    // was opened on exactly when it holds that body again. Counting the
    // entries left would lie once the oldest ones have been dropped.
    changed = pattern.body != m_original.body;
    refresh();
}

// Call this after any change to the pattern, the selection or the undo list; the view and the
// enabled buttons follow from those three.
void PatternCleanupDialog::refresh()
{
    m_view->showPattern(pattern, m_selection);
    const long long n = selectedCount(m_selection);
    m_delete->setEnabled(n > 0);
    m_undoButton->setEnabled(!m_undo.isEmpty());
    if (n > 0) {
        m_status->setText(tr("%1% of the pattern selected.").arg(percent(n, m_selection.size())));
    } else {
        const QString text = m_status->text();
        if (!text.startsWith(tr("Removed")) && !text.startsWith(tr("No background")))
            m_status->clear();
    }
}

void PatternCleanupDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteSelected();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    // Other keys keep the dialog's usual handling, such as Escape to reject.
    QDialog::keyPressEvent(event);
}
