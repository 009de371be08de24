/*
 * Shows the board's messages as TykMessageBox boxes with an OK button: a warning for the Warning
 * kind, information for any other.
 */
#include "board/dialogs/BoardDialogs.h"

#include "board/BoardMessages.h"
#include "core/dialogs/TykMessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace {

class BoxMessages : public BoardMessages {
public:
    void show(Kind kind, MessageID id, const QString& args, bool overMainWindow) override
    {
        QWidget* parent = overMainWindow ? QApplication::activeWindow() : nullptr;
        const QString ok = QCoreApplication::translate("BoardDialogs", "OK");
        if (kind == Warning)
            TykMessageBox::warning(parent, id, args, ok);
        else
            TykMessageBox::information(parent, id, args, ok);
    }
};

} // namespace

namespace BoardDialogs {

void install()
{
    // Static because setInstance() gets its address, so it must outlive this call; calling again
    // passes the same object.
    static BoxMessages messages;
    BoardMessages::setInstance(&messages);
}

} // namespace BoardDialogs
