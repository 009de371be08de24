/*
 * Runs a TLS server on loopback with a self-signed certificate and checks that a request to it
 * gives an empty reply, the handshake error's name and one logged SSL error. Qt's message handler
 * is swapped for the length of the request, so its messages collect in a list that the test reads
 * afterwards.
 */
#include "web/NetworkManager.h"
#include "support/Absent.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char* name)
{
    QFile f(QString(HB_TEST_DATA) + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A Qt message handler is a plain function pointer that can't capture anything, so the list has to
// live outside the test.
QStringList s_log;
void collect(QtMsgType, const QMessageLogContext&, const QString& m)
{
    s_log << m;
}

} // namespace

TEST(NetworkManagerTls, UntrustedCertificateStopsTheRequest)
{
    if (!QSslSocket::supportsSsl())
        HB_ABSENT("no TLS backend");
    // A self-signed certificate made for this test only.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(fixture("untrusted.crt")));
    config.setPrivateKey(QSslKey(fixture("untrusted.key"), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(config);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    s_log.clear();
    auto previous = qInstallMessageHandler(collect);
    // Client and server share this thread, so the blocking call must keep the event loop running
    // for the handshake to proceed.
    const VariantMap reply = NetworkManager::instance()->get(
        QUrl(QString("https://127.0.0.1:%1/x").arg(server.serverPort())), {}, 5);
    // Restored before the checks, so their outcome can't leave the collector installed.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(NetworkManager::instance()->lastError(), "SslHandshakeFailedError");
    EXPECT_TRUE(s_log.filter("SSLError: ").size() == 1) << s_log.join("|").toStdString();
}
