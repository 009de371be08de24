/*
 * Edits one laser material on a private copy: load() fills the fields from _material, and
 * collect() lays the fields over a copy of it. Save runs accept(), which stores the collected
 * result in _material only after the name, resolution and speed tests pass. The photo takes
 * another path: adding or removing one changes _material at once, and collect() carries it along.
 * While the user types, checkTone() judges the raster fields and shows one warning or none.
 * Resolution is shown in dots per inch but kept as its reciprocal, stepOver.
 */
#include "laser/dialogs/LaserMaterialDialog.h"

#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "laser/dialogs/LaserFields.h"
#include "widgets/PerMinuteLabel.h"

#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const char* const PhotoFilter = "Images (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.webp);;All files (*)";

// Blank or non-integer text gives 0, so a caller for which 0 is no valid value has to correct it,
// as passesOf() does.
int whole(const QLineEdit* field)
{
    bool ok = false;
    const int v = field->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// At least one pass is returned: blank, 0 and negative text all give 1, while 3 stays 3.
int passesOf(const QLineEdit* field)
{
    const int v = whole(field);
    return v < 2 ? 1 : v;
}

} // namespace

QString LaserMaterialDialog::realText(double value)
{
    return LaserFields::text(value);
}

// The validator limits typing only. It lets through unfinished text such as an empty field, and
// setText() bypasses it, so collect() and accept() still have to deal with blank or out-of-range
// values.
QLineEdit* LaserMaterialDialog::realField(double minimum, double maximum, int decimals)
{
    auto* field = new QLineEdit(this);
    field->setMaximumWidth(90);
    auto* validator = new QDoubleValidator(minimum, maximum, decimals, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The same locale as LaserFields::read(), so the decimal sign is a point both when typing and
    // when reading, whatever the user's locale is.
    validator->setLocale(QLocale::c());
    field->setValidator(validator);
    return field;
}

QLineEdit* LaserMaterialDialog::wholeField(int minimum, int maximum)
{
    auto* field = new QLineEdit(this);
    field->setMaximumWidth(90);
    field->setValidator(new QIntValidator(minimum, maximum, field));
    return field;
}

LaserMaterialDialog::LaserMaterialDialog(const LaserMaterial& material, QWidget* parent)
    : QDialog(parent), _material(material)
{
    setWindowTitle(tr("Laser Material"));
    auto* top = new QVBoxLayout(this);
    auto* naming = new QFormLayout;
    _name = new QLineEdit(this);
    _description = new QLineEdit(this);
    naming->addRow(tr("Name:"), _name);
    naming->addRow(tr("Description:"), _description);
    top->addLayout(naming);

    // A speed row: the field, its per-minute label and a stretch.
    auto speedRow = [](QLineEdit* field) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(field);
        row->addWidget(makePerMinuteLabel(field, false));
        row->addStretch();
        return row;
    };
    // The box and its form are returned together so that each section below can unpack both with a
    // structured binding.
    auto group = [this](const QString& title) {
        auto* box = new QGroupBox(title, this);
        return std::make_pair(box, new QFormLayout(box));
    };

    auto* columns = new QHBoxLayout;
    auto* first = new QVBoxLayout;
    auto [stock, stockForm] = group(tr("Stock"));
    _thickness = realField(0, 12, 4);
    _kerf = realField(0, 0.5, 4);
    stockForm->addRow(tr("Thickness (in)"), _thickness);
    stockForm->addRow(tr("Kerf (in)"), _kerf);
    first->addWidget(stock);
    auto [etching, etchForm] = group(tr("Etching"));
    _etchPower = wholeField(0, 100);
    _etchSpeed = realField(0, 200, 4);
    etchForm->addRow(tr("Power (%)"), _etchPower);
    etchForm->addRow(tr("Speed (ips)"), speedRow(_etchSpeed));
    first->addWidget(etching);
    first->addStretch();
    columns->addLayout(first);

    auto [cutting, cutForm] = group(tr("Cutting"));
    _cutPower = wholeField(0, 100);
    _cutSpeed = realField(0, 200, 4);
    _cutPasses = wholeField(1, 99);
    cutForm->addRow(tr("Power (%)"), _cutPower);
    cutForm->addRow(tr("Speed (ips)"), speedRow(_cutSpeed));
    cutForm->addRow(tr("Passes"), _cutPasses);
    columns->addWidget(cutting, 0, Qt::AlignTop);

    auto [rastering, rasterForm] = group(tr("Rastering"));
    _rasterPower = wholeField(0, 100);
    _rasterSpeed = realField(0, 200, 4);
    // Entered in dots per inch; load() and collect() convert to and from the stored dot spacing.
    _resolution = realField(1, 5000, 2);
    _rasterPasses = wholeField(1, 99);
    // The one field here that accepts negative values.
    _focus = realField(-1, 1, 4);
    _overscan = realField(0, 4, 4);
    _marksAbove = wholeField(0, 100);
    _marksAbove->setToolTip(tr("The lowest power that marks this stock at all, read off a Material Test sheet -- the "
                               "row where the squares stop appearing.  Leave it 0 if you have not measured it."));
    rasterForm->addRow(tr("Power (%)"), _rasterPower);
    rasterForm->addRow(tr("Speed (ips)"), speedRow(_rasterSpeed));
    rasterForm->addRow(tr("Resolution (dpi)"), _resolution);
    rasterForm->addRow(tr("Passes"), _rasterPasses);
    rasterForm->addRow(tr("Focus depth (in)"), _focus);
    rasterForm->addRow(tr("Overscan (in)"), _overscan);
    rasterForm->addRow(tr("Marks above (%)"), _marksAbove);
    _toneWarning = new QLabel(rastering);
    _toneWarning->setWordWrap(true);
    _toneWarning->setStyleSheet(QStringLiteral("color: #c04000;"));
    rasterForm->addRow(_toneWarning);
    columns->addWidget(rastering, 0, Qt::AlignTop);

    auto* burn = new QGroupBox(tr("Test Burn"), this);
    auto* burnLayout = new QVBoxLayout(burn);
    _photo = new QLabel(burn);
    // load() scales the photo before the dialog has been laid out, so this minimum is the size the
    // first picture is fitted to.
    _photo->setMinimumSize(200, 150);
    _photo->setAlignment(Qt::AlignCenter);
    _photo->setFrameStyle(QFrame::StyledPanel);
    _photo->setCursor(Qt::PointingHandCursor);
    _photo->setToolTip(tr("Click to see it full size"));
    // A QLabel has no clicked signal, so eventFilter() watches for the mouse release and opens the
    // viewer.
    _photo->installEventFilter(this);
    _photoInfo = new QLabel(burn);
    _photoInfo->setWordWrap(true);
    _photoInfo->setAlignment(Qt::AlignCenter);
    auto* photoButtons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add Photo..."), burn);
    _remove = new QPushButton(tr("Remove"), burn);
    photoButtons->addWidget(add);
    photoButtons->addWidget(_remove);
    burnLayout->addWidget(_photo);
    burnLayout->addWidget(_photoInfo);
    burnLayout->addLayout(photoButtons);
    burnLayout->addStretch();
    columns->addWidget(burn, 0, Qt::AlignTop);
    top->addLayout(columns);

    auto* note = new QLabel(tr("These are the material defaults.  Individual items can be given their own settings by "
                               "selecting them on the board and editing the Laser tab."),
                            this);
    note->setWordWrap(true);
    top->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &LaserMaterialDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LaserMaterialDialog::reject);
    top->addWidget(buttons);

    connect(add, &QPushButton::clicked, this, &LaserMaterialDialog::choosePhoto);
    connect(_remove, &QPushButton::clicked, this, &LaserMaterialDialog::removePhoto);
    // These four fields are the inputs of checkTone(); a field added to its calculation needs
    // connecting here too, or the warning goes stale.
    for (QLineEdit* field : {_rasterPower, _rasterSpeed, _resolution, _marksAbove})
        connect(field, &QLineEdit::textChanged, this, &LaserMaterialDialog::checkTone);

    // Comes last because it writes to all the fields and to the photo and warning labels, which
    // must exist by then.
    load(_material);
}

