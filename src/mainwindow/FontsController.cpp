// The font check before a text carving or a library item is used: an
// installed family passes, a missing one from the web font catalogue is
// fetched once per run, and the user is told of a missing or non-vector font.
#include "mainwindow/FontsController.h"

#include "core/FontInstaller.h"
#include "core/dialogs/Prompts.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/StatusController.h"
#include "platform/ribbon/RibbonMainWindow.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>

namespace {

constexpr MessageID FontNotFound = 2;
constexpr MessageID FontNotVector = 3;

// The families a download was tried for in this run, fetched or not.
QSet<QString>& triedFamilies()
{
    static QSet<QString> tried;
    return tried;
}

} // namespace

FontsController::FontsController(MainFormShell& window, StatusController& status)
    : m_window(window)
    , m_status(status)
{
}

bool FontsController::verifyFont(const QFont* font, const QString& patternName)
{
    if (!font)
        return true;
    const QString family = font->family();
    bool usable = QFontDatabase::families().contains(family);
    if (!usable && FontInstaller::isInCatalog(family) && !triedFamilies().contains(family)) {
        triedFamilies().insert(family);
        m_status.setStatus(tr("Getting the font \"%1\"...").arg(family));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString error;
        usable = FontInstaller::downloadFamily(family, &error);
        QApplication::restoreOverrideCursor();
        if (usable) {
            m_status.setStatus(tr("Added the font \"%1\" from Google Fonts.").arg(family));
            qDebug("verifyFont: fetched %s for pattern %s", qPrintable(family), qPrintable(patternName));
        } else {
            m_status.clearStatus();
            qDebug("verifyFont: could not fetch %s: %s", qPrintable(family), qPrintable(error));
        }
    }
    if (!usable) {
        qDebug("verifyFont: in Pattern %s, Couldn't find %s, substituted %s", qPrintable(patternName),
               qPrintable(family), qPrintable(QFontInfo(*font).family()));
        Prompts::instance().message(Prompts::Kind::Warning, m_window.ribbon(), FontNotFound, family, {tr("OK")});
        return false;
    }
    if (!QFontDatabase::isSmoothlyScalable(family, QString()))
        Prompts::instance().message(Prompts::Kind::Warning, m_window.ribbon(), FontNotVector, family, {tr("OK")});
    return true;
}
