// The first-login hints of the account dialog: four balloons in turn (where
// to register, the e-mail field, the password field, the Login button), each
// moving on when it times out or the user does what it points at.
#pragma once

#include "widgets/PopupMessage.h"
#include "widgets/PopupMessageHelper.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class FirstLoginAssistant : public PopupMessageHelper {
public:
    static constexpr int HintCount = 4;
    static constexpr int TimeoutMs = 5000;

    struct Hint {
        QPointer<QWidget> anchor;
        const char* text;
        PopupMessage::PositionEnum position;
    };

    // Steps 1 to 3 point at the e-mail field, the password field and the
    // Login button.
    FirstLoginAssistant(QWidget* email, QWidget* password, QWidget* login);
    // Takes the balloon still showing with it, so that none calls back.
    ~FirstLoginAssistant() override;

    // Shows the balloon of the step (nothing past the last).
    void show(int step);
    // PopupMessageHelper: the balloon shown last was accepted.
    void advance(const QString& text) override;

    int step() const { return m_step; }
    PopupMessage* balloon() const { return m_balloon; }
    static QString hintText(int step);

private:
    Hint m_hints[HintCount];
    int m_step = 0;
    QPointer<PopupMessage> m_balloon;
};