// Setting the raster texts fires checkTone() while later fields are still empty; the explicit call
// at the end settles the warning on the complete set.
void LaserMaterialDialog::load(const LaserMaterial& m)
{
    _name->setText(m.name);
    _description->setText(m.description);
    _thickness->setText(realText(m.thickness));
    _kerf->setText(realText(m.kerf));
    _etchPower->setText(QString::number(m.etch.power));
    _etchSpeed->setText(realText(m.etch.speed));
    _cutPower->setText(QString::number(m.cut.power));
    _cutSpeed->setText(realText(m.cut.speed));
    _cutPasses->setText(QString::number(m.cutPasses));
    _rasterPower->setText(QString::number(m.raster.power));
    _rasterSpeed->setText(realText(m.raster.speed));
    // The spacing becomes dots per inch: 0.002 in shows as 500. A spacing of 0 shows as 0 instead
    // of dividing by zero, and accept() then refuses it until it is changed.
    _resolution->setText(realText(m.stepOver > 0 ? 1.0 / m.stepOver : 0));
    _rasterPasses->setText(QString::number(m.rasterPasses));
    _focus->setText(realText(m.focusDepth));
    _overscan->setText(realText(m.overscan));
    _marksAbove->setText(QString::number(m.minPower));
    showPhoto();
    checkTone();
}

