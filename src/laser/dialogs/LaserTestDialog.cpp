/*
 * Collects the set-up of a test sheet on which one laser setting varies across the columns and
 * another down the rows. Changes to the operation, axes, counts and sizes lead to refresh, which
 * rebuilds the axis lists, keeps the two axes on different settings, reads the fields into _spec
 * and reports the board size. Because refresh changes widgets it also listens to, a busy flag and
 * signal blockers keep it from running inside itself. accept refreshes once more and then checks
 * _spec, which callers read after acceptance.
 */
#include "laser/dialogs/LaserTestDialog.h"

#include "laser/dialogs/LaserFields.h"

#include "core/dialogs/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Writes without emitting textChanged; otherwise loading the range fields one by one would run
// refresh on a half-changed set.
void setField(QLineEdit* field, double value)
{
    const QSignalBlocker block(field);
    field->setText(LaserTestDialog::fieldText(value));
}

} // namespace

QString LaserTestDialog::fieldText(double value)
{
    return LaserFields::text(value);
}

// Relies on fillParamCombo storing the enum value as item data. The index would not do, as the
// list varies with the operation.
LaserTestGrid::Param LaserTestDialog::paramOf(const QComboBox* combo)
{
    return static_cast<LaserTestGrid::Param>(combo->currentData().toInt());
}

QLineEdit* LaserTestDialog::numberField(int decimals, double minimum, double maximum, double value)
{
    auto* field = new QLineEdit(this);
    field->setMaximumWidth(80);
    // The field owns its validator. It restrains typing only: an unfinished entry can still be
    // read, so accept tests the values itself.
    auto* validator = new QDoubleValidator(minimum, maximum, decimals, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    field->setValidator(validator);
    field->setText(fieldText(value));
    return field;
}

LaserTestDialog::LaserTestDialog(const LaserMaterial& material, bool allowCurrentBoard, QWidget* parent)
    : QDialog(parent), _material(material)
{
    setWindowTitle(tr("Laser Material Test"));
    auto* top = new QVBoxLayout(this);

    auto* opForm = new QFormLayout;
    _op = new QComboBox(this);
    _op->addItem(tr("Rastering"), int(LaserSettings::Raster));
    _op->addItem(tr("Etching"), int(LaserSettings::Etch));
    _op->addItem(tr("Cutting"), int(LaserSettings::Cut));
    _op->setCurrentIndex(0);
    opForm->addRow(tr("Operation:"), _op);
    top->addLayout(opForm);

    // Builds one axis's group and hands the new widgets back through the pointer arguments. The
    // unit labels start empty and are collected in a list, because refresh rewrites them to suit
    // the axis's setting.
    auto axisGroup = [this](const QString& title, const QString& countLabel, QComboBox** param,
                            QLineEdit** from, QLineEdit** to, QSpinBox** count, QList<QLabel*>* units,
                            double fromValue, double toValue) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        *param = new QComboBox(box);
        *from = numberField(4, 0, 100000, fromValue);
        *to = numberField(4, 0, 100000, toValue);
        *count = new QSpinBox(box);
        (*count)->setRange(1, 12);
        (*count)->setValue(6);
        const auto withUnit = [box, units](QLineEdit* field) {
            auto* row = new QHBoxLayout;
            auto* unit = new QLabel(box);
            unit->setObjectName(QStringLiteral("unit"));
            row->addWidget(field);
            row->addWidget(unit);
            row->addStretch();
            *units << unit;
            return row;
        };
        form->addRow(tr("Vary:"), *param);
        form->addRow(tr("From:"), withUnit(*from));
        form->addRow(tr("To:"), withUnit(*to));
        form->addRow(countLabel, *count);
        return box;
    };
    auto* axes = new QHBoxLayout;
    axes->addWidget(
        axisGroup(tr("Across (X)"), tr("Columns:"), &_xParam, &_xFrom, &_xTo, &_columns, &_xUnits, 10, 100));
    axes->addWidget(
        axisGroup(tr("Down (Y)"), tr("Rows:"), &_yParam, &_yFrom, &_yTo, &_rows, &_yUnits, 0.5, 3));
    top->addLayout(axes);

    auto* layoutBox = new QGroupBox(tr("Layout"), this);
    auto* layoutForm = new QFormLayout(layoutBox);
    _cellW = numberField(3, 0.05, 12, 0.25);
    _cellH = numberField(3, 0.05, 12, 0.25);
    _gap = numberField(3, 0, 4, 0.1);
    _labels = new QCheckBox(tr("Engrave the values and a heading"), layoutBox);
    _labels->setChecked(true);
    layoutForm->addRow(tr("Cell width (in):"), _cellW);
    layoutForm->addRow(tr("Cell height (in):"), _cellH);
    layoutForm->addRow(tr("Gap (in):"), _gap);
    layoutForm->addRow(_labels);
    top->addWidget(layoutBox);

    auto* placeBox = new QGroupBox(tr("Put the test on"), this);
    auto* placeLayout = new QVBoxLayout(placeBox);
    _newBoard = new QRadioButton(tr("a new board, sized to the test"), placeBox);
    _currentBoard = new QRadioButton(tr("the current board"), placeBox);
    _newBoard->setChecked(true);
    _currentBoard->setEnabled(allowCurrentBoard);
    placeLayout->addWidget(_newBoard);
    placeLayout->addWidget(_currentBoard);
    top->addWidget(placeBox);

    _info = new QLabel(this);
    _info->setWordWrap(true);
    top->addWidget(_info);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Create Test"));
    connect(buttons, &QDialogButtonBox::accepted, this, &LaserTestDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LaserTestDialog::reject);
    top->addWidget(buttons);

    fillParamCombo(_xParam, LaserTestGrid::Speed);
    fillParamCombo(_yParam, LaserTestGrid::Power);

    for (QComboBox* combo : {_op, _xParam, _yParam})
        connect(combo, &QComboBox::currentIndexChanged, this, &LaserTestDialog::refresh);
    for (QSpinBox* spin : {_columns, _rows})
        connect(spin, &QSpinBox::valueChanged, this, &LaserTestDialog::refresh);
    for (QLineEdit* field : {_xFrom, _xTo, _yFrom, _yTo, _cellW, _cellH, _gap})
        connect(field, &QLineEdit::textChanged, this, &LaserTestDialog::refresh);

    // refresh returns at once while this is set, so it is cleared only when the widgets exist and
    // are connected. The defaults then replace the ranges given to axisGroup, and refresh fills
    // _spec for the first time.
    _busy = false;
    loadAxisDefaults();
    refresh();
}

