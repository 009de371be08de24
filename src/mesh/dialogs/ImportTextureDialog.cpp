// The tracing picture import: taking the picture, the linked scale, length and
// width, units, and the texture made on OK.
#include "mesh/dialogs/ImportTextureDialog.h"

#include "core/TykSettings.h"
#include "core/dialogs/TykMessageBox.h"
#include "mesh/ImageRelief.h"
#include "widgets/Help.h"
#include "widgets/ImageEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

ImportTextureDialog::ImportTextureDialog(QWidget* parent, const char*, bool)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    depthLineEdit->setText(QStringLiteral("0.75"));
    _setDblRange(depthLineEdit, 0.125, 5, 3, false);
    depthLineEdit->setToolTip(tr("Range is %1 to %2").arg(0.125, 0, 'f', 3).arg(5.0, 0, 'f', 3));
    // The dialog filters its own events, so eventFilter sees a key press before QDialog's own
    // handler does.
    installEventFilter(this);
    instructionText = msgTextLabel->text();
    connect(_2dva, &ImageEdit::areaChanged, this, &ImportTextureDialog::areaChanged);
    // Nothing to make a board of until a picture is taken.
    okPushButton->setEnabled(false);
}

// Four significant digits: 10 inches show as 25.4 in centimetres, a third of an inch as 0.3333.
QString ImportTextureDialog::_shown(double inches) const
{
    return QString::number(cmRadioButton->isChecked() ? inches * CmPerInch : inches, 'g', 4);
}

// Reads the edit in the unit chosen now. Text that is no number counts as 0, which _accepted then
// refuses.
double ImportTextureDialog::_inches(const QLineEdit* edit) const
{
    const double value = edit->text().trimmed().toDouble();
    return cmRadioButton->isChecked() ? value / CmPerInch : value;
}

bool ImportTextureDialog::_accepted(QLineEdit* edit, double value)
{
    // A NaN fails this test too.
    if (value > 0)
        return true;
    edit->setFocus();
    edit->selectAll();
    return false;
}

void ImportTextureDialog::setImage(QImage& image)
{
    if (!image.isNull()) {
        picture = image;
        _2dva->setImage(image, _2dva->size(), 0, 0);
        // The natural size comes from the selected area, not the whole picture: 256 x 128 pixels
        // at 128 per inch give 2 x 1 inches. The scale is left alone, so a new picture takes over
        // the scale of the one before.
        const QRect area = _2dva->selectedArea();
        naturalLength = double(area.width()) / pixelsPerInch;
        naturalWidth = double(area.height()) / pixelsPerInch;
        okPushButton->setEnabled(true);
        updateControls();
    }
    updateMsgLabel();
}

void ImportTextureDialog::updateControls()
{
    widthLineEdit->setText(_shown(naturalLength * scale));
    heightLineEdit->setText(_shown(naturalWidth * scale));
    scaleEdit->setText(QString::number(scale, 'g', 4));
}

void ImportTextureDialog::updateMsgLabel()
{
    QPalette palette = msgTextLabel->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white, Qt::SolidPattern));
    msgTextLabel->setPalette(palette);
    // Without this the label would not paint the white Window brush behind its text.
    msgTextLabel->setAutoFillBackground(true);
    msgTextLabel->setText(instructionText);
}

void ImportTextureDialog::on_unitsButtonGroup_buttonClicked(QAbstractButton*)
{
    // The button has already switched, so text still in the old unit must not be read here; the
    // edits are rewritten from stored inches. The depth is not linked to the scale, so it is
    // converted separately.
    updateControls();
    depthLineEdit->setText(_shown(depth));
}

void ImportTextureDialog::on_widthLineEdit_editingFinished()
{
    const double entered = _inches(widthLineEdit);
    // naturalLength is 0 until a picture is taken, and dividing by it would make the scale
    // infinite. Otherwise a typed length only sets the scale: 3 typed for a natural 2 gives 1.5,
    // and the width follows.
    if (!_accepted(widthLineEdit, entered) || !(naturalLength > 0))
        return;
    scale = entered / naturalLength;
    updateControls();
}

void ImportTextureDialog::on_heightLineEdit_editingFinished()
{
    const double entered = _inches(heightLineEdit);
    if (!_accepted(heightLineEdit, entered) || !(naturalWidth > 0))
        return;
    // Both sides share one scale, so the side entered last decides the other.
    scale = entered / naturalWidth;
    updateControls();
}

void ImportTextureDialog::on_scaleEdit_editingFinished()
{
    const double entered = scaleEdit->text().trimmed().toDouble();
    if (!_accepted(scaleEdit, entered))
        return;
    scale = entered;
    updateControls();
}

