// The model import dialog: loading, orientation, sizing within the limits, the
// relief's raise, invert and floor edges, and Finish.
#include "mesh/dialogs/StlImportDialog.h"

#include "core/TykSettings.h"
#include "core/dialogs/TykMessageBox.h"
#include "mesh/StlFile.h"
#include "mesh/dialogs/MeshProgressDialog.h"
#include "mesh/dialogs/STLWin.h"
#include "views/PatternWin.h"
#include "web/NetworkManager.h"
#include "widgets/Help.h"
#include "widgets/ViewArea.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// The catalogue's "Format Error": not a valid STL, 3MF or OBJ model.
constexpr MessageID ModelFormatError = 24;

// Whether a relief of a x b cells (fractions counted whole, as the
// rasteriser takes them) stays within the cell limit. The margin: the scaled
// mesh's extents can come out a rounding over a whole number of cells, which
// the rasteriser's ceiling counts as one more.
bool withinCells(double a, double b)
{
    return std::ceil(a * (1 + 1e-9)) * std::ceil(b * (1 + 1e-9)) <= StlImportDialog::MaxCells;
}

// The factor that brings a relief of a x b cells within the limit. The
// square root alone lands on the limit itself, where the whole cells of the
// grid lie over it and the rasteriser would refuse the relief (a 100 x 100
// model would import as nothing): it shrinks a little further until they fit.
double areaFactor(double a, double b)
{
    if (!(a * b > StlImportDialog::MaxCells))
        return 1.0;
    double s = std::sqrt(StlImportDialog::MaxCells / (a * b));
    for (int i = 0; i < 100 && !withinCells(a * s, b * s); ++i)
        s *= 0.99995;
    return s;
}

// Millimetres in one unit of a 3MF model (its reader has applied it already);
// the names are the 3MF units, an empty or unknown one read as millimetres.
double modelUnitMillimetres(const QString& unit)
{
    static const std::pair<const char*, double> units[] = {{"micron", 0.001}, {"millimeter", 1.0},
                                                           {"centimeter", 10.0}, {"inch", 25.4},
                                                           {"foot", 304.8}, {"meter", 1000.0}};
    for (const auto& [name, mm] : units)
        if (unit == QLatin1String(name))
            return mm;
    return 1.0;
}

// "In the file: 40 x 30 x 25 mm": the sides as the file states them, in its
// unit's short name; a file that names no unit is said to be read as inches.
QString fileSizeText(const std::array<double, 3>& size, const QString& unit)
{
    static const std::pair<const char*, const char*> shortNames[] = {
        {"micron", "\u00b5m"}, {"millimeter", "mm"}, {"centimeter", "cm"}, {"inch", "in"}, {"foot", "ft"}, {"meter", "m"}};
    QString name;
    for (const auto& [full, brief] : shortNames)
        if (unit == QLatin1String(full))
            name = QString::fromUtf8(brief);
    const QString sides = QStringLiteral("%1 x %2 x %3")
                              .arg(QString::number(size[0], 'g', 4), QString::number(size[1], 'g', 4),
                                   QString::number(size[2], 'g', 4));
    if (unit.isEmpty())
        return StlImportDialog::tr("In the file: %1 (no unit; read as inches)").arg(sides);
    if (name.isEmpty())
        return StlImportDialog::tr("In the file: %1 (unit \"%2\"; read as mm)").arg(sides, unit);
    return StlImportDialog::tr("In the file: %1 %2").arg(sides, name);
}

} // namespace

// Outside any namespace, as the resource initialiser is declared there.
static void initResources()
{
    Q_INIT_RESOURCE(meshdialogs);
}

