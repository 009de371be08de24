#include "core/dialogs/TykMessageBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>

namespace {

enum class Kind { Critical, Warning, Information, Question };

// Qt's compatibility functions with three button texts (deprecated but still
// the form whose result is the button's index) are rebuilt here.
int show(Kind kind, QWidget* parent, MessageID id, const QString& args, const QString& b0, const QString& b1,
         const QString& b2, int defaultButton, int escapeButton)
{
    const QString text = MessageCatalogue::buildMessage(id, args);
    if (text.isEmpty())
        return 0;
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case Kind::Critical: icon = QMessageBox::Critical; break;
    case Kind::Warning: icon = QMessageBox::Warning; break;
    case Kind::Information: icon = QMessageBox::Information; break;
    case Kind::Question: icon = QMessageBox::Question; break;
    }
    // On the heap: when the parent goes while the box waits (a popup closed
    // meanwhile), it takes the box with it, and the box ends unanswered.
    auto* box = new QMessageBox(icon, MessageCatalogue::title(id), text, QMessageBox::NoButton, parent);
    const QPointer<QMessageBox> alive(box);
    QList<QPushButton*> buttons;
    const QString texts[3] = {b0.isEmpty() && b1.isEmpty() && b2.isEmpty() ? QMessageBox::tr("OK") : b0, b1,
                              b2};
    for (const QString& t : texts) {
        if (t.isEmpty())
            break;
        buttons << box->addButton(t, QMessageBox::ActionRole);
    }
    if (defaultButton >= 0 && defaultButton < buttons.size())
        box->setDefaultButton(buttons[defaultButton]);
    if (escapeButton >= 0 && escapeButton < buttons.size())
        box->setEscapeButton(buttons[escapeButton]);
    TykMessageBox::fitTitle(box);
    box->exec();
    const int unanswered = escapeButton >= 0 ? escapeButton : 0;
    if (!alive)
        return unanswered;
    const int pressed = int(buttons.indexOf(qobject_cast<QPushButton*>(box->clickedButton())));
    delete box;
    return pressed < 0 ? unanswered : pressed;
}

} // namespace

int TykMessageBox::titleWidth(const QMessageBox* box)
{
    // Title bars set their text larger and bolder than the box's own, and
    // keep room for an icon and three buttons.
    constexpr int Decorations = 160;
    return QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()) * 5 / 4 + Decorations;
}

void TykMessageBox::fitTitle(QMessageBox* box)
{
    // The box sizes itself to its text each time it is shown; an empty row
    // across its grid is what holds it wider.
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(titleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
        grid->columnCount());
}

int TykMessageBox::critical(QWidget* parent, MessageID id, QString args, const QString& b0, const QString& b1,
                            const QString& b2, int def, int esc)
{
    return show(Kind::Critical, parent, id, args, b0, b1, b2, def, esc);
}

int TykMessageBox::warning(QWidget* parent, MessageID id, QString args, const QString& b0, const QString& b1,
                           const QString& b2, int def, int esc)
{
    return show(Kind::Warning, parent, id, args, b0, b1, b2, def, esc);
}

int TykMessageBox::information(QWidget* parent, MessageID id, QString args, const QString& b0,
                               const QString& b1, const QString& b2, int def, int esc)
{
    return show(Kind::Information, parent, id, args, b0, b1, b2, def, esc);
}

int TykMessageBox::question(QWidget* parent, MessageID id, QString args, const QString& b0, const QString& b1,
                            const QString& b2, int def, int esc)
{
    return show(Kind::Question, parent, id, args, b0, b1, b2, def, esc);
}
