// What every sender to the AI relief service shares: the endpoint setting,
// the keys each request carries (version, account token, computer id), the
// refused-token and credit conventions of its replies, and the careful
// reading of what it sends back (base64 results, pictures), which is outside
// input.
#pragma once

#include "web/NetworkManager.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>

class AiRelief {
public:
    static const char* const EndpointKey; // "genpattern/stl_endpoint"
    static const QString DefaultEndpoint;
    // Shown when the endpoint may not carry the token (nothing is sent).
    static const QString NotSecure;
    // The most a result may hold: a downloaded model, and everything else
    // (base64 results, pictures, balance replies).
    static constexpr qint64 ModelCap = qint64(512) * 1024 * 1024;
    static constexpr qint64 ResultCap = NetworkManager::DefaultReplyCap;
    // A picture of the service is never larger than this many pixels.
    static constexpr qint64 MaxPicturePixels = qint64(64) * 1024 * 1024;

    // The assistant's and the credit bar's pictures (":/Gimbelot Avatar",
    // ":/Generate Pattern"): a static library's resources are linked in only
    // when asked for.
    static void registerPictures();

    // The setting, read afresh at each call.
    static QString endpoint();
    // "version" (unless left out), "token" and "cid" of the signed-in account
    // (when the account exists), after the request's own keys.
    static void addCommonKeys(VariantMap& request, bool withVersion = true);
    // The reply's "error" names a refused account token ("sign in", any case).
    static bool refusedToken(const VariantMap& reply);
    // One decimal, a trailing ".0" dropped: 12, 7.5.
    static QString formatCredits(double amount);
    // Strict base64 within ResultCap; empty with ok false for anything else
    // (not a text, a bad character, too long).
    static QByteArray decodeBase64(const QVariant& value, bool* ok = nullptr);
    // A picture in any format the image reader knows, refused (null) when it
    // does not decode or claims more than MaxPicturePixels.
    static QImage decodeImage(const QByteArray& bytes, bool autoTransform = false);
    static QImage readImageFile(const QString& path);
    // Writes the whole file or nothing (a temporary file renamed into place).
    static bool writeFile(const QString& path, const QByteArray& bytes);
};