LaserMaterial LaserMaterialDialog::collect() const
{
    // Starting from the stored material keeps what no field holds, such as the photo and its name.
    LaserMaterial m = _material;
    m.name = _name->text().trimmed();
    m.description = _description->text().trimmed();
    m.thickness = static_cast<float>(LaserFields::read(_thickness));
    m.kerf = static_cast<float>(LaserFields::read(_kerf));
    m.etch.power = whole(_etchPower);
    m.etch.speed = static_cast<float>(LaserFields::read(_etchSpeed));
    m.cut.power = whole(_cutPower);
    m.cut.speed = static_cast<float>(LaserFields::read(_cutSpeed));
    m.cutPasses = passesOf(_cutPasses);
    m.raster.power = whole(_rasterPower);
    m.raster.speed = static_cast<float>(LaserFields::read(_rasterSpeed));
    const double dpi = LaserFields::read(_resolution);
    // The reverse of load(): 500 dpi gives 0.002 in. Blank or unreadable text gives 0, the value
    // accept() tests for.
    m.stepOver = dpi > 0 ? static_cast<float>(1.0 / dpi) : 0.0f;
    m.rasterPasses = passesOf(_rasterPasses);
    m.focusDepth = static_cast<float>(LaserFields::read(_focus));
    m.overscan = static_cast<float>(LaserFields::read(_overscan));
    // A loaded value is put in the field without passing the validator, so the range is enforced
    // here.
    m.minPower = std::clamp(whole(_marksAbove), 0, 100);
    return m;
}

// Shows the first problem that applies. A speed beyond the point rate hides any tone warning until
// it is corrected, because that branch returns early.
void LaserMaterialDialog::checkTone()
{
    if (!_toneWarning)
        return;
    const double dpi = LaserFields::read(_resolution);
    const double step = dpi > 0 ? 1.0 / dpi : 0;
    const double speed = LaserFields::read(_rasterSpeed);
    // At 500 dpi the step is 0.002 in, so the ceiling is 2 ips and a speed of 3 warns. The small
    // tolerance keeps a speed typed exactly at the ceiling from warning through rounding.
    if (step > 0 && speed > 0 && speed > 1000 * step + 1e-6) {
        // The controller takes about a thousand points a second.
        const double ceiling = 1000 * step;
        // Halving the resolution doubles the dot spacing and with it the ceiling: for 500 dpi the
        // text offers 250 dpi and 4 ips.
        _toneWarning->setText(
            tr("%1 ips will run at %2 ips: at %3 dpi the machine needs a point every %4\", and it can only take about "
               "a thousand a second.  Ask for %2 ips or less, or use a coarser resolution -- the ceiling is 1000 x the "
               "dot spacing, so %5 dpi would allow %6 ips.")
                .arg(QString::number(speed, 'f', 2), QString::number(ceiling, 'f', 2), QString::number(dpi, 'f', 0),
                     QString::number(step, 'f', 4), QString::number(dpi / 2, 'f', 0),
                     QString::number(2 * ceiling, 'f', 2)));
        return;
    }
    // A throwaway material carrying just the typed floor, so the warning follows unsaved edits and
    // _material stays untouched.
    LaserMaterial probe;
    probe.minPower = std::clamp(whole(_marksAbove), 0, 100);
    const int power = std::clamp(whole(_rasterPower), 0, 100);
    // Treated as a fraction of the tone range: 0 or less clears the label, 1 or more means nothing
    // marks, and a value between is shown as a rounded percentage, 0.25 as 25.
    const double lost = probe.lostTone(power);
    if (lost <= 0)
        _toneWarning->clear();
    else if (lost >= 1)
        _toneWarning->setText(tr("At %1% power nothing will mark at all -- the whole beam is under the %2% floor.")
                                  .arg(power)
                                  .arg(probe.minPower));
    else
        _toneWarning->setText(tr("At %1% power, tones below %2% of full will not mark: a pattern's relief scales "
                                 "this number down, and anything under %3% duty leaves no mark.  Raster at 100% and "
                                 "set darkness with speed to keep the range.")
                                  .arg(power)
                                  .arg(static_cast<int>(lost * 100 + 0.5))
                                  .arg(probe.minPower));
}

