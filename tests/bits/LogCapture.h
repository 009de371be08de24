// Collects the log messages written while it lives, for tests of log lines.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Qt's message handler is a plain function without a context argument, so a static pointer leads
// it to the living capture. Only one capture may live at a time. Messages are kept here and not
// passed on to the previous handler.
class LogCapture {
public:
    LogCapture()
    {
        previous = qInstallMessageHandler(&LogCapture::handler);
        current() = this;
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    QStringList lines;
    bool contains(const QString& text) const
    {
        for (const QString& l : lines)
            if (l.contains(text))
                return true;
        return false;
    }

private:
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg)
    {
        if (current())
            current()->lines.append(msg);
    }
    QtMessageHandler previous = nullptr;
};
