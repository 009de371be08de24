/*
 * Bad input is answered with an empty value or false, so callers must test the result.
 * decodeBase64 and both picture readers check the size before they decode; the readers share
 * readChecked and differ in their source and in who chooses the auto-transform. No state is kept
 * between calls: the endpoint and the account's keys are looked up each time.
 */
#include "account/dialogs/AiRelief.h"

#include "account/AccountManager.h"
#include "account/GoogleSignIn.h"
#include "core/AccountService.h"
#include "core/TykSettings.h"
#include "core/Version.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

const char* const AiRelief::EndpointKey = "genpattern/stl_endpoint";
const QString AiRelief::NotSecure = QStringLiteral("The AI service address is not secure.");
const QString AiRelief::DefaultEndpoint = QStringLiteral("https://ai.hobbelstane.com/genpattern_stl.php");

void AiRelief::registerPictures()
{
    Q_INIT_RESOURCE(accountdialogs);
}

QString AiRelief::endpoint()
{
    return TykSettings().value(QLatin1String(EndpointKey), DefaultEndpoint).toString();
}

void AiRelief::addCommonKeys(VariantMap& request, bool withVersion)
{
    if (withVersion)
        request.insert(QStringLiteral("version"), QString::fromLatin1(Version::fullVersionOrEmpty()));
    if (!AccountService::instance())
        return;
    AccountManager* account = AccountManager::getInstance();
    // The token first: fetching it may also bring the computer id.
    const QString token = account->assistantToken();
    request.insert(QStringLiteral("token"), token);
    request.insert(QStringLiteral("cid"), account->assistantCid());
}

bool AiRelief::refusedToken(const VariantMap& reply)
{
    return reply.value(QStringLiteral("error")).toString().contains(QLatin1String("sign in"), Qt::CaseInsensitive);
}

QString AiRelief::formatCredits(double amount)
{
    // Rounding comes before the test of the ending, so 12.04 turns into "12.0" and then "12",
    // while 7.5 stays "7.5".
    QString text = QString::number(amount, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QByteArray AiRelief::decodeBase64(const QVariant& value, bool* ok)
{
    if (ok)
        *ok = false;
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    // Four characters carry three bytes.
    if (text.size() / 4 * 3 > ResultCap)
        return {};
    // toLatin1 turns a character outside Latin-1 into "?", which is not base64 either, so the
    // strict decoder still refuses the text.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    if (ok)
        *ok = true;
    return decoded.decoded;
}

namespace {

QImage readChecked(QImageReader& reader, bool autoTransform)
{
    reader.setAutoTransform(autoTransform);
    const QSize size = reader.size();
    // The size is asked for before the pixels are read, so an oversized picture is never decoded.
    // 8192 x 8192 is exactly the limit and passes; 8193 x 8192 is refused. The product is 64-bit
    // because two large int sides could overflow.
    if (!size.isValid() || qint64(size.width()) * size.height() > AiRelief::MaxPicturePixels)
        return {};
    return reader.read();
}

} // namespace

QImage AiRelief::decodeImage(const QByteArray& bytes, bool autoTransform)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return readChecked(reader, autoTransform);
}

QImage AiRelief::readImageFile(const QString& path)
{
    QImageReader reader(path);
    return readChecked(reader, true);
}

bool AiRelief::writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // After a short write the old file at this path stays as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