// Lists the settings that apply to the current operation and selects the wanted one, or the first
// entry if it is not offered. A caller notices that fallback by comparing paramOf with what it
// asked for, as refresh does. Signals are blocked because clearing and refilling would report
// index changes.
void LaserTestDialog::fillParamCombo(QComboBox* combo, LaserTestGrid::Param wanted)
{
    const QSignalBlocker block(combo);
    combo->clear();
    const int op = _op->currentData().toInt();
    for (int p : {LaserTestGrid::Power, LaserTestGrid::Speed, LaserTestGrid::Resolution, LaserTestGrid::Passes,
                  LaserTestGrid::ScanLag})
        if (LaserTestGrid::paramApplies(p, op))
            combo->addItem(LaserTestGrid::paramName(p), p);
    const int at = combo->findData(int(wanted));
    combo->setCurrentIndex(at >= 0 ? at : 0);
}

// Overwrites the From and To fields of both axes. The combos must be settled first, since a range
// depends on the axis's own setting and, for speed, on the other axis's too.
void LaserTestDialog::loadAxisDefaults()
{
    const int op = _op->currentData().toInt();
    const LaserSettings s = LaserSettings::fromMaterial(_material, static_cast<LaserSettings::Op>(op));
    const double speed = op == LaserSettings::Cut ? s.cut.speed : op == LaserSettings::Etch ? s.etch.speed : s.raster.speed;
    // A step of 0.005 gives 200, also the fallback when there is no positive step to divide by.
    // The resolution range is then 100 to 400.
    const double dpi = s.stepOver > 0 ? 1.0 / s.stepOver : 200;
    auto load = [&](QComboBox* combo, QComboBox* other, QLineEdit* fromField, QLineEdit* toField) {
        double from = 0, to = 0;
        switch (paramOf(combo)) {
        case LaserTestGrid::Power:
            from = 10;
            to = 100;
            break;
        case LaserTestGrid::Speed:
            // Opposite a scan lag axis the range starts at the material's speed; otherwise it
            // starts below it. A speed of 2 gives 2 to 4 in the first case and 0.8 to 4 in the
            // second.
            from = paramOf(other) == LaserTestGrid::ScanLag ? speed : std::max(0.4 * speed, 0.05);
            // Keeps a slow material's range from shrinking away: a speed of 0.05 gives 0.05 to
            // 0.15.
            to = std::max(2 * speed, from + 0.1);
            break;
        case LaserTestGrid::Resolution:
            from = std::max(0.5 * dpi, 25.0);
            to = 2 * dpi;
            break;
        case LaserTestGrid::Passes:
            from = 1;
            to = op == LaserSettings::Cut ? 10 : 4;
            break;
        case LaserTestGrid::ScanLag:
            from = 0;
            to = 4;
            break;
        }
        setField(fromField, from);
        setField(toField, to);
    };
    load(_xParam, _yParam, _xFrom, _xTo);
    load(_yParam, _xParam, _yFrom, _yTo);
}

