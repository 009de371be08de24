/*
 * Runs a tour of hints with one balloon at a time. show makes the balloon of a step and hands
 * itself over as its helper; advance, the helper's callback, shows the step after it, until the
 * steps run out or an anchor is gone.
 */
#include "account/dialogs/FirstLoginAssistant.h"

#include <QCoreApplication>

namespace {

// Only marked for translation here; hintText translates on each call and must use the same
// context, "ManageDialog".
const char* const Texts[FirstLoginAssistant::HintCount] = {
    QT_TRANSLATE_NOOP("ManageDialog", "New to Plankwise? Register an account here."),
    QT_TRANSLATE_NOOP("ManageDialog", "Start by entering your email here,"),
    QT_TRANSLATE_NOOP("ManageDialog", "and enter your password here."),
    QT_TRANSLATE_NOOP("ManageDialog", "When you're ready, press login!"),
};

} // namespace

FirstLoginAssistant::FirstLoginAssistant(QWidget* email, QWidget* password, QWidget* login)
    : m_hints{{nullptr, Texts[0], PopupMessage::Below},
              {email, Texts[1], PopupMessage::Above},
              {password, Texts[2], PopupMessage::Below},
              {login, Texts[3], PopupMessage::Below}}
{}

FirstLoginAssistant::~FirstLoginAssistant()
{
    // The guarded pointer is null if the balloon is already gone, and deleting null does nothing.
    delete m_balloon.data();
}

QString FirstLoginAssistant::hintText(int step)
{
    return step >= 0 && step < HintCount ? QCoreApplication::translate("ManageDialog", Texts[step])
                                         : QString();
}

void FirstLoginAssistant::show(int step)
{
    // Stored before the checks, so step() gives 4 once the last hint has advanced.
    m_step = step;
    if (step < 0 || step >= HintCount)
        return;
    const Hint& hint = m_hints[step];
    // A step whose anchor went away (the dialog closed) ends the tour.
    if (step > 0 && !hint.anchor)
        return;
    m_balloon = new PopupMessage(hintText(step), TimeoutMs, hint.anchor, hint.position, this);
}

void FirstLoginAssistant::advance(const QString&)
{
    show(m_step + 1);
}
