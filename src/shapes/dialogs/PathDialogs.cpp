/*
 * Runs the path offset and path simplify windows, which show their effect on the board while they
 * are open. The first showing applies a try through the main window's carving properties; a
 * changed value takes that try back and applies a new one, so tries replace each other instead of
 * adding up. OK keeps the last try, and Cancel, Escape or closing the window takes it back. Both
 * dialogs share the PathTries functions for this and delete themselves when they finish. install()
 * registers the provider that creates them.
 */
#include "shapes/dialogs/PathDialogs.h"

#include "mainwindow/CarvingDialogs.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/MainForm.h"
#include "widgets/Help.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace PathTries {

// True means that no try is left in the way, which includes having no window or no try at all.
// False means that the undo did not go through and the board is as it was.
bool takeBack(MainForm* window)
{
    if (!window || !window->carvingProperties().hasPathTry())
        return true;
    return window->carvingProperties().undoPathTry();
}

// True lets the caller apply its values. The first try has no earlier one to take back. On false
// the dialog has already been closed and marked for deletion, so the caller must not apply
// anything more.
bool prepare(QDialog* dialog, MainForm* window, bool first)
{
    if (first || takeBack(window))
        return true;
    // The user's own later step stays; so does the board.
    finish(dialog, window, true);
    return false;
}

void finish(QDialog* dialog, MainForm* window, bool keep)
{
    if (!keep)
        takeBack(window);
    // Uses done() rather than reject(), because both dialogs override reject() to come here and
    // would recurse. Deletion is deferred since this runs inside the dialog's own slots and event
    // handlers.
    dialog->done(keep ? QDialog::Accepted : QDialog::Rejected);
    dialog->deleteLater();
}

} // namespace PathTries

namespace {

// Tool windows over the main window: no context help, always on top.
void makeToolWindow(QDialog* dialog)
{
    // Call this before the dialog is shown, as setWindowFlags() hides a visible window.
    dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint);
}

bool isReturn(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ---- Path offset ----

const QMap<TykMath::FilletType, QString> PathOffsetDialog::_filletList = {
    {TykMath::FilletCorner, QStringLiteral("Corner")},
    {TykMath::FilletStraight, QStringLiteral("Bevel")},
    {TykMath::FilletRound, QStringLiteral("Radius")},
};

PathOffsetDialog::PathOffsetDialog(QWidget* parent, const char* name, bool modal)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name ? name : "PathOffsetDialog"));
    setModal(modal);
    setupUi(this);
    makeToolWindow(this);
    // With any other kind of parent this is null, and the dialog opens but changes nothing.
    _window = qobject_cast<MainForm*>(parent);
    if (_window) {
        const QString unit = _window->carvingProperties().getBoardSystem(&_metric);
        if (!unit.isEmpty())
            UnitsLabel->setText(unit);
    }
    if (_metric)
        UnitsLabel->setText(QStringLiteral("cm"));
    // The same sizes in both units: 1.27 cm is 0.5 inch, and 251.46 cm is 99 inches.
    _distance = _metric ? 1.27f : 0.5f;
    const double limit = _metric ? 251.46 : 99;
    _setDblRange(DistanceLineEdit, -limit, limit, 3, false);
    _setValidDbl(DistanceLineEdit, _distance);
    on_DistanceLineEdit_editingFinished();
    {
        // Without this, filling the list could run the fillet slot and start a try during
        // construction. The map's keys serve as row numbers, and the slot turns a row back into a
        // fillet type.
        const QSignalBlocker quiet(FilletComboBox);
        FilletComboBox->clear();
        for (auto it = _filletList.cbegin(); it != _filletList.cend(); ++it)
            FilletComboBox->insertItem(int(it.key()), it.value());
        FilletComboBox->setCurrentIndex(0);
    }
}

void PathOffsetDialog::setVisible(bool visible)
{
    // The first try belongs to the first showing only; hiding the dialog, which also comes through
    // here, or showing it again does not repeat it.
    if (visible && !_shown) {
        _shown = true;
        retry(true);
    }
    QDialog::setVisible(visible);
}

void PathOffsetDialog::retry(bool first)
{
    // The previous try is gone before the new one is applied: going from 0.5 to 0.75 offsets the
    // original path by 0.75, not by 1.25. Flip only changes the sign, so a typed -0.5 becomes 0.5.
    if (PathTries::prepare(this, _window, first) && _window)
        _window->carvingProperties().doPathOffset(_flip ? -_distance : _distance, int(_fillet));
}

void PathOffsetDialog::_setDistance(double distance)
{
    _setValidDbl(DistanceLineEdit, distance);
    on_DistanceLineEdit_editingFinished();
}

void PathOffsetDialog::_setFillet(TykMath::FilletType type)
{
    // Set before the list, so that the list's slot finds the type unchanged and starts no try.
    _fillet = type;
    FilletComboBox->setCurrentIndex(int(type));
}

void PathOffsetDialog::on_DistanceLineEdit_editingFinished()
{
    // Text outside the entry's range or decimals is never applied.
    if (!DistanceLineEdit->hasAcceptableInput())
        return;
    // Compared as float, because 1.27 read as a double differs from the stored 1.27f. Leaving the
    // field without a change then starts no new try.
    const float typed = float(DistanceLineEdit->text().toDouble());
    if (typed == _distance)
        return;
    _distance = typed;
    retry(!_shown);
}

void PathOffsetDialog::on_FlipPushButton_clicked()
{
    _flip = !_flip;
    retry(false);
}

void PathOffsetDialog::on_FilletComboBox_currentIndexChanged(int index)
{
    // The index is -1 when the list has no current entry.
    if (index < 0 || index == int(_fillet))
        return;
    _fillet = TykMath::FilletType(index);
    retry(false);
}

