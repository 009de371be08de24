/*
 * Asks for the settings that turn a relief into a stack of flat layers and passes them to the
 * board editor through a launcher. The settings are kept in inches: the constructor scales them
 * into the user's unit for the fields, and reading a field divides by the same factor. Typing a
 * thickness runs recount, which updates the summary and stores nothing. After construction the
 * settings change only in accept, so the launcher reads them once the dialog is accepted.
 */
#include "laser/dialogs/LaserSliceDialog.h"

#include "carving/LaserMaterial.h"
#include "core/dialogs/Prompts.h"
#include "editor/LayerSliceDialogs.h"
#include "laser/dialogs/LaserFields.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double MmPerInch = 25.4;

// The board editor's "Slice to Layers" asks through this.
class SliceLauncher : public LaserSliceDialogLauncher {
public:
    // After a cancel this returns false and leaves *values untouched. Lengths come back in inches
    // and the piece size in square inches, whatever metric says.
    bool run(QWidget* parent, double reliefHeight, bool metric, const LaserMaterial* material,
             LaserSliceValues* values) override
    {
        LaserSliceDialog dialog(parent, reliefHeight, metric, material);
        if (Prompts::instance().dialog(&dialog, QStringLiteral("LaserSliceDialog")) != QDialog::Accepted)
            return false;
        values->thickness = dialog.thickness();
        values->kerf = dialog.kerf();
        values->smallestPiece = dialog.minPieceArea();
        values->gap = dialog.layerGap();
        values->guides = dialog.engraveGuides();
        values->hideSource = dialog.hideSource();
        return true;
    }
};

} // namespace

void LaserSliceDialog::installLauncher()
{
    // A function-local static, so the pointer handed over stays valid until the program exits.
    static SliceLauncher launcher;
    LaserSliceDialogLauncher::setInstance(&launcher);
}

LaserSliceDialog::LaserSliceDialog(QWidget* parent, double reliefHeight, bool metric, const LaserMaterial* material)
    : QDialog(parent), _height(reliefHeight), _metric(metric)
{
    // A null material, or a thickness or kerf that is not positive, leaves the header's default in
    // place.
    if (material && material->thickness > 0)
        _thickness = material->thickness;
    if (material && material->kerf > 0)
        _kerf = material->kerf;
    setWindowTitle(tr("Slice to Layers"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(tr("Slice the selected relief into flat layers, one stock thickness apart,\nlaid out on "
                                 "the sheet ready to cut and stack."),
                              this));
    const QString unit = metric ? tr("mm") : tr("in");
    // 0.125 in shows as 3.175 mm. An area takes the factor twice: 0.01 sq in shows as 6.452 sq mm,
    // rounded to four significant digits.
    const double length = metric ? MmPerInch : 1;
    auto* lengths = new QDoubleValidator(0.0001, 10000, 4, this);
    lengths->setNotation(QDoubleValidator::StandardNotation);
    // The C locale matches the dot that QString::number writes; a locale with a decimal comma
    // would read that text differently.
    lengths->setLocale(QLocale::c());
    auto* areas = new QDoubleValidator(0, 10000, 5, this);
    areas->setNotation(QDoubleValidator::StandardNotation);
    areas->setLocale(QLocale::c());
    auto field = [this](double value, QValidator* validator) {
        auto* edit = new QLineEdit(QString::number(value, 'g', 4), this);
        edit->setValidator(validator);
        return edit;
    };
    _thicknessField = field(_thickness * length, lengths);
    _kerfField = field(_kerf * length, lengths);
    _pieceField = field(_minPiece * length * length, areas);
    _gapField = field(_gap * length, lengths);
    _kerfField->setToolTip(tr("Width of material the beam removes. Cut paths are grown by half of this so the pieces "
                              "come out at size. Measure it on a test cut in your own stock."));
    _pieceField->setToolTip(tr("Traced contours smaller than this are dropped as noise. Raising it removes confetti; "
                               "lowering it keeps fine detail."));
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(tr("Material thickness (%1):").arg(unit), _thicknessField);
    form->addRow(tr("Kerf (%1):").arg(unit), _kerfField);
    form->addRow(tr("Smallest piece (sq %1):").arg(unit), _pieceField);
    form->addRow(tr("Gap between layers (%1):").arg(unit), _gapField);
    top->addLayout(form);
    _guidesBox = new QCheckBox(tr("Engrave the next layer's outline as a glue-up guide"), this);
    _guidesBox->setToolTip(tr("Each layer gets a light engraved line showing exactly where the layer above it sits."));
    _guidesBox->setChecked(_guides);
    _hideBox = new QCheckBox(tr("Hide the source relief"), this);
    _hideBox->setToolTip(tr("The relief itself is not lasered. Hiding it leaves only the layer stack on the sheet; "
                            "unhide it from the carving list at any time."));
    _hideBox->setChecked(_hide);
    top->addWidget(_guidesBox);
    top->addWidget(_hideBox);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    top->addWidget(line);
    _summary = new QLabel(this);
    top->addWidget(_summary);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &LaserSliceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LaserSliceDialog::reject);
    top->addWidget(buttons);
    // The summary depends on no other field. The fields were filled before this connect, so the
    // first summary needs the direct call below.
    connect(_thicknessField, &QLineEdit::textChanged, this, &LaserSliceDialog::recount);
    recount();
}

double LaserSliceDialog::read(const QLineEdit* field, double scale) const
{
    return LaserFields::read(field) / scale;
}

void LaserSliceDialog::recount()
{
    const double length = _metric ? MmPerInch : 1;
    const double t = read(_thicknessField, length);
    const QString unit = _metric ? tr("mm") : tr("in");
    auto shown = [this, length](double inches) { return QString::number(inches * length, 'f', _metric ? 2 : 3); };
    // Written as !(x > 0) so that a NaN also ends here, before the division.
    if (!(t > 0) || !(_height > 0)) {
        _summary->setText(tr("Relief height: %1 %2").arg(shown(_height), unit));
        return;
    }
    // The tolerance the slicing command uses: a relief of exactly n layers is n.
    const double n = std::max(std::ceil(_height / t - 1e-9), 1.0);
    // A 0.8 in relief in 0.125 in stock gives 6.4, so 7 layers standing 0.875 in tall. The cap
    // keeps the cast defined, as a double beyond the range of qlonglong has no valid conversion.
    const qlonglong layers = static_cast<qlonglong>(std::min(n, 1e15));
    _summary->setText(tr("Relief height %1 %2  \u2192  %3 layer%4, %5 %2 tall stacked.")
                          .arg(shown(_height), unit)
                          .arg(layers)
                          .arg(layers > 1 ? QStringLiteral("s") : QString())
                          .arg(shown(n * t)));
}

void LaserSliceDialog::accept()
{
    const double length = _metric ? MmPerInch : 1;
    const double thickness = read(_thicknessField, length);
    // The validator does not hold back the OK button, and a lone 0 can stand in the field as
    // unfinished input. Returning here keeps the dialog open with no setting changed.
    if (!(thickness > 0))
        return;
    _thickness = thickness;
    // Zero is allowed for these three, and a negative reading is raised to zero instead of
    // refused.
    _kerf = std::max(read(_kerfField, length), 0.0);
    _minPiece = std::max(read(_pieceField, length * length), 0.0);
    _gap = std::max(read(_gapField, length), 0.0);
    _guides = _guidesBox->isChecked();
    _hide = _hideBox->isChecked();
    QDialog::accept();
}