StlImportDialog::StlImportDialog(QWidget* parent, const char* name, bool modal)
    : QWizard(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    initResources();
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    ui.setupUi(this);

    ui.TwoDPage->setTitle(tr("Select 3D Model"));
    ui.subtitleLabel->setText(tr("Please select a file to import."));
    ui.clipboardPushButton->hide();
    ui.clipboardPushButton->setEnabled(false);
    ui.selectStackedWidget->setCurrentWidget(ui.stlPage);
    ui.smoothingGroupBox->hide();
    // The model's own size as its file states it, under the proposal.
    _fileSizeLabel = new QLabel(ui.sizeGroupBox);
    _fileSizeLabel->setObjectName(QStringLiteral("fileSizeLabel"));
    _fileSizeLabel->setWordWrap(true);
    ui.sizeGrid->addWidget(_fileSizeLabel, 4, 0, 1, 3);
    _depthNoteLabel = new QLabel(ui.sizeGroupBox);
    _depthNoteLabel->setObjectName(QStringLiteral("depthNoteLabel"));
    _depthNoteLabel->setWordWrap(true);
    _depthNoteLabel->hide();
    ui.sizeGrid->addWidget(_depthNoteLabel, 5, 0, 1, 3);

    _view = new STLWin(ui.StlPreview, "STLWin");
    ui.StlPreview->setChild(_view, _view);
    _view->setShowPlane(false);
    // The model is seen from the top as the relief will be: its heights shaded.
    _view->setDepthShading(true);
    // A vertical drag in the zoom mode zooms thirty times faster than the
    // hosts' default: the mesh fills the view at a small scale.
    ui.StlPreview->setZoomDragDivisor(10.0f);
    _patternView = new PatternWin(ui.preview, "ImportDialog");
    ui.preview->setChild(_patternView, _patternView);

    connect(ui.filePushButton, &QPushButton::clicked, this, &StlImportDialog::openFile);
    connect(ui.raisePushButton, &QPushButton::clicked, this, &StlImportDialog::doRaise);
    connect(ui.lowerPushButton, &QPushButton::clicked, this, &StlImportDialog::doLower);
    connect(ui.centerPushButton, &QPushButton::clicked, this, &StlImportDialog::doCenter);
    connect(ui.raiseLowerSlider, &QSlider::valueChanged, this, &StlImportDialog::doRaiseLower);
    connect(ui.invertPushButton, &QPushButton::clicked, this, &StlImportDialog::doInvert);
    connect(ui.roundEdgesCheckBox, &QCheckBox::toggled, this, &StlImportDialog::update3dView);
    connect(this, &QWizard::helpRequested, this, &StlImportDialog::launchHelp);
    connect(ui.lockAspectButton, &QPushButton::toggled, this, &StlImportDialog::lockedChanged);
    connect(ui.orientationButtonGroup, &QButtonGroup::idClicked, this, &StlImportDialog::orient);
}

StlImportDialog::~StlImportDialog()
{
    // The regenerate requests' replies go with the receiver (~NetworkResponse).
    delete _patternView;
    delete _view;
}

void StlImportDialog::setAiContext(const QString& subject, const QString& imageB64, const QString& endpoint)
{
    if (_ai.setContext(ui, subject, imageB64, endpoint)) {
        connect(_ai.regenerateButton, &QPushButton::clicked, this, &StlImportDialog::onRegenerate);
        connect(_ai.promptEdit, &QLineEdit::returnPressed, this, &StlImportDialog::onRegenerate);
    }
}

void StlImportDialog::onRegenerate()
{
    _ai.send(this);
}

void StlImportDialog::netFinished(QUrl, QMap<QString, QVariant> reply)
{
    _ai.finished(reply, [this](const QString& path) {
        // The new model comes with the size defaults and the floor lowering
        // again, under the name of the model it replaces.
        const QString name = _modelName;
        if (!loadStlFile(path))
            return;
        if (!name.isEmpty()) {
            _modelName = name;
            _shape.name = _origShape.name = name;
        }
        set3dImage();
        applyThreeDDefaults();
    });
}

void StlImportDialog::netError(QUrl, QString text)
{
    _ai.failed(text);
}

QString StlImportDialog::_setSize(double inches) const
{
    return ui.sizeText(inches, double(CmPerInch));
}

double StlImportDialog::_getSize(const QString& text) const
{
    return ui.sizeValue(text, double(CmPerInch));
}

void StlImportDialog::launchHelp()
{
    Help::showTopic(Help::ModelImport);
}

void StlImportDialog::openFile()
{
    TykSettings settings(QStringLiteral("Board Editor"));
    const QString dir = settings.getLastDir(TykSettings::Model);
    const QString path =
        QFileDialog::getOpenFileName(nullptr, tr("Import 3D Model"), dir,
                                     tr("3D models (*.stl *.STL *.3mf *.3MF *.obj *.OBJ);;Stl (*.stl "
                                        "*.STL);;3MF (*.3mf *.3MF);;Wavefront OBJ "
                                        "(*.obj *.OBJ);;"));
    if (path.isEmpty())
        return;
    if (loadStlFile(path))
        settings.setLastFile(QFileInfo(path), TykSettings::Model);
}

