/*
 * Events reach their receivers through notify, which wraps the delivery in a try block; a
 * file-open event passes from there to event and on to openFile, so a throw while a document opens
 * is caught here too. What the handler threw decides the outcome: a string pointer ends in a
 * dialog and closes the windows, a string reference ends in a dialog alone, and a standard
 * exception is only logged.
 */
#include "app/TykApplication.h"

#include "app/AppWindow.h"
#include "core/MemoryStatus.h"

#include <QFileOpenEvent>
#include <QMessageBox>

#include <exception>

QList<QString> m_filesToOpen;

void openFile(QString path)
{
    if (AppWindow* window = AppWindow::instance())
        window->fileOpen(path, true, false, 0, 0);
    else
        m_filesToOpen.append(path);
}

TykApplication::TykApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The dock's reopen request exists on macOS only; here the desktop
    // brings the windows forward by itself.
}

TykApplication::~TykApplication() = default;

bool TykApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen)
        openFile(static_cast<QFileOpenEvent*>(event)->file());
    // The base class sees the event in either case, as the quit and other application events
    // depend on it.
    return QApplication::event(event);
}

bool TykApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (QString* text) {
        // A null pointer can be thrown as well; it then shows an empty message.
        const QString message = text ? *text : QString();
        qDebug("Fatal error %s", message.toLatin1().constData());
        QMessageBox::critical(nullptr, QStringLiteral("Fatal Error"), message, QMessageBox::Ok);
        QApplication::closeAllWindows();
        return false;
    } catch (const QString& text) {
        qDebug("Exception %s", text.toLatin1().constData());
        QMessageBox::critical(nullptr, QStringLiteral("Exception"), text, QMessageBox::Ok);
        return false;
    } catch (const std::exception& e) {
        qDebug("Std::Exception %s", e.what());
        logMemory("std::exception");
        // Reports the event as handled, unlike the two string cases.
        return true;
    }
}
