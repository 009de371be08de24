// The store site's template routes: ownership only for credentials sent as
// headers, downloads refused without a sign-in or ownership, and the
// writing assistant's multipart form.
#include "SignedInService.h"

#include "platform/webservice/TemplateStoreRoutes.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {

class TemplateStoreRoutesTest : public SignedInService {
protected:
    // A GET with the given headers, answered on this thread.
    WebServiceProcess::Reply get(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        WebServiceProcess::Reply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        delete reply;
        return out;
    }
    static QStringList owned(const QJsonObject& listing)
    {
        QStringList out;
        for (const QJsonValue& v : listing.value(QStringLiteral("templates")).toArray())
            if (v.toObject().value(QStringLiteral("owned")).toBool())
                out << v.toObject().value(QStringLiteral("title")).toString();
        return out;
    }
};

TEST_F(TemplateStoreRoutesTest, OwnershipComesWithHeaderCredentialsOnly)
{
    const QUrl listing = service.url(TemplateStoreRoutes::ListingPath);
    const QJsonObject signedIn =
        get(listing, {{"Authorization", "Bearer " + token.toUtf8()}, {"X-HB-Customer", cid.toUtf8()}}).json();
    EXPECT_TRUE(signedIn.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(owned(signedIn), QStringList({"House Number", "Ripple Plaque", "Heritage Crest", "Spring Wreath"}));

    QUrl inQuery = listing;
    inQuery.setQuery(QStringLiteral("cid=%1&token=%2").arg(cid, token));
    EXPECT_TRUE(owned(get(inQuery, {}).json()).isEmpty());
    EXPECT_TRUE(owned(get(listing, {{"Authorization", "Bearer wrong"}, {"X-HB-Customer", cid.toUtf8()}}).json())
                    .isEmpty());
    // Drafts only for the customer.
    EXPECT_EQ(get(listing, {}).json().value(QStringLiteral("templates")).toArray().size(), 5);
}

TEST_F(TemplateStoreRoutesTest, Downloads)
{
    auto download = [this](const QString& t, int id) {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("cid"), cid);
        form.addQueryItem(QStringLiteral("token"), t);
        form.addQueryItem(QStringLiteral("id"), QString::number(id));
        return WebServiceProcess::send("POST", service.url(TemplateStoreRoutes::DownloadPath),
                                       form.query(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded");
    };
    const WebServiceProcess::Reply notOwned = download(token, 104);
    EXPECT_EQ(notOwned.status, 403);
    EXPECT_EQ(notOwned.json().value(QStringLiteral("error")).toString(), "Not owned");
    EXPECT_EQ(download(QStringLiteral("nope"), 101).status, 403);
    // The build puts the shipped house number in the stand-in's downloads.
    const WebServiceProcess::Reply owned = download(token, 101);
    ASSERT_EQ(owned.status, 200);
    EXPECT_TRUE(owned.body.startsWith("TYKB"));
    const QJsonObject manifest =
        QJsonDocument::fromJson(QByteArray::fromBase64(owned.header("X-HB-Template-Manifest"))).object();
    EXPECT_EQ(manifest.value(QStringLiteral("name")).toString(), "House Number");
    EXPECT_TRUE(owned.header("X-HB-Template-Thumb").endsWith("/template-thumb/101.png"));
    // Owned, but the store has no file for it.
    EXPECT_EQ(download(token, 103).status, 404);
    const WebServiceProcess::Reply picture =
        WebServiceProcess::send("GET", service.url(TemplateStoreRoutes::ThumbPrefix + QStringLiteral("101.png")));
    EXPECT_EQ(picture.status, 200);
    EXPECT_TRUE(picture.body.startsWith("\x89PNG"));
}

TEST_F(TemplateStoreRoutesTest, WritingAssistReadsTheMultipartForm)
{
    auto form = [](const QList<QPair<QString, QString>>& fields) {
        QByteArray body;
        for (const auto& [name, value] : fields)
            body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n" +
                    value.toUtf8() + "\r\n";
        return body + "--XyZ--\r\n";
    };
    const QByteArray signedIn = form({{QStringLiteral("cid"), cid},
                                      {QStringLiteral("token"), token},
                                      {QStringLiteral("field_type"), QStringLiteral("product_description")},
                                      {QStringLiteral("existing_text"), QString()},
                                      {QStringLiteral("context"), QStringLiteral("Project template name: Oak Sign. "
                                                                                 "Category: Sign")}});
    const WebServiceProcess::Reply ok = WebServiceProcess::send(
        "POST", service.url(TemplateStoreRoutes::AssistPath), signedIn, "multipart/form-data; boundary=XyZ");
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(ok.json().value(QStringLiteral("ok")).toBool());
    EXPECT_TRUE(ok.json().value(QStringLiteral("result")).toString().startsWith("Oak Sign, ready to carve."));
    const WebServiceProcess::Reply refused =
        WebServiceProcess::send("POST", service.url(TemplateStoreRoutes::AssistPath),
                                form({{QStringLiteral("token"), QStringLiteral("x")}}),
                                "multipart/form-data; boundary=XyZ");
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.json().value(QStringLiteral("ok")).toBool());
}

} // namespace
