/*
 * Asks where a set of laser settings should go, into the material or onto the selection, and lets
 * a photo be chosen for the material. The constructor copies the material's name and photo, so
 * nothing here writes to the material; the results are read back through the getters. Switching
 * the target runs targetChanged(), which enables or greys the photo and name widgets.
 * choosePhoto() replaces the stored bytes and redraws them through showPhoto(), and accept() keeps
 * the dialog open while a save has no name.
 */
#include "laser/dialogs/LaserUseSettingsDialog.h"

#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

LaserUseSettingsDialog::LaserUseSettingsDialog(const LaserSettings& settings, const LaserMaterial& material,
                                               bool allowApply, QWidget* parent)
    : QDialog(parent), _ownName(material.name), _photoData(material.photo), _photoName(material.photoName)
{
    setWindowTitle(tr("Use These Settings"));
    auto* top = new QVBoxLayout(this);
    // The label shows rich text, so the description is escaped; a "<" in it would otherwise be
    // taken for the start of a tag.
    auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(settings.describe().toHtmlEscaped()), this);
    heading->setWordWrap(true);
    top->addWidget(heading);
    _save = new QRadioButton(material.name.isEmpty() ? tr("Save into the material")
                                                     : tr("Save into the material \"%1\"").arg(material.name),
                             this);
    _save->setChecked(true);
    top->addWidget(_save);
    // A material without a name is not kept by the library nor by the
    // project, so settings saved into it need a name to survive.
    if (material.name.isEmpty()) {
        _name = new QLineEdit(this);
        _name->setPlaceholderText(tr("Material name"));
        top->addWidget(_name);
    }
    _apply = new QRadioButton(tr("Apply to what is selected"), this);
    _apply->setEnabled(allowApply);
    top->addWidget(_apply);
    auto* box = new QGroupBox(tr("Photo of the test burn"), this);
    auto* boxLayout = new QVBoxLayout(box);
    _photo = new QLabel(box);
    _photo->setMinimumSize(220, 150);
    _photo->setAlignment(Qt::AlignCenter);
    _photo->setFrameStyle(QFrame::StyledPanel);
    _choose = new QPushButton(tr("Choose Photo..."), box);
    boxLayout->addWidget(_photo);
    boxLayout->addWidget(_choose);
    top->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &LaserUseSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LaserUseSettingsDialog::reject);
    top->addWidget(buttons);
    // Both radio buttons have the dialog as parent and so exclude each other: checking one
    // unchecks the other, and the signal of _save alone reports either change.
    connect(_save, &QRadioButton::toggled, this, &LaserUseSettingsDialog::targetChanged);
    connect(_choose, &QPushButton::clicked, this, &LaserUseSettingsDialog::choosePhoto);
    showPhoto();
    // _save was checked before its signal was connected, so the first state is set by hand.
    targetChanged();
}

int LaserUseSettingsDialog::target() const
{
    return _apply->isChecked() ? 1 : 0;
}

QString LaserUseSettingsDialog::materialName() const
{
    // The edit exists only for a material without a name. Trimming makes a name of blanks count as
    // empty in accept().
    return _name ? _name->text().trimmed() : _ownName;
}

void LaserUseSettingsDialog::targetChanged()
{
    const bool saving = _save->isChecked();
    _photo->setEnabled(saving);
    _choose->setEnabled(saving);
    if (_name)
        _name->setEnabled(saving);
}

void LaserUseSettingsDialog::showPhoto()
{
    const QImage image = QImage::fromData(_photoData);
    if (image.isNull()) {
        _photo->setPixmap(QPixmap());
        _photo->setText(tr("None yet"));
        return;
    }
    _photo->setText(QString());
    // Scaled to fit inside the label without distortion: in a label of 220 by 150, an 800 by 400
    // photo becomes 220 by 110.
    _photo->setPixmap(QPixmap::fromImage(image.scaled(_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void LaserUseSettingsDialog::choosePhoto()
{
    TykSettings settings;
    const QString path = Prompts::instance().openFileName(
        this, tr("Photo of the Test Burn"), settings.getLastDir(TykSettings::Image),
        tr("Images (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.webp);;All files (*)"));
    if (path.isEmpty())
        return;
    // The file is loaded into a temporary material, so a failed read leaves the photo shown
    // before, its name and _photoChanged as they were.
    LaserMaterial holder;
    QString error;
    if (!holder.setPhotoFromFile(path, &error)) {
        Prompts::instance().box(Prompts::Kind::Warning, this, windowTitle(), error, {tr("OK")});
        return;
    }
    settings.setLastFile(QFileInfo(path), TykSettings::Image);
    _photoData = holder.photo;
    _photoName = holder.photoName;
    _photoChanged = true;
    showPhoto();
}

void LaserUseSettingsDialog::accept()
{
    // Applying to the selection needs no name, so only a save is held back.
    if (target() == 0 && materialName().isEmpty()) {
        Prompts::instance().box(Prompts::Kind::Warning, this, windowTitle(),
                                tr("Give the material a name before saving it."), {tr("OK")});
        if (_name)
            _name->setFocus();
        return;
    }
    QDialog::accept();
}
