// The image-to-relief wizard: pictures, opened reliefs and height maps, the
// size and depth edits within the limits, the preview options and clean-up.
#include "mesh/dialogs/AImportDialog.h"

#include "core/TykSettings.h"
#include "core/dialogs/TykMessageBox.h"
#include "mesh/ImageRelief.h"
#include "patterns/dialogs/PatternCleanupDialog.h"
#include "views/PatternWin.h"
#include "web/NetworkManager.h"
#include "widgets/ImageEdit.h"
#include "widgets/ViewArea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWizardPage>

#include <cmath>

namespace {

bool hasData(const Pattern& pattern)
{
    // The body is tested first, so a pattern without one is never asked for its size.
    return pattern.body && pattern.width() > 0 && pattern.height() > 0;
}

} // namespace

AImportDialog::AImportDialog(QWidget* parent, const char* name, bool modal)
    : QWizard(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    ui.setupUi(this);
    ui.orientationGroupBox->hide();
    setOption(QWizard::HaveHelpButton, false);

    // The filter makes Enter and loss of focus apply the typed value (see eventFilter).
    ui.depthEdit->installEventFilter(this);
    ui.heightEdit->installEventFilter(this);
    ui.widthEdit->installEventFilter(this);

    _patternView = new PatternWin(ui.preview, "ImportDialog");
    ui.preview->setChild(_patternView, _patternView);

    auto* cleanUpButton = new QPushButton(tr("Clean Up Pattern..."), ui.ThreeDPage);
    cleanUpButton->setObjectName(QStringLiteral("cleanUpButton"));
    cleanUpButton->setToolTip(
        tr("Remove the background a pattern stands on, or any area you select with the magic wand"));
    // Push buttons in a dialog are auto-default, so without this Enter could open the clean-up.
    cleanUpButton->setAutoDefault(false);
    ui.addToLeftColumn(cleanUpButton);
    connect(cleanUpButton, &QPushButton::clicked, this, &AImportDialog::cleanUp);

    connect(ui.filePushButton, &QPushButton::clicked, this, &AImportDialog::openFile);
    connect(ui.clipboardPushButton, &QPushButton::clicked, this, &AImportDialog::openClipboard);
    connect(ui.raisePushButton, &QPushButton::clicked, this, &AImportDialog::doRaise);
    connect(ui.lowerPushButton, &QPushButton::clicked, this, &AImportDialog::doLower);
    connect(ui.centerPushButton, &QPushButton::clicked, this, &AImportDialog::doCenter);
    connect(ui.raiseLowerSlider, &QSlider::valueChanged, this, &AImportDialog::doRaiseLower);
    connect(ui.invertPushButton, &QPushButton::clicked, this, &AImportDialog::doInvert);
    connect(ui.roundEdgesCheckBox, &QCheckBox::toggled, this, &AImportDialog::update3dView);
    connect(ui.lockAspectButton, &QPushButton::toggled, this, &AImportDialog::lockedChanged);
    connect(ui.smoothStepsSlider, &QSlider::valueChanged, this, &AImportDialog::smoothStepsChanged);
    connect(ui.kernelSizeSlider, &QSlider::valueChanged, this, &AImportDialog::kernelSizeChanged);
    connect(this, &QWizard::currentIdChanged, this, &AImportDialog::pageChanged);
}

AImportDialog::~AImportDialog()
{
    // The regenerate request's reply goes with the receiver (~NetworkResponse).
    delete _patternView;
}

QString AImportDialog::_setSize(double inches) const
{
    return ui.sizeText(inches, CmPerInch);
}

double AImportDialog::_getSize(const QString& text) const
{
    return ui.sizeValue(text, CmPerInch);
}

void AImportDialog::set2dImage(QImage& image)
{
    // A clipboard without a picture gives a null image; the picture already held then stays.
    if (image.isNull())
        return;
    ui._2dva->setImage(image, ui._2dva->size(), 0, 0);
    _image = image;
    ui.raiseLowerSlider->setValue(0);
}

