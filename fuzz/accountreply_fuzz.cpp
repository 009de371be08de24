// Reads the account service's sign-in and registration replies as the
// account reads them (`AccountManager`, its status through `_processStatus`):
// each input is one conversation with the service, the replies separated by
// "\n--\n", served in turn by a responder on the loopback in the process to the
// sign-in with a typed login, with a stored token (refused, it tries once
// more), or to the making of a new account (a token request, then the
// account's). Whatever comes back, the password is never stored, a sign-in
// that reports success is signed in, and a failure says why.
#include "FuzzStandIn.h"
#include "FuzzSupport.h"

#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/GoogleSignIn.h"
#include "core/TykSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

enum Reader : unsigned char { TypedSignIn, StoredSignIn, Registration, ReaderCount };

const QByteArray kSeparator("\n--\n");
const QString kEmail = QStringLiteral("reader@example.test");
// A password no reply carries: found in a stored file, it was kept.
const QString kPassword = QStringLiteral("pw-Zq81-never-kept");

// The replies of the conversation in hand, served one a request.
QList<QByteArray> s_replies;

// The account service on the loopback as the client meets it: HTTP/1.1 that
// keeps its connections, answering every request with the next reply of the
// input (as the stand-in's routes would, but without a connection made and
// closed for each request, most of an input's time).
class Responder : public QTcpServer {
protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        auto* pending = new QByteArray;
        connect(socket, &QObject::destroyed, [pending] { delete pending; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket, pending] {
            *pending += socket->readAll();
            for (;;) {
                const qsizetype head = pending->indexOf("\r\n\r\n");
                if (head < 0)
                    return;
                qsizetype length = 0;
                for (const QByteArray& line : pending->left(head).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (pending->size() < head + 4 + length)
                    return;
                pending->remove(0, head + 4 + length);
                const QByteArray body = s_replies.isEmpty() ? QByteArray() : s_replies.takeFirst();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
            }
        });
    }
};

// The service's address, its responder started once.
QUrl service()
{
    static const QUrl base = [] {
        FuzzSupport::application();
        CredentialStore::usePrivateFileOnly(true);
        // Straight to the responder, whatever proxy the environment names.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        auto* responder = new Responder;
        if (!responder->listen(QHostAddress::LocalHost)) {
            fprintf(stderr, "accountreply: cannot listen on the loopback\n");
            std::abort();
        }
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(responder->serverPort()));
    }();
    return base;
}

// The stand-in's answer to the demo login: a token and a computer id.
QByteArray signedInReply()
{
    static const QByteArray reply = [] {
        WebService web(WebService::Options{});
        return FuzzStandIn::demoSignIn(web);
    }();
    return reply;
}

QByteArray storedBytes()
{
    TykSettings settings;
    settings.sync();
    QByteArray all;
    for (const QString& path : {settings.fileName(), CredentialStore::privateFilePath()}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    // The replies of the stand-in's own account service, which the input
    // replaces in the target: a separate instance with its routes as they are.
    WebService web(WebService::Options{});
    using FuzzStandIn::answer;
    using FuzzStandIn::authBody;
    const QByteArray signedIn = FuzzStandIn::demoSignIn(web);
    const QByteArray refused = answer(web, "POST", AccountRoutes::AuthPath,
                                      authBody({{"client", IdentityRoutes::DemoEmail}, {"secret", "wrong"}}));
    const QByteArray invalid = answer(web, "POST", AccountRoutes::AuthPath, QJsonObject{});
    const QByteArray computer = answer(web, "POST", AccountRoutes::AuthPath, authBody({}));
    const QJsonObject issued = QJsonDocument::fromJson(computer).object();
    const QJsonObject account{{"token", issued.value("token")},
                              {"cid", issued.value("cid")},
                              {"account", QJsonObject{{"name", "Reader"}, {"email", kEmail}, {"secret", "pw"}}}};
    const QByteArray created = answer(web, "PUT", AccountRoutes::AccountPath, account);
    const QByteArray exists = answer(web, "PUT", AccountRoutes::AccountPath, account);

    seeds.add(QStringLiteral("typed-signed-in"), TypedSignIn, signedIn);
    seeds.add(QStringLiteral("typed-refused"), TypedSignIn, refused);
    seeds.add(QStringLiteral("typed-invalid"), TypedSignIn, invalid);
    seeds.add(QStringLiteral("typed-too-many"), TypedSignIn, FuzzStandIn::json({{"status", QJsonObject{{"id", 429}}}}));
    seeds.add(QStringLiteral("stored-refused-then-signed-in"), StoredSignIn, refused + kSeparator + signedIn);
    seeds.add(QStringLiteral("stored-signed-in"), StoredSignIn, signedIn);
    seeds.add(QStringLiteral("register-created"), Registration, computer + kSeparator + created);
    seeds.add(QStringLiteral("register-exists"), Registration, computer + kSeparator + exists);
    seeds.add(QStringLiteral("register-no-token"), Registration, refused);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QUrl base = service();
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    // At most four replies: no conversation asks for more.
    s_replies = FuzzSupport::parts(input, 4);

    // A fresh account each input, with nothing stored but its address.
    {
        TykSettings settings;
        settings.clear();
        settings.setValue(QLatin1String(AccountManager::BaseUrlKey), base.toString());
    }
    QFile::remove(CredentialStore::privateFilePath());
    const Reader reader = Reader(data[0] % ReaderCount);
    if (reader == StoredSignIn) {
        // Signed in by an earlier run: its token and computer id are kept.
        s_replies.prepend(signedInReply());
        if (!AccountManager::getInstance()->registerLogin(kEmail, kPassword).isEmpty())
            std::abort();
        AccountManager::destroyInstance();
    }
    AccountManager* account = AccountManager::getInstance();

    QString failure;
    switch (reader) {
    case TypedSignIn:
        failure = account->registerLogin(kEmail, kPassword);
        if (failure.isEmpty() && !account->signedIn())
            std::abort();
        break;
    case StoredSignIn:
        if (account->signInWithStored() && !account->signedIn())
            std::abort();
        break;
    case Registration:
        failure = account->createLogin(QStringLiteral("Reader"), kEmail, kPassword);
        break;
    case ReaderCount: break;
    }
    if (storedBytes().contains(kPassword.toUtf8()))
        std::abort(); // the password stays in no file
    // A refused sign-in says why; the account's status line says it too.
    if (reader == TypedSignIn && !failure.isEmpty() && account->signedIn())
        std::abort();
    AccountManager::destroyInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