bool StlImportDialog::loadStlFile(const QString& path)
{
    // The model is read into locals and replaces the dialog's only when it is
    // whole: a failed load must not leave a half-read mesh under the name and
    // view of the model loaded before.
    StlFile file;
    bool ok = false;
    std::array<double, 3> fileSize{};
    QString fileUnit;
    if (file.open(path, StlFile::Read)) {
        const QFileInfo info(path);
        QProgressDialog progress(tr("Loading 3D Model"), tr("Cancel"), 0,
                                 int(std::min<qint64>(info.size() / 100, INT_MAX)), this);
        progress.setWindowTitle(QStringLiteral("Hobbelstane"));
        progress.setMinimumDuration(0);
        progress.setValue(0);
        progress.show();
        MeshProgressDialog steps(&progress);
        StlShape loaded(&file, &steps);
        // The file's own size, in its own unit, before any conversion.
        fileSize = {loaded.maxX - loaded.minX, loaded.maxY - loaded.minY, loaded.maxZ - loaded.minZ};
        fileUnit = file.meshSource == 1 ? file.meshUnit : QString();
        // A 3MF's reader gives millimetres, whatever unit its model states;
        // STL and OBJ name no unit and are taken as inches.
        if (file.meshSource == 1) {
            for (double& side : fileSize)
                side /= modelUnitMillimetres(file.meshUnit);
            TransformMatrix toInches;
            toInches.scaleFactory(1.0 / 25.4, 1.0 / 25.4, 1.0 / 25.4);
            loaded.transform(toInches);
        }
        loaded.centerObject();
        const bool canceled = progress.wasCanceled();
        loaded.name = info.baseName();
        // A "nan" or "inf" in the file would poison every size: not a model.
        ok = file.errorText.isEmpty() && !canceled && !loaded.facets.isEmpty() && loaded.hasFiniteExtents();
        qDebug("STL dialog: read \"%s\": %d facet(s), X %.4f..%.4f  Y %.4f..%.4f  Z %.4f..%.4f%s%s",
               QFile::encodeName(path).constData(), int(loaded.facets.size()), loaded.minX, loaded.maxX,
               loaded.minY, loaded.maxY, loaded.minZ, loaded.maxZ,
               canceled ? "  [progress reported CANCELLED]" : "",
               file.errorText.isEmpty() ? "" : qPrintable(QStringLiteral("  error: ") + file.errorText));
        file.close();
        progress.close();
        if (ok) {
            _origShape = loaded;
            _shape = loaded;
            _fileSizeLabel->setText(fileSizeText(fileSize, fileUnit));
        }
    }
    if (!ok) {
        TykMessageBox::warning(this, ModelFormatError, QString(), QString(), QString(), QString(), 0, -1);
        return false;
    }
    _invert = false;
    _defaultsApplied = false;
    showShape();
    ui.raiseLowerSlider->setValue(0);
    _modelName = QFileInfo(path).baseName();
    if (QAbstractButton* next = button(QWizard::NextButton))
        next->setEnabled(true);
    return true;
}

void StlImportDialog::showShape()
{
    _view->setShape(_shape);
    ui.StlPreview->resetView();
    ui.StlPreview->updateView();
}

void StlImportDialog::set2dView()
{
    showShape();
    ui.raiseLowerSlider->setValue(0);
}

void StlImportDialog::orient(int id)
{
    TransformMatrix turn;
    switch (id) {
    case 1: turn.factory(TransformMatrix::ThreeAngles, 0, 0, 0); break;
    case 2: turn.factory(TransformMatrix::ThreeAngles, M_PI / 2, 0, 0); break;
    case 3: turn.factory(TransformMatrix::ThreeAngles, M_PI, 0, 0); break;
    case 4: turn.factory(TransformMatrix::ThreeAngles, -M_PI / 2, 0, 0); break;
    case 5: turn.factory(TransformMatrix::ThreeAngles, 0, M_PI / 2, 0); break;
    case 6: turn.factory(TransformMatrix::ThreeAngles, 0, -M_PI / 2, 0); break;
    default: break;
    }
    // Always from the model as loaded: a face pressed twice gives the same turn.
    _shape = _origShape;
    _shape.transform(turn);
    showShape();
    ui.raiseLowerSlider->setValue(0);
}

void StlImportDialog::initializePage(int id)
{
    if (id == 0)
        return;
    set3dImage();
    applyThreeDDefaults();
}