void AImportDialog::openClipboard()
{
    QImage image = QApplication::clipboard()->image();
    set2dImage(image);
}

void AImportDialog::openFile()
{
    TykSettings settings(QStringLiteral("Board Editor"));
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Import Image"), settings.getLastDir(TykSettings::Image),
        tr("Images (*.bmp *.jpg *.jpeg *.png *.mng *.gif *.xpm);;All Files (*)"));
    if (path.isEmpty())
        return;
    // Only a file that could be read is remembered; a failed pick leaves the stored entry alone.
    if (openImageFile(path))
        settings.setLastFile(QFileInfo(path), TykSettings::Image);
}

bool AImportDialog::openImageFile(const QString& path)
{
    QImage image = ImageRelief::readPicture(path);
    // Failure returns before any member changes, so the earlier picture, name and inversion remain
    // in use.
    if (image.isNull()) {
        TykMessageBox::warning(this, ImageRelief::FormatErrorMessage, QString(), QString(), QString(),
                               QString(), 0, -1);
        return false;
    }
    _invert = false;
    set2dImage(image);
    // baseName stops at the first dot: "rose.v2.png" gives "rose".
    _name = QFileInfo(path).baseName();
    return true;
}

void AImportDialog::pageChanged(int id)
{
    // Only entering page 1 builds a relief from the picture. An opened relief already got its
    // sizes and view in openPattern, and rebuilding here would discard the size edits made to it.
    if (id != 1 || hasData(_openedPattern))
        return;
    const QRect area = ui._2dva->selectedArea();
    // One picture pixel becomes one cell: a selection 640 pixels wide at 128 units per inch is 5
    // inches.
    _width = area.width() / _unitsPerInch;
    _height = area.height() / _unitsPerInch;
    ui.showSizes(_width, _height, _depth, CmPerInch);
    set3dImage();
}

void AImportDialog::showPattern(const Pattern& pattern)
{
    _patternView->setPattern(pattern);
    ui.preview->resetView();
    // _pattern holds the relief before inverting, lowering, rounding and smoothing. showFinal
    // derives the shown version from it each time, so moving a slider back undoes its effect
    // instead of adding to it.
    _pattern = pattern;
    showFinal();
}

void AImportDialog::showFinal()
{
    const Pattern shown = makePattern();
    // Without a body there is nothing to draw, and the view keeps what it had.
    if (shown.body)
        _patternView->setPattern(shown);
}

bool AImportDialog::set3dImage()
{
    Pattern relief;
    if (hasData(_openedPattern)) {
        relief = _openedPattern;
    } else {
        if (_image.isNull())
            return false;
        relief = ImageRelief::pictureRelief(_image.copy(ui._2dva->selectedArea()), _name);
    }
    showPattern(relief);
    const int D = _pattern.body ? _pattern.body->depth : 0;
    // The slider can shift the relief by its whole depth either way. The steps are rounded up, so
    // they stay above 0 for any positive depth: a depth of 1000 gives a single step of 1255 / 256
    // = 4 and a page step of 1024 / 25 = 40.
    ui.raiseLowerSlider->setRange(-D, D);
    ui.raiseLowerSlider->setSingleStep((D + 255) / 256);
    ui.raiseLowerSlider->setPageStep((D + 24) / 25);
    return true;
}

Pattern AImportDialog::makePattern()
{
    Pattern result = _pattern;
    // The steps below change the result in place; they must work on a copy, or each redraw would
    // alter _pattern and the edits would pile up.
    result.detach();
    if (result.body) {
        // Inverting comes before lowering, because doInvert mirrors the slider value on the
        // understanding that it applies to the inverted relief.
        if (_invert)
            result = result.invert();
        ImageRelief::lower(result, ui.raiseLowerSlider->value());
        if (ui.roundEdgesCheckBox->isChecked())
            result = result.roundEdges();
        ImageRelief::smooth(result, ui.smoothStepsSlider->value(), ui.kernelSizeSlider->value());
    }
    // Trimming comes last, so it sees the extent left after lowering, rounding and smoothing.
    if (!keepFullExtent)
        result = result.trim();
    if (!patternName.isEmpty())
        result.name = patternName;
    return result;
}

