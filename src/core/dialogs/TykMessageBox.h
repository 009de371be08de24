// Shows a catalogue message as a modal box with up to three buttons chosen by
// the caller and tells which one was pressed.
#pragma once

#include "core/MessageCatalogue.h"

#include <QString>

class QMessageBox;
class QWidget;

class TykMessageBox {
public:
    TykMessageBox() = delete;

    static QString buildMessage(MessageID id, QString args)
    {
        return MessageCatalogue::buildMessage(id, args);
    }

    // Each returns the index (0 to 2) of the pressed button, or 0 without a
    // box for an id that has no message.
    static int critical(QWidget* parent, MessageID id, QString args, const QString& button0,
                        const QString& button1 = QString(), const QString& button2 = QString(),
                        int defaultButton = 0, int escapeButton = -1);
    static int warning(QWidget* parent, MessageID id, QString args, const QString& button0,
                       const QString& button1 = QString(), const QString& button2 = QString(),
                       int defaultButton = 0, int escapeButton = -1);
    static int information(QWidget* parent, MessageID id, QString args, const QString& button0,
                           const QString& button1 = QString(), const QString& button2 = QString(),
                           int defaultButton = 0, int escapeButton = -1);
    static int question(QWidget* parent, MessageID id, QString args, const QString& button0,
        const QString& button1 = QString(), const QString& button2 = QString(), int defaultButton = 0,
        int escapeButton = -1);

    // Widens a box with a short text so that a title bar shows its whole
    // title beside the window manager's buttons.
    static void fitTitle(QMessageBox* box);
    // The least width that does.
    static int titleWidth(const QMessageBox* box);
};