bool StlImportDialog::set3dImage()
{
    if (_shape.facets.isEmpty())
        return false;
    const double u = _unitsPerInch;
    const double dx = _shape.maxX - _shape.minX, dy = _shape.maxY - _shape.minY,
                 dz = _shape.maxZ - _shape.minZ;
    const double s = areaFactor(dx * u, dy * u);
    const double t = dz > MaxDepth ? MaxDepth / dz : 1.0;
    TransformMatrix scale;
    scale.scaleFactory(s, s, t);
    _shape.transform(scale);

    _width = _shape.maxX - _shape.minX;
    _height = _shape.maxY - _shape.minY;
    _depth = _shape.maxZ - _shape.minZ;
    ui.showSizes(_width, _height, _depth, double(CmPerInch));
    showDepthNote();

    StlShape copy = _shape;
    _pattern = copy.makePattern(StlShape::TopFace, _unitsPerInch, 1.0, true, nullptr, true, false);
    const bool empty = !_pattern.body || _pattern.width() < 2 || _pattern.height() < 2;
    qDebug(
        "STL dialog: set3dImage  shape=%d facet(s) [%.4f x %.4f x %.4f]  scale(%.4f,%.4f,%.4f) upi=%.1f -> "
        "pattern %d x %d depth %d%s",
        int(_shape.facets.size()), _width, _height, _depth, s, s, t, _unitsPerInch, _pattern.width(),
        _pattern.height(), _pattern.body ? _pattern.body->depth : 0, empty ? "   *** EMPTY ***" : "");

    const Pattern shown = makePattern();
    if (shown.body)
        _patternView->setPattern(shown);
    ui.preview->resetView();
    if (_refreshTimer)
        killTimer(_refreshTimer);
    _refreshTimer = startTimer(1, Qt::CoarseTimer);

    const int D = _pattern.body ? _pattern.body->depth : 0;
    ui.raiseLowerSlider->setRange(-D, D);
    ui.raiseLowerSlider->setSingleStep((D + 255) / 256);
    ui.raiseLowerSlider->setPageStep((D + 24) / 25);
    return true;
}

void StlImportDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != _refreshTimer) {
        QWizard::timerEvent(event);
        return;
    }
    killTimer(_refreshTimer);
    _refreshTimer = 0;
    update3dView();
}

void StlImportDialog::applyThreeDDefaults()
{
    if (_defaultsApplied)
        return;
    _defaultsApplied = true;
    if (_targetSize > 0) {
        if (_width >= _height) {
            ui.widthEdit->setText(_setSize(_targetSize));
            on_widthEdit_editingFinished();
        } else {
            ui.heightEdit->setText(_setSize(_targetSize));
            on_heightEdit_editingFinished();
        }
    } else if (_width < 6) {
        ui.widthEdit->setText(_setSize(6.0));
        on_widthEdit_editingFinished();
    }
    autoLowerToFloor();
}