void LaserTestDialog::refresh()
{
    if (_busy)
        return;
    _busy = true;
    const int op = _op->currentData().toInt();
    // Read before the refill below, which clears both combos and would lose the choice.
    LaserTestGrid::Param wantX = paramOf(_xParam);
    LaserTestGrid::Param wantY = paramOf(_yParam);
    const bool opChanged = op != _lastOp;
    if (opChanged) {
        wantX = LaserTestGrid::Speed;
        wantY = op == LaserSettings::Cut ? LaserTestGrid::Passes : LaserTestGrid::Power;
        _lastOp = op;
    }
    fillParamCombo(_xParam, wantX);
    fillParamCombo(_yParam, wantY);
    // X has precedence: on a clash Y moves to its first entry that differs, even if Y was the one
    // just changed. With Speed on both, Y goes to Power where the operation offers it.
    if (paramOf(_xParam) == paramOf(_yParam)) {
        const QSignalBlocker block(_yParam);
        for (int i = 0; i < _yParam->count(); ++i) {
            if (_yParam->itemData(i).toInt() != int(paramOf(_xParam))) {
                _yParam->setCurrentIndex(i);
                break;
            }
        }
    }
    // Loading overwrites typed numbers, so an edit to a range, count or cell size must not cause
    // it. Comparing with the wanted settings catches both a fallback in fillParamCombo and the
    // move of Y above.
    if (opChanged || paramOf(_xParam) != wantX || paramOf(_yParam) != wantY)
        loadAxisDefaults();

    for (QLabel* unit : std::as_const(_xUnits))
        unit->setText(LaserTestGrid::paramUnit(paramOf(_xParam)));
    for (QLabel* unit : std::as_const(_yUnits))
        unit->setText(LaserTestGrid::paramUnit(paramOf(_yParam)));

    // Stored unchecked, since half-typed numbers pass through here at each keystroke; accept does
    // the checking.
    _spec.op = op;
    _spec.xParam = paramOf(_xParam);
    _spec.xFrom = LaserFields::read(_xFrom);
    _spec.xTo = LaserFields::read(_xTo);
    _spec.xCount = _columns->value();
    _spec.yParam = paramOf(_yParam);
    _spec.yFrom = LaserFields::read(_yFrom);
    _spec.yTo = LaserFields::read(_yTo);
    _spec.yCount = _rows->value();
    _spec.cellW = LaserFields::read(_cellW);
    _spec.cellH = LaserFields::read(_cellH);
    _spec.gap = LaserFields::read(_gap);
    _spec.labels = _labels->isChecked();
    _spec.newBoard = _newBoard->isChecked();

    double width = 0, height = 0;
    LaserTestGrid::requiredSize(_spec, _material, &width, &height);
    const int cells = _spec.xCount * _spec.yCount;
    // The board's size to the hundredth of an inch, as the board dialog shows it.
    QString info = tr("%1 cells, needing a board %2\" x %3\".")
                       .arg(cells)
                       .arg(QString::number(width, 'f', 2), QString::number(height, 'f', 2));
    if (cells > 64)
        info += tr("  That is a lot of squares to read and a long burn.");
    _info->setText(info);
    _busy = false;
}

void LaserTestDialog::refuse(const QString& text)
{
    Prompts::instance().box(Prompts::Kind::Warning, this, windowTitle(), text, {tr("OK")});
}

void LaserTestDialog::accept()
{
    // The labels box and the board buttons do not trigger refresh, so this call makes sure their
    // final state is in _spec.
    refresh();
    const LaserTestGrid::Spec& s = _spec;
    if (s.xCount * s.yCount < 1) {
        refuse(tr("The test needs at least one cell."));
        return;
    }
    if (s.cellW <= 0 || s.cellH <= 0) {
        refuse(tr("Cells need a width and a height."));
        return;
    }
    // A single column burns the From value alone, so equal ends matter only from two columns up.
    // Exact comparison works on numbers read from text: 1 and 1.0 are the same value.
    if (s.xCount >= 2 && s.xFrom == s.xTo) {
        refuse(tr("The X axis has more than one column but the same value in From and To.\n\nEither give it a "
                  "range, or set Columns to 1 to burn that one value."));
        return;
    }
    if (s.yCount >= 2 && s.yFrom == s.yTo) {
        refuse(tr("The Y axis has more than one row but the same value in From and To.\n\nEither give it a range, "
                  "or set Rows to 1 to burn that one value."));
        return;
    }
    // A cell at no speed would hold the head still under a burning beam.
    bool stands = false;
    // To counts only from two columns up, so one column with From 2 and To 0 passes.
    if (s.xParam == LaserTestGrid::Speed)
        stands = stands || s.xFrom <= 0 || (s.xCount >= 2 && s.xTo <= 0);
    if (s.yParam == LaserTestGrid::Speed)
        stands = stands || s.yFrom <= 0 || (s.yCount >= 2 && s.yTo <= 0);
    // With speed on neither axis the material's own speed for the operation applies, so that is
    // tested. The dialog has no field for it, but varying Speed on one axis avoids this refusal.
    if (s.xParam != LaserTestGrid::Speed && s.yParam != LaserTestGrid::Speed) {
        const LaserSettings m = LaserSettings::fromMaterial(_material, static_cast<LaserSettings::Op>(s.op));
        const double speed =
            s.op == LaserSettings::Cut ? m.cut.speed : s.op == LaserSettings::Etch ? m.etch.speed : m.raster.speed;
        stands = !(speed > 0);
    }
    if (stands) {
        refuse(tr("Speeds must be greater than zero."));
        return;
    }
    QDialog::accept();
}