void AImportDialog::doRaise()
{
    // The slider value is the amount to lower by, so raising subtracts. The slider clamps the
    // result to its range, and its valueChanged signal redraws the view.
    ui.raiseLowerSlider->setValue(ui.raiseLowerSlider->value() - ui.raiseLowerSlider->singleStep());
}

void AImportDialog::doLower()
{
    ui.raiseLowerSlider->setValue(ui.raiseLowerSlider->value() + ui.raiseLowerSlider->singleStep());
}

void AImportDialog::doCenter()
{
    ui.raiseLowerSlider->setValue(0);
}

void AImportDialog::doRaiseLower(int)
{
    update3dView();
}

void AImportDialog::update3dView()
{
    // The sliders and the check box can change before a relief exists; then there is nothing to
    // redraw.
    if (_pattern.body)
        showFinal();
}

void AImportDialog::smoothStepsChanged(int)
{
    update3dView();
}

void AImportDialog::kernelSizeChanged(int)
{
    update3dView();
}

void AImportDialog::doInvert()
{
    _invert = !_invert;
    // The same part of the relief stays raised.
    const QSignalBlocker quiet(ui.raiseLowerSlider);
    // A value of 30 becomes -30. With the signals blocked, the relief is rebuilt once, by the call
    // below, and not a second time through doRaiseLower.
    ui.raiseLowerSlider->setValue(-ui.raiseLowerSlider->value());
    update3dView();
}

void AImportDialog::widthChanged()
{
    // The validate passed along is more than a test: when the texts pass, it also rebuilds the
    // shown relief from them.
    ui.applySide(true, &_width, &_height, _locked, CmPerInch, [this] { return validate(); });
}

void AImportDialog::heightChanged()
{
    ui.applySide(false, &_width, &_height, _locked, CmPerInch, [this] { return validate(); });
}

void AImportDialog::depthChanged()
{
    // validate reads the depth text itself and applies it to the relief. A refused text leaves
    // _depth at the last accepted value.
    if (validate())
        _depth = _getSize(ui.depthEdit->text());
}

void AImportDialog::lockedChanged()
{
    _locked = ui.lockAspectButton->isChecked();
}

void AImportDialog::on_unitsButtonGroup_buttonClicked(QAbstractButton*)
{
    // The sizes are kept in inches, so a change of unit rewrites the fields from the stored values
    // and not from the typed text.
    ui.showSizes(_width, _height, _depth, CmPerInch);
}

bool AImportDialog::validate()
{
    const double w = _getSize(ui.widthEdit->text());
    const double h = _getSize(ui.heightEdit->text());
    const double d = _getSize(ui.depthEdit->text());
    const double u = _unitsPerInch;
    // The comparison is negated so that a NaN product also counts as too large. Sides of 4 and 3
    // inches at 128 units per inch make 12 * 16384 = 196608 cells.
    if (!ui.checkSize(!(w * h * u * u <= ImageRelief::MaxCells), w, h, d, u, MaxDepth))
        return false;
    const bool opened = hasData(_openedPattern);
    // With no picture and no opened relief there is nothing to resample, and passing the limits is
    // enough.
    if (_image.isNull() && !opened)
        return true;
    // Fractions of a cell are cut off: 2.3 inches at 128 units per inch is 294.4, so 294 cells.
    const int W = int(w * u), H = int(h * u);
    // An opened relief wins over a picture also held (as it does on entering
    // page 1): sizes resample what the view shows.
    Pattern relief = opened ? _openedPattern.scaleToSize(W, H)
                            : ImageRelief::pictureRelief(_image.copy(ui._2dva->selectedArea()), _name, W, H);
    // The depth field decides the rise, whatever the resampled relief came with.
    relief.setRise(float(d));
    showPattern(relief);
    return true;
}

