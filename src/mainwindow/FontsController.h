// The font check before a text carving or a library item is used: an
// installed family passes, a missing one from the web font catalogue is
// fetched once per run (its progress said on the status line), and the user
// is told of a missing or non-vector font.
#pragma once

#include <QObject>
#include <QString>

class MainFormShell;
class QFont;
class StatusController;

class FontsController : public QObject {
    Q_OBJECT
public:
    FontsController(MainFormShell& window, StatusController& status);

    // Whether a text pattern's font family is installed (or could be
    // fetched); otherwise the user is warned and the answer is false. A
    // family that is there but not drawn from outlines passes with a warning.
    bool verifyFont(const QFont* font, const QString& patternName);

private:
    MainFormShell& m_window;
    StatusController& m_status;
};
