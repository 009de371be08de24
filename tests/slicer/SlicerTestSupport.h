// What the slicing wizard tests share: meshes and model files made here, and
// the answering of the wizard's modal questions from a zero-delay timer.
#pragma once

#include "meshdialogs/MeshDialogsTestSupport.h"
#include "widgets/ConfirmDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

// Presses the button with the given text on every ConfirmDialog that opens
// while it lives (an empty text closes the dialog), and keeps each title.
class ConfirmAnswerer {
public:
    explicit ConfirmAnswerer(const QString& buttonText) : m_text(buttonText)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<ConfirmDialog*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                titles << dialog->windowTitle();
                texts << dialog->m_text->text();
                buttons.clear();
                QPushButton* pressed = nullptr;
                for (QPushButton* b : {dialog->m_ok, dialog->m_discard, dialog->m_cancel}) {
                    if (b->isHidden())
                        continue;
                    buttons << b->text();
                    if (b->text() == m_text)
                        pressed = b;
                }
                if (pressed)
                    pressed->click();
                else
                    dialog->reject();
            }
        });
        m_timer.start();
    }
    QStringList titles;
    QStringList texts;
    QStringList buttons;

private:
    QString m_text;
    QTimer m_timer;
};
