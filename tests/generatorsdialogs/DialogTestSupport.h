// What the generator dialog tests share: pictures drawn here, files of them,
// the event loop spun until something holds, and an AI service address that
// keeps the dialogs' balance requests off the network.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QThread>
#include <QTest>

#include <functional>

namespace testsupport {

inline QImage solid(int w, int h, QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

inline void spin(int ms)
{
    waitFor([] { return false; }, ms);
}

// An address that may not carry credentials: the dialogs send nothing there.
inline QString offlineEndpoint()
{
    return QStringLiteral("http://offline.invalid/genpattern_stl.php");
}

} // namespace testsupport