void ImportTextureDialog::on_depthLineEdit_editingFinished()
{
    const double entered = _inches(depthLineEdit);
    // A refused depth leaves the last good one stored.
    if (_accepted(depthLineEdit, entered))
        depth = entered;
}

void ImportTextureDialog::areaChanged(const QRect& area)
{
    naturalLength = double(area.width()) / pixelsPerInch;
    naturalWidth = double(area.height()) / pixelsPerInch;
    updateControls();
    // A selection the view already holds is not sent back to it. At 128 pixels per inch the
    // division is exact in a double, so the products are whole pixel counts again and int() cuts
    // nothing off.
    if (_2dva->selectedArea() != area)
        _2dva->updateSelection(int(naturalLength * pixelsPerInch), int(naturalWidth * pixelsPerInch));
}

void ImportTextureDialog::on_clipboardPushButton_clicked()
{
    // A clipboard without a picture gives a null image, which setImage passes over.
    QImage image = QApplication::clipboard()->image(QClipboard::Clipboard);
    setImage(image);
}

void ImportTextureDialog::on_filePushButton_clicked()
{
    TykSettings settings;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Import Image"), settings.getLastDir(TykSettings::Image),
        tr("Images (*.bmp *.jpg *.jpeg *.png *.mng *.gif *.xpm);;All Files (*)"));
    // A cancelled dialog gives an empty path. The file is remembered only once it has loaded.
    if (!path.isEmpty() && openImageFile(path))
        settings.setLastFile(QFileInfo(path), TykSettings::Image);
}

bool ImportTextureDialog::openImageFile(const QString& path)
{
    QImage image = ImageRelief::readPicture(path);
    if (image.isNull()) {
        TykMessageBox::warning(this, ImageRelief::FormatErrorMessage, QString(), QString(), QString(),
                               QString(), 0, -1);
        return false;
    }
    setImage(image);
    return true;
}

bool ImportTextureDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Moving the focus ends the current edit as Tab would. Returning true keeps the key
            // from QDialog, where it would press the default button.
            focusNextPrevChild(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ImportTextureDialog::on_helpPushButton_clicked()
{
    Help::showTopic(Help::TracingImage);
}

void ImportTextureDialog::on_cancelPushButton_clicked()
{
    reject();
}

TextureLimits ImportTextureDialog::textureLimits()
{
    TextureLimits limits;
    // Declared before the context so that it is destroyed after it.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        qDebug("Tracing picture: no OpenGL context; assuming non-power-of-two textures up to %d pixels",
               TextureLimits::AssumedMaxSize);
        return limits;
    }
    QOpenGLFunctions* gl = context.functions();
    const auto text = [gl](GLenum name) {
        // glGetString answers null on an error; an empty text then stands in.
        const auto* s = reinterpret_cast<const char*>(gl->glGetString(name));
        return QByteArray(s ? s : "");
    };
    // "2.1 Mesa" splits at the point into "2" and the rest, so major is 2. A text such as "OpenGL
    // ES 3.2" does not start with a plain number: whole stays false and the extension list
    // decides.
    const QList<QByteArray> version = text(GL_VERSION).split('.');
    bool whole = false;
    const int major = version.isEmpty() ? 0 : version.first().trimmed().toInt(&whole);
    limits.nonPowerOfTwo =
        (whole && major >= 2) || text(GL_EXTENSIONS).contains("GL_ARB_texture_non_power_of_two");
    GLint most = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    if (most > 0)
        limits.maxSize = most;
    else
        qDebug("Tracing picture: no largest texture size; assuming %d pixels", TextureLimits::AssumedMaxSize);
    context.doneCurrent();
    return limits;
}

void ImportTextureDialog::on_okPushButton_clicked()
{
    if (picture.isNull())
        return;
    // The board takes the sizes the edits show, not the scale times the natural size. The checks
    // below stop at the first refused entry, so the focus lands on that one.
    const double typedLength = _inches(widthLineEdit), typedWidth = _inches(heightLineEdit),
                 typedDepth = _inches(depthLineEdit);
    // A board needs a size: every value above 0, or the entry keeps the focus.
    if (!_accepted(scaleEdit, scaleEdit->text().trimmed().toDouble()) ||
        !_accepted(widthLineEdit, typedLength) || !_accepted(heightLineEdit, typedWidth) ||
        !_accepted(depthLineEdit, typedDepth))
        return;
    const QImage made = prepareTracingTexture(picture, _2dva->selectedArea(), scale, textureLimits());
    if (made.isNull())
        return;
    // Results are stored only once the texture exists; a failure before this leaves the dialog
    // open and its earlier results untouched.
    texture = made;
    length = typedLength;
    width = typedWidth;
    depth = typedDepth;
    accept();
}