void PathOffsetDialog::on_HelpPushButton_clicked()
{
    Help::showTopic(Help::PathOffset);
}

void PathOffsetDialog::on_OkPushButton_clicked()
{
    PathTries::finish(this, _window, true);
}

void PathOffsetDialog::on_CancelPushButton_clicked()
{
    reject();
}

// Escape and the window's close button arrive here through QDialog, so they take the try back just
// as Cancel does.
void PathOffsetDialog::reject()
{
    PathTries::finish(this, _window, false);
}

void PathOffsetDialog::keyPressEvent(QKeyEvent* event)
{
    // Return applies the typed distance and leaves the dialog open; QDialog's own handling could
    // press a button. If the field's editing end has already run, the second call finds the
    // distance unchanged and does nothing.
    if (isReturn(event)) {
        if (DistanceLineEdit->hasFocus())
            on_DistanceLineEdit_editingFinished();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Path simplify ----

PathSimplifyDialog::PathSimplifyDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PathSimplifyDialog"));
    setWindowTitle(QStringLiteral("Simplify Path"));
    makeToolWindow(this);
    QString unit = QStringLiteral("in");
    _window = qobject_cast<MainForm*>(parent);
    if (_window) {
        const QString system = _window->carvingProperties().getBoardSystem(&_metric);
        if (!system.isEmpty())
            unit = system;
    }
    // 0.0254 cm is 0.01 inch.
    _tolerance = _metric ? 0.0254 : 0.01;

    _toleranceBox = new QDoubleSpinBox(this);
    _toleranceBox->setObjectName(QStringLiteral("toleranceBox"));
    // The decimals come before the range and the value, because a spin box rounds to them: with
    // the default two, 0.0254 would become 0.03.
    _toleranceBox->setDecimals(_metric ? 3 : 4);
    _toleranceBox->setRange(0, _metric ? 5.0 : 2.0);
    _toleranceBox->setSingleStep(_metric ? 0.01 : 0.005);
    _toleranceBox->setSuffix(QLatin1Char(' ') + unit);
    _toleranceBox->setValue(_tolerance);
    _angleBox = new QDoubleSpinBox(this);
    _angleBox->setObjectName(QStringLiteral("angleBox"));
    _angleBox->setDecimals(0);
    _angleBox->setRange(0, 180);
    _angleBox->setSingleStep(5);
    _angleBox->setSuffix(QStringLiteral(" °"));
    _angleBox->setValue(_angle);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Tolerance:"), this), 0, 0);
    grid->addWidget(_toleranceBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Keep corners over:"), this), 1, 0);
    grid->addWidget(_angleBox, 1, 1);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    _ok = new QPushButton(QStringLiteral("OK"), this);
    _cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(_ok);
    buttons->addWidget(_cancel);
    for (QPushButton* b : {help, _ok, _cancel}) {
        // No button may answer Return, which keyPressEvent() uses to apply the values.
        b->setDefault(false);
        b->setAutoDefault(false);
    }
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);

    // Connected only after both boxes exist and hold their start values, because valuesChanged()
    // reads both whichever one changed.
    connect(_toleranceBox, &QDoubleSpinBox::valueChanged, this, &PathSimplifyDialog::valuesChanged);
    connect(_angleBox, &QDoubleSpinBox::valueChanged, this, &PathSimplifyDialog::valuesChanged);
    connect(_ok, &QPushButton::clicked, this, &PathSimplifyDialog::onOk);
    connect(_cancel, &QPushButton::clicked, this, &PathSimplifyDialog::reject);
    connect(help, &QPushButton::clicked, this, &PathSimplifyDialog::onHelp);
}

void PathSimplifyDialog::setVisible(bool visible)
{
    if (visible && !_shown) {
        _shown = true;
        apply(true);
    }
    QDialog::setVisible(visible);
}

void PathSimplifyDialog::apply(bool first)
{
    if (PathTries::prepare(this, _window, first) && _window)
        _window->carvingProperties().doPathSimplify(float(_tolerance), float(_angle));
}

void PathSimplifyDialog::valuesChanged()
{
    _tolerance = _toleranceBox->value();
    _angle = _angleBox->value();
    // Before the first showing the values are only recorded.
    if (_shown)
        apply(false);
}

void PathSimplifyDialog::onOk()
{
    PathTries::finish(this, _window, true);
}

void PathSimplifyDialog::reject()
{
    PathTries::finish(this, _window, false);
}

void PathSimplifyDialog::onHelp()
{
    Help::showTopic(Help::PathOffset);
}

void PathSimplifyDialog::keyPressEvent(QKeyEvent* event)
{
    if (isReturn(event)) {
        // Unlike the offset distance, the values are not compared with the old ones, so Return
        // repeats the try even when nothing changed.
        valuesChanged();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- The window's maker ----

namespace {

class Provider : public PathDialogProvider {
public:
    QWidget* createPathOffsetDialog(QWidget& window) override
    {
        // The window owns the dialog as its parent until finish() deletes it. It is created
        // hidden, and the path stays untouched until the caller shows it.
        auto* dialog = new PathOffsetDialog(&window, "PathOffsetDialog", false);
        return dialog;
    }
    QWidget* createPathSimplifyDialog(QWidget& window) override { return new PathSimplifyDialog(&window); }
};

} // namespace

namespace PathDialogs {

void install()
{
    // Static because only its address is handed over, so it has to outlive this call; calling
    // install() again passes the same object.
    static Provider provider;
    PathDialogProvider::setInstance(&provider);
}

} // namespace PathDialogs
