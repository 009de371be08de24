// Laser materials: photos, the settings-store form and the project record.
#include "carving/LaserMaterial.h"

#include "core/Fio.h"
#include "core/TykSettings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Holds a laser material in two stored forms: a settings group with the photo in a file beside it,
// and a project record with the photo inside. The photo's file name is derived from the material's
// name through key(), so the name has to be known before the photo can be found. Photos are kept
// as encoded bytes and decoded only on request. The project record has no field tags, so saveTo
// and loadFrom must keep the same field order, and the version tells the reader which later fields
// are present.
QString LaserMaterial::key(const QString& name)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_]"));
    QString k = name;
    return k.replace(other, QStringLiteral("_"));
}

QString LaserMaterial::photoDir()
{
    return TykSettings::libraryDir() + QStringLiteral("/Laser Materials");
}

QString LaserMaterial::photoFilePath() const
{
    // Without a name there is no file, and both settings methods take the empty path as a sign to
    // leave photos alone.
    if (name.isEmpty())
        return QString();
    return photoDir() + QLatin1Char('/') + key(name) + QStringLiteral(".jpg");
}

QImage LaserMaterial::photoImage() const
{
    if (photo.isEmpty())
        return QImage();
    // The format is detected from the bytes themselves, which matters because PNG data is also
    // stored under the .jpg name.
    return QImage::fromData(photo);
}

bool LaserMaterial::setPhotoFromImage(const QImage& image, const QString& fileName)
{
    if (image.isNull())
        return false;
    QImage scaled = image;
    // Larger images are fitted into a 1600 x 1600 box, so 3200 x 1000 becomes 1600 x 500. Smaller
    // ones are not enlarged.
    if (image.width() > 1600 || image.height() > 1600)
        scaled = image.scaled(1600, 1600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so images with one go to PNG instead.
    const bool ok = scaled.hasAlphaChannel() ? scaled.save(&buffer, "PNG") : scaled.save(&buffer, "JPG", 85);
    if (!ok || bytes.isEmpty())
        return false;
    // The members change only after encoding has succeeded; a failure keeps the previous photo and
    // its name.
    photo = bytes;
    photoName = fileName;
    return true;
}

bool LaserMaterial::setPhotoFromFile(const QString& path, QString* error)
{
    const QString fileName = QFileInfo(path).fileName();
    QImageReader reader(path);
    // Has to be set before read(): the orientation stored in the file is applied to the pixels, as
    // the image is encoded anew afterwards.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = QCoreApplication::translate("LaserMaterial", "\"%1\" is not an image this build can read.")
                         .arg(fileName);
        return false;
    }
    if (!setPhotoFromImage(image, fileName)) {
        if (error)
            *error = QCoreApplication::translate("LaserMaterial", "Could not store that image.");
        return false;
    }
    return true;
}

// With minPower 10 and a power of 40 the result is 0.25. A floor at or above the power loses the
// whole range (1.0), while an unmeasured floor or no power counts as no loss.
double LaserMaterial::lostTone(int power) const
{
    if (minPower <= 0 || power <= 0)
        return 0.0;
    if (minPower < power)
        return double(minPower) / double(power);
    return 1.0;
}

// Turns the pass count back into the depth the record has a slot for: 0.12 thick in 3 passes gives
// 0.04. loadFrom does the reverse for versions up to 25.
float LaserMaterial::_legacyCutPassDepth() const
{
    if (cutPasses > 0)
        return thickness > 0 ? thickness / float(cutPasses) : 0.0f;
    return thickness;
}

void LaserMaterial::saveToSettings(TykSettings& s, const QString& group) const
{
    s.beginGroup(group);
    s.setValue(QStringLiteral("name"), name);
    s.setValue(QStringLiteral("description"), description);
    s.setValue(QStringLiteral("thickness"), double(thickness));
    s.setValue(QStringLiteral("kerf"), double(kerf));
    s.setValue(QStringLiteral("photoName"), photoName);
    s.setValue(QStringLiteral("minPower"), minPower);

    // The photo bytes go to the file, not into the settings. A material without a photo deletes
    // the file, or the next load would bring the old picture back.
    const QString path = photoFilePath();
    if (!path.isEmpty()) {
        if (!photo.isEmpty()) {
            QDir().mkpath(photoDir());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(photo);
        } else {
            QFile::remove(path);
        }
    }

    s.beginGroup(QStringLiteral("etch"));
    s.setValue(QStringLiteral("power"), etch.power);
    s.setValue(QStringLiteral("speed"), double(etch.speed));
    s.endGroup();
    s.beginGroup(QStringLiteral("cut"));
    s.setValue(QStringLiteral("power"), cut.power);
    s.setValue(QStringLiteral("speed"), double(cut.speed));
    s.setValue(QStringLiteral("passes"), cutPasses);
    s.endGroup();
    s.beginGroup(QStringLiteral("raster"));
    s.setValue(QStringLiteral("power"), raster.power);
    s.setValue(QStringLiteral("speed"), double(raster.speed));
    s.setValue(QStringLiteral("stepOver"), double(stepOver));
    s.setValue(QStringLiteral("passes"), rasterPasses);
    s.setValue(QStringLiteral("focusDepth"), double(focusDepth));
    s.setValue(QStringLiteral("overscan"), double(overscan));
    s.endGroup();
    s.endGroup();
}