void AImportDialog::openPattern(const Pattern& pattern)
{
    if (!hasData(pattern))
        return;
    // A resolution of 0 means none is recorded; the relief is then taken at 128 cells per inch,
    // which makes 256 cells 2 inches.
    if (pattern.body->resolution != 0) {
        _unitsPerInch = pattern.body->resolution;
        _openedPattern = pattern;
    } else {
        _unitsPerInch = 128;
        _openedPattern = Pattern(pattern, true);
        _openedPattern.body->resolution = 128;
    }
    _width = _openedPattern.width() / _unitsPerInch;
    _height = _openedPattern.height() / _unitsPerInch;
    _depth = _openedPattern.body->rise;
    ui.showSizes(_width, _height, _depth, CmPerInch);
    ui.roundEdgesCheckBox->setChecked(false);
    // This must happen here, since pageChanged skips its own call once a relief is opened.
    set3dImage();
    // restart() goes back to the start page, so the start has to be page 1 by then for the relief
    // to show at once.
    setStartId(1);
    restart();
}

bool AImportDialog::loadHeightmapPng(const QString& path, double size)
{
    const QImage map = ImageRelief::readPicture(path);
    if (map.isNull())
        return false;
    const Pattern relief = ImageRelief::heightmapRelief(map, size, _name);
    // Nothing has been replaced up to here, so a map that gives no usable relief leaves the
    // present one in place.
    if (!hasData(relief))
        return false;
    openPattern(relief);
    return true;
}

void AImportDialog::cleanUp()
{
    if (!_pattern.body)
        return;
    // The dialog works on the plain relief, not the shown one; showFinal applies the slider and
    // check box edits afterwards, so they are not applied twice.
    PatternCleanupDialog dialog(_pattern, this);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted || !dialog.changed)
        return;
    _pattern = dialog.pattern;
    // The cleaned relief becomes the opened one, so later size edits resample it. Rebuilding from
    // the picture would bring the removed background back.
    _openedPattern = _pattern;
    _image = QImage();
    showFinal();
}

bool AImportDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _ai.promptEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onRegenerate();
            return true;
        }
    }
    // The three size fields share the key and focus handling below and differ only in the method
    // called.
    void (AImportDialog::*apply)() = nullptr;
    if (watched == ui.widthEdit)
        apply = &AImportDialog::widthChanged;
    else if (watched == ui.heightEdit)
        apply = &AImportDialog::heightChanged;
    else if (watched == ui.depthEdit)
        apply = &AImportDialog::depthChanged;
    if (apply) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                (this->*apply)();
                // Enter ends here; passed on, it could reach the wizard and press its default
                // button.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            (this->*apply)();
        }
    }
    // A focus loss is applied but still handed on, because the field has to process it too.
    return QWizard::eventFilter(watched, event);
}

void AImportDialog::setAiContext(const QString& subject, const QString& imageB64, const QString& endpoint)
{
    // Both hooks are set only when setContext answers true. A second connect on the same button
    // would run onRegenerate twice for each click.
    if (_ai.setContext(ui, subject, imageB64, endpoint)) {
        connect(_ai.regenerateButton, &QPushButton::clicked, this, &AImportDialog::onRegenerate);
        _ai.promptEdit->installEventFilter(this);
    }
}

void AImportDialog::onRegenerate()
{
    _ai.send(this);
}

// A map that loads goes through openPattern, so it also replaces the sizes, unticks edge rounding
// and restarts the wizard at page 1.
void AImportDialog::netFinished(QUrl, QMap<QString, QVariant> reply)
{
    // The opened relief is replaced only once the new map has loaded.
    _ai.finished(reply, [this](const QString& path) { loadHeightmapPng(path, 0); });
}

void AImportDialog::netError(QUrl, QString text)
{
    _ai.failed(text);
}