void StlImportDialog::autoLowerToFloor()
{
    if (!_pattern.body || _pattern.width() <= 0 || _pattern.height() <= 0)
        return;
    const Pattern::Data* data = _pattern.body;
    const int W = _pattern.width(), H = _pattern.height();
    long long count = 0;
    long long highest = 0;
    std::vector<long long> heights;
    heights.reserve(size_t(W) * size_t(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const long long h = (long long)(data->cell(x, y));
            if (h > 0) {
                heights.push_back(h);
                ++count;
                highest = std::max(highest, h);
            }
        }
    if (count == 0 || highest <= 0)
        return;
    std::vector<long long> bins(512, 0);
    for (const long long h : heights)
        ++bins[size_t(std::min<long long>(h * 511 / highest, 511))];
    const long long threshold = (long long)(double(count) * 0.02);
    long long sum = 0;
    int j = 0;
    for (; j < 512; ++j) {
        sum += bins[size_t(j)];
        if (sum >= threshold)
            break;
    }
    const long long L = (long long)j * highest / 511;
    // A lowering that would drop every covered cell (a flat-topped model,
    // whose cells all lie in the top bin) would leave no relief at all.
    if (L >= highest)
        return;
    if (L >= 2 && L <= ui.raiseLowerSlider->maximum())
        ui.raiseLowerSlider->setValue(int(L));
}

Pattern StlImportDialog::makePattern()
{
    Pattern result = _pattern;
    if (!result.body) {
        qDebug("STL dialog: makePattern  _pattern is NULL");
        return result;
    }
    if (_invert)
        result = result.invert();
    const int raise = -ui.raiseLowerSlider->value();
    if (raise != 0) {
        result = Pattern(result, true);
        result.body->ensureFullRes();
        float* grid = result.body->grid;
        const long long cells = (long long)result.width() * result.height();
        float highest = 0;
        for (long long i = 0; grid && i < cells; ++i) {
            if (grid[i] == 0.0f)
                continue;
            grid[i] = std::clamp(grid[i] + float(raise), 0.0f, Pattern::FullScale);
            highest = std::max(highest, grid[i]);
        }
        result.body->renewSerial();
        const int top = int(std::ceil(highest));
        if (top > result.body->depth)
            result.setDepth(top);
    }
    if (ui.roundEdgesCheckBox->isChecked())
        result = result.roundEdges();
    qDebug("STL dialog: makePattern  invert=%d raise=%d roundEdges=%d -> %d x %d depth %d", int(_invert),
           raise, int(ui.roundEdgesCheckBox->isChecked()), result.width(), result.height(),
           result.body ? result.body->depth : 0);
    return result;
}

void StlImportDialog::doRaise()
{
    ui.raiseLowerSlider->setValue(ui.raiseLowerSlider->value() - ui.raiseLowerSlider->singleStep());
}

void StlImportDialog::doLower()
{
    ui.raiseLowerSlider->setValue(ui.raiseLowerSlider->value() + ui.raiseLowerSlider->singleStep());
}

void StlImportDialog::doCenter()
{
    ui.raiseLowerSlider->setValue(0);
}

void StlImportDialog::doRaiseLower(int)
{
    update3dView();
}

void StlImportDialog::update3dView()
{
    const Pattern shown = makePattern();
    if (shown.body)
        _patternView->setPattern(shown);
}

void StlImportDialog::doInvert()
{
    _invert = !_invert;
    // The same part of the relief stays raised.
    ui.raiseLowerSlider->setValue(-ui.raiseLowerSlider->value());
    update3dView();
}

void StlImportDialog::on_widthEdit_editingFinished()
{
    ui.applySide(true, &_width, &_height, _locked, double(CmPerInch), [this] { return validate(); });
}

void StlImportDialog::on_heightEdit_editingFinished()
{
    ui.applySide(false, &_width, &_height, _locked, double(CmPerInch), [this] { return validate(); });
}

void StlImportDialog::on_depthEdit_editingFinished()
{
    if (validate())
        _depth = _getSize(ui.depthEdit->text());
}

void StlImportDialog::lockedChanged()
{
    _locked = ui.lockAspectButton->isChecked();
}

void StlImportDialog::on_unitsButtonGroup_buttonClicked(QAbstractButton*)
{
    ui.showSizes(_width, _height, _depth, double(CmPerInch));
    showDepthNote();
}

void StlImportDialog::showDepthNote()
{
    // A millionth of an inch over is the rounding of the mesh's scaling, not
    // a relief deeper than the board.
    if (!(_boardThickness > 0) || !(_depth > _boardThickness + 1e-6)) {
        _depthNoteLabel->clear();
        _depthNoteLabel->hide();
        return;
    }
    const QString unit = ui.cmRadioButton->isChecked() ? tr("cm") : tr("in");
    _depthNoteLabel->setText(
        tr("<font color=\"red\">Deeper than the board: the relief is %1 %3 deep and the open board %2 %3 "
           "thick, so its deepest parts would cut through.</font>")
            .arg(_setSize(_depth), _setSize(_boardThickness), unit));
    _depthNoteLabel->show();
}

bool StlImportDialog::validate()
{
    const double h = _getSize(ui.heightEdit->text());
    const double w = _getSize(ui.widthEdit->text());
    const double d = _getSize(ui.depthEdit->text());
    const double u = _unitsPerInch;
    // Counted in whole cells as the rasteriser counts them: a size just
    // under the limit by area can still be over it in cells.
    if (!ui.checkSize(!(w * (h * u) * u <= MaxCells) || !withinCells(w * u, h * u), w, h, d, u, MaxDepth))
        return false;
    if (_shape.facets.isEmpty())
        return true;
    const double dx = _shape.maxX - _shape.minX, dy = _shape.maxY - _shape.minY,
                 dz = _shape.maxZ - _shape.minZ;
    // A model without extent along an axis cannot be stretched to a size:
    // the factor would be unbounded. Its edits stay unapplied.
    if (!(dx > 0) || !(dy > 0) || !(dz > 0))
        return false;
    TransformMatrix scale;
    scale.scaleFactory(w / dx, h / dy, d / dz);
    _shape.transform(scale);
    set3dImage();
    return true;
}

void StlImportDialog::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter finish editing a size; they never press Next or Finish.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QWizard::keyPressEvent(event);
}

bool StlImportDialog::validateCurrentPage()
{
    if (currentId() == 0)
        return !_modelName.isEmpty();
    const Pattern made = makePattern();
    _pattern = made.trim();
    const bool empty = !_pattern.body || _pattern.width() < 2 || _pattern.height() < 2;
    qDebug("STL dialog: finish  makePattern %d x %d -> trim %d x %d%s", made.width(), made.height(),
           _pattern.width(), _pattern.height(), empty ? "   *** EMPTY ***" : "");
    return true;
}
