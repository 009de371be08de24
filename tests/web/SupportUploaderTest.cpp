/*
 * Uploads crash report forms to a scripted loopback server and checks both the result handed to
 * the callback and the bytes that arrived. Each test writes support/baseUrl to the settings before
 * sending, because the upload address is built from it. A shared helper turns the asynchronous
 * callback into a return value, and the server's request count shows whether a form was sent at
 * all.
 */
#include "TestHttpServer.h"

#include "core/TykSettings.h"
#include "web/SupportUploader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs the event loop until the callback sets the result or five seconds pass. Without a callback
// the optional stays empty, which equals neither true nor false, so either expectation in the
// tests fails instead of passing by accident.
std::optional<bool> sendAndWait(const CrashUploadForm& form)
{
    SupportUploader uploader;
    QObject owner;
    std::optional<bool> result;
    uploader.send(form, &owner, [&](bool ok) { result = ok; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 5000);
    return result;
}

} // namespace

TEST(SupportUploader, SendsTheFormAsMultipart)
{
    TestHttpServer server;
    server.answer("/support_upload.php", {200, {{"Content-Type", "text/plain"}}, "ok"});
    TykSettings().setValue("support/baseUrl", QString("http://127.0.0.1:%1/").arg(server.port()));
    // The base address ends in a slash here, and the joined address must still have just one
    // before the file name.
    EXPECT_EQ(SupportUploader::uploadUrl(), server.url("/support_upload.php"));

    QTemporaryDir dir;
    {
        // The inner block destroys the QFile, which flushes and closes it, before the uploader
        // reads the log.
        QFile f(dir.path() + "/hblog_this_run.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("log line one\n");
    }
    CrashUploadForm form;
    form.fields = {{"cid", "C-17"}, {"token", "secret"}, {"description", "Automatic crash report"}};
    // The second file is never created: it must be left out of the body without failing the
    // upload.
    form.files = {dir.path() + "/hblog_this_run.txt", dir.path() + "/missing.txt"};
    EXPECT_EQ(sendAndWait(form), true);

    EXPECT_TRUE(server.lastRequestLine.startsWith("POST /support_upload.php "));
    EXPECT_TRUE(server.lastHeaders.value("content-type").startsWith("multipart/form-data; boundary="));
    const QByteArray body = server.lastBody;
    const qsizetype cid = body.indexOf("Content-Disposition: form-data; name=\"cid\"\r\n\r\nC-17\r\n");
    const qsizetype token = body.indexOf("Content-Disposition: form-data; name=\"token\"\r\n\r\nsecret\r\n");
    const qsizetype file = body.indexOf("filename=\"hblog_this_run.txt\"");
    // indexOf gives -1 for a missing part, so this check and the two after it prove presence as
    // well as order: fields first, then the file.
    EXPECT_GE(cid, 0);
    EXPECT_GT(token, cid);
    EXPECT_GT(file, token);
    EXPECT_TRUE(body.contains("Content-Type: text/plain"));
    EXPECT_TRUE(body.contains("\r\n\r\nlog line one\n\r\n"));
    EXPECT_FALSE(body.contains("missing.txt"));
}

TEST(SupportUploader, FailuresAndPlainTextAddresses)
{
    TestHttpServer server;
    server.answer("/support_upload.php", {500, {}, "down"});
    TykSettings().setValue("support/baseUrl", QString("http://127.0.0.1:%1").arg(server.port()));
    EXPECT_EQ(sendAndWait({{{"cid", "1"}}, {}}), false);
    // One request counted means the failure came from the 500 answer, not from a refusal to send.
    EXPECT_EQ(server.requests, 1);

    // The token never travels unencrypted to another computer.
    TykSettings().setValue("support/baseUrl", "http://support.example.com");
    EXPECT_EQ(sendAndWait({{{"token", "secret"}}, {}}), false);
    EXPECT_EQ(server.requests, 1);
}