void LaserMaterial::loadFromSettings(TykSettings& s, const QString& group)
{
    *this = LaserMaterial();
    s.beginGroup(group);
    name = s.value(QStringLiteral("name")).toString();
    description = s.value(QStringLiteral("description")).toString();
    thickness = s.value(QStringLiteral("thickness"), 0.125).toFloat();
    kerf = s.value(QStringLiteral("kerf"), 0.008).toFloat();
    photoName = s.value(QStringLiteral("photoName")).toString();
    // The stored value is forced into 0 to 100 percent.
    minPower = std::clamp(s.value(QStringLiteral("minPower"), 0).toInt(), 0, 100);

    // Depends on the name read above; with an empty name no photo is looked for.
    const QString path = photoFilePath();
    QFile file(path);
    // A photo larger than any record may hold is left out, as the record
    // reader would refuse it.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() <= MaxPhotoBytes)
        photo = file.readAll();

    // The field's current value serves as the fallback. Since the object was reset at the start, a
    // missing entry leaves the class default in place.
    auto readInt = [&](const char* k, int& field) { field = s.value(QLatin1String(k), field).toInt(); };
    auto readFloat = [&](const char* k, float& field) {
        field = s.value(QLatin1String(k), double(field)).toFloat();
    };
    s.beginGroup(QStringLiteral("etch"));
    readInt("power", etch.power);
    readFloat("speed", etch.speed);
    s.endGroup();
    s.beginGroup(QStringLiteral("cut"));
    readInt("power", cut.power);
    readFloat("speed", cut.speed);
    readInt("passes", cutPasses);
    s.endGroup();
    s.beginGroup(QStringLiteral("raster"));
    readInt("power", raster.power);
    readFloat("speed", raster.speed);
    readFloat("stepOver", stepOver);
    readInt("passes", rasterPasses);
    readFloat("focusDepth", focusDepth);
    readFloat("overscan", overscan);
    s.endGroup();
    s.endGroup();
}

// Writes the newest layout in full. The pass depth is written although newer readers take the pass
// count instead, and the 0.0 fills the slot that loadFrom reads as reserved. The photo's size
// comes before its bytes, and a size of 0 is followed by none.
bool LaserMaterial::saveTo(Fio* fio) const
{
    return fio->writeString(name) && fio->writeString(description) &&
           fio->writeShort(static_cast<short>(etch.power)) && fio->writeFloat(etch.speed) &&
           fio->writeShort(static_cast<short>(cut.power)) && fio->writeFloat(cut.speed) &&
           fio->writeFloat(_legacyCutPassDepth()) && fio->writeShort(static_cast<short>(raster.power)) &&
           fio->writeFloat(raster.speed) && fio->writeFloat(stepOver) && fio->writeFloat(0.0) &&
           fio->writeFloat(focusDepth) && fio->writeFloat(thickness) && fio->writeFloat(kerf) &&
           fio->writeInt(cutPasses) && fio->writeInt(rasterPasses) && fio->writeFloat(overscan) &&
           fio->writeString(photoName) && fio->writeInt(static_cast<int>(photo.size())) &&
           (photo.isEmpty() || fio->writeData(photo.constData(), static_cast<int>(photo.size()))) &&
           fio->writeShort(static_cast<short>(std::clamp(minPower, 0, 100)));
}

// Reads fields in the order saveTo writes them and stops at the first failure, which can leave the
// object partly filled. Fields newer than the version keep the values they had before the call.
bool LaserMaterial::loadFrom(Fio* fio, int version)
{
    unsigned int etchPower = 0, cutPower = 0, rasterPower = 0;
    float legacyDepth = 0;
    double reserved = 0;
    if (!fio->readString(&name) || !fio->readString(&description) || !fio->readShort(&etchPower) ||
        !fio->readFloat(&etch.speed) || !fio->readShort(&cutPower) || !fio->readFloat(&cut.speed) ||
        !fio->readFloat(&legacyDepth) || !fio->readShort(&rasterPower) || !fio->readFloat(&raster.speed) ||
        !fio->readFloat(&stepOver) || !fio->readFloat(&reserved) || !fio->readFloat(&focusDepth))
        return false;
    etch.power = int(etchPower);
    cut.power = int(cutPower);
    raster.power = int(rasterPower);
    if (version >= 25 && (!fio->readFloat(&thickness) || !fio->readFloat(&kerf)))
        return false;
    if (version >= 26 && (!fio->readInt(&cutPasses) || !fio->readInt(&rasterPasses) || !fio->readFloat(&overscan)))
        return false;
    if (version >= 27) {
        int count = 0;
        if (!fio->readString(&photoName) || !fio->readInt(&count))
            return false;
        // Checked before any photo byte is read, so a bad count cannot drive the loop below.
        if (count < 0 || count > MaxPhotoBytes) {
            fio->setError(QStringLiteral("Laser material photo too large"));
            return false;
        }
        // Read in steps so that a truncated stream fails before a large
        // buffer is made.
        QByteArray bytes;
        char chunk[4096];
        for (int done = 0; done < count;) {
            // A count of 10000 is read as 4096, 4096 and 1808 bytes.
            const int n = std::min<int>(count - done, sizeof chunk);
            if (!fio->readData(chunk, n))
                return false;
            bytes.append(chunk, n);
            done += n;
        }
        photo = bytes;
    }
    if (version >= 28) {
        unsigned int power = 0;
        if (!fio->readShort(&power))
            return false;
        minPower = int(power);
    }
    // These versions carry a depth per pass and no count. Thickness 0.125 at depth 0.05 gives 2.5,
    // rounded up to 3 passes so that the cut goes right through.
    if (version <= 25) {
        cutPasses = legacyDepth > 0 && thickness > 0 ? int(std::ceil(thickness / legacyDepth)) : 1;
        rasterPasses = 1;
    }
    // Whatever the record held, a loaded material has at least one pass of each kind.
    cutPasses = std::max(cutPasses, 1);
    rasterPasses = std::max(rasterPasses, 1);
    minPower = std::min(minPower, 100);
    project = true;
    return true;
}