// Redraws from _material, so it has to be called after each change to the photo.
void LaserMaterialDialog::showPhoto()
{
    const QImage image = _material.photoImage();
    if (image.isNull()) {
        _photo->setPixmap(QPixmap());
        _photo->setText(tr("No photo yet.\n\nBurn a Material Test,\nthen add a picture of it."));
        _photoInfo->clear();
    } else {
        // A QLabel holds either text or a pixmap and setting one drops the other, so the pixmap
        // must be set after the text is cleared. Scaling keeps the proportions: in a 200 x 150
        // label an 800 x 400 photo becomes 200 x 100.
        _photo->setText(QString());
        _photo->setPixmap(
            QPixmap::fromImage(image.scaled(_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        _photoInfo->setText(_material.photoName.isEmpty()
                                ? tr("%1 x %2").arg(image.width()).arg(image.height())
                                : tr("%1  (%2 x %3)").arg(_material.photoName).arg(image.width()).arg(image.height()));
    }
    _remove->setEnabled(!image.isNull());
}

// The new photo goes straight into _material, which is where collect() takes it from at Save.
// Cancelling the file prompt changes nothing.
void LaserMaterialDialog::choosePhoto()
{
    TykSettings settings;
    const QString path = Prompts::instance().openFileName(this, tr("Photo of the Test Burn"),
                                                          settings.getLastDir(TykSettings::Image), tr(PhotoFilter));
    if (path.isEmpty())
        return;
    QString error;
    // The folder is remembered and the preview redrawn only when the file was accepted; otherwise
    // the error text is shown.
    if (_material.setPhotoFromFile(path, &error)) {
        settings.setLastFile(QFileInfo(path), TykSettings::Image);
        showPhoto();
    } else {
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Laser Material"), error, {tr("OK")});
    }
}

// The name goes with the data because the caption and the viewer title are both built from it.
void LaserMaterialDialog::removePhoto()
{
    _material.photo.clear();
    _material.photoName.clear();
    showPhoto();
}

void LaserMaterialDialog::viewPhoto()
{
    const QImage image = _material.photoImage();
    if (image.isNull())
        return;
    // The viewer lives on the stack, so the prompt call at the end must be done with it by the
    // time it returns.
    QDialog viewer(this);
    viewer.setWindowTitle(_material.photoName.isEmpty() ? tr("Test Burn") : _material.photoName);
    auto* layout = new QVBoxLayout(&viewer);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(&viewer);
    auto* picture = new QLabel(scroll);
    picture->setPixmap(QPixmap::fromImage(image));
    picture->setAlignment(Qt::AlignCenter);
    // The pixmap is set before this call because the scroll area gives the label its size hint
    // here. The label then stays at full image size and larger photos scroll.
    scroll->setWidget(picture);
    scroll->setAlignment(Qt::AlignCenter);
    layout->addWidget(scroll);
    QSize limit(1200, 900);
    if (QScreen* screen = viewer.screen())
        limit = QSize(qRound(screen->availableSize().width() * 0.9), qRound(screen->availableSize().height() * 0.9));
    // The 24 pixels leave room around the picture. With 1920 x 1040 available the limit is 1728 x
    // 936: an 800 x 600 photo opens at 824 x 624, a 4000 x 3000 one at the limit with scrolling.
    viewer.resize((image.size() + QSize(24, 24)).boundedTo(limit));
    Prompts::instance().dialog(&viewer, QStringLiteral("Test Burn"));
}

// Releasing any mouse button over the preview opens the viewer and consumes the event. With no
// photo data the event passes on to QDialog like all the others.
bool LaserMaterialDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _photo && event->type() == QEvent::MouseButtonRelease && !_material.photo.isEmpty()) {
        viewPhoto();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The focus is set after the message, so the user returns to the field that needs correcting.
void LaserMaterialDialog::refuse(QLineEdit* focus, const QString& text)
{
    Prompts::instance().box(Prompts::Kind::Warning, this, tr("Laser Material"), text, {tr("OK")});
    focus->setFocus();
}

// Each failed test returns before QDialog::accept(), so the dialog stays open with the typed
// values intact and _material is not overwritten.
void LaserMaterialDialog::accept()
{
    const LaserMaterial m = collect();
    if (m.name.isEmpty()) {
        refuse(_name, tr("Give the material a name before saving it."));
        return;
    }
    if (!(m.stepOver > 0)) {
        refuse(_resolution, tr("Resolution must be greater than zero."));
        return;
    }
    // A speed of 0 would burn with the head standing still.
    for (QLineEdit* speed : {_etchSpeed, _cutSpeed, _rasterSpeed}) {
        // A blank or unreadable speed reads as 0 and is refused here as well; the first failing
        // field gets the focus.
        if (!(LaserFields::read(speed) > 0)) {
            refuse(speed, tr("Speeds must be greater than zero."));
            return;
        }
    }
    // Stored before the base call, since that emits accepted() and a connected slot should find
    // the new values.
    _material = m;
    QDialog::accept();
}
