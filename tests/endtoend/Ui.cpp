/*
 * Drives the widgets of the running program from inside its own process, mostly with QTest's input
 * events and, for drag and drop, with an xdotool process. Lookups walk the visible top-level
 * windows and return the first match or null, and the input calls take the widget found. Since a
 * click that opens a modal dialog does not return until the dialog closes, its answer has to be
 * registered with `whenShown` before the click. The pictures share one counter, so their file
 * names sort in the order they were taken.
 */
#include "Ui.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

Ui::Ui(QWidget* mainWindow, const QString& outputFolder)
    : m_main(mainWindow), m_folder(outputFolder), m_generation(std::make_shared<int>(0))
{
    QDir().mkpath(m_folder);
}

// The condition is tested before the deadline in each round, so it is tested at least once even
// with `ms` at 0, and a condition that comes true during the last pause still counts.
bool Ui::waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(20);
    }
    return true;
}

void Ui::settle(int ms)
{
    QCoreApplication::processEvents();
    QTest::qWait(ms);
}

QWidget* Ui::window(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowTitle() == name || w->objectName() == name || w->inherits(name.toLatin1())))
            return w;
    return nullptr;
}

namespace {

// Mnemonic marks are taken out before comparing, so "&Open" is found as "Open". The tool tip needs
// only to start with the text, so "Undo" also finds a tip such as "Undo (Ctrl+Z)"; a short text
// may therefore match more buttons than meant.
bool shows(QAbstractButton* b, const QString& text)
{
    QString plain = b->text();
    plain.remove(QLatin1Char('&'));
    // Picture buttons carry what they show as their accessible name.
    if (plain == text || b->accessibleName() == text)
        return true;
    if (auto* tool = qobject_cast<QToolButton*>(b))
        if (QAction* a = tool->defaultAction()) {
            QString actionText = a->text();
            actionText.remove(QLatin1Char('&'));
            if (actionText == text || a->objectName() == text)
                return true;
        }
    return !b->toolTip().isEmpty() && b->toolTip().startsWith(text);
}

} // namespace

QAbstractButton* Ui::button(const QString& text, QWidget* in)
{
    const QList<QWidget*> roots = in ? QList<QWidget*>{in} : QApplication::topLevelWidgets();
    for (QWidget* root : roots) {
        if (!root->isVisible())
            continue;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (b->isVisible() && shows(b, text))
                return b;
    }
    return nullptr;
}

void Ui::click(QWidget* widget, QPoint at)
{
    // A negative x stands for the middle of the widget, which is what the default point asks for.
    if (at.x() < 0)
        at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void Ui::doubleClick(QWidget* widget, QPoint at)
{
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void Ui::drag(QWidget* widget, QPoint from, QPoint to)
{
    QTest::mouseMove(widget, from);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        // Multiplied before it is divided, so the last step lands exactly on `to`. From (0, 0) to
        // (80, 40) the moves go to (10, 5), (20, 10) and so on up to (80, 40).
        const QPoint p = from + (to - from) * i / steps;
        QTest::mouseMove(widget, p, 15);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to, 15);
}

QString Ui::pointerDrag(QPoint from, QPoint to)
{
    QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                      QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1")};
    // The sleeps between the moves give the drag's loop time to see each one. With those before
    // the press and the release they add up to 0.3 + 10 * 0.1 + 0.5 = 1.8 s, well within the 30 s
    // allowed below.
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + (to - from) * i / 10;
        steps << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove") << QString::number(p.x())
              << QString::number(p.y());
    }
    steps << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), steps);
    if (!xdotool.waitForStarted(5000))
        return QStringLiteral("xdotool did not start (scripts/install-deps installs it)");
    // The drop runs in this process's event loop while xdotool moves the pointer.
    if (!waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 30000)) {
        xdotool.kill();
        return QStringLiteral("xdotool did not finish");
    }
    settle(500);
    return xdotool.exitCode() == 0 ? QString() : QString::fromLocal8Bit(xdotool.readAllStandardError());
}

void Ui::type(QWidget* widget, const QString& text)
{
    QTest::keyClicks(widget, text);
}

void Ui::key(QWidget* widget, int k, int modifiers)
{
    QTest::keyClick(widget, Qt::Key(k), Qt::KeyboardModifiers(modifiers));
}

void Ui::fill(QWidget* lineEdit, const QString& text)
{
    click(lineEdit);
    // Select all and Delete go in as keys, so the field reacts as it does to a user's editing;
    // `setText` would not emit `textEdited`. The click before gives the field the focus.
    QTest::keyClick(lineEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(lineEdit, Qt::Key_Delete);
    QTest::keyClicks(lineEdit, text);
}

void Ui::enter(QWidget* lineEdit, const QString& text)
{
    fill(lineEdit, text);
    QTest::keyClick(lineEdit, Qt::Key_Return);
}

bool Ui::press(const QString& text, QWidget* in)
{
    // Only the first match is looked at: when it is disabled the answer is false, even if another
    // button with the same text could be pressed.
    QAbstractButton* b = button(text, in);
    if (!b || !b->isEnabled())
        return false;
    click(b);
    return true;
}

std::shared_ptr<bool> Ui::whenShown(const QString& name, std::function<void(QWidget*)> act)
{
    const QByteArray type = name.toLatin1();
    return whenShown(
        [name, type](QWidget* w) {
            return w->windowTitle() == name || w->objectName() == name || w->inherits(type.constData());
        },
        std::move(act));
}

std::shared_ptr<bool> Ui::whenShown(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act)
{
    auto ran = std::make_shared<bool>(false);
    // Polls every 50 ms instead of waiting in place, because the timer also fires inside the event
    // loop of a modal dialog. Being a child of the main window, it goes away with that window.
    auto* timer = new QTimer(m_main);
    timer->setInterval(50);
    const int generation = *m_generation;
    // Held weakly, so a timer that outlives this `Ui` finds the pointer empty and deletes itself
    // without touching the object.
    std::weak_ptr<int> live = m_generation;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, matches, act, ran, generation, live] {
        const std::shared_ptr<int> g = live.lock();
        if (!g || *g != generation) {
            timer->deleteLater();
            return;
        }
        QWidget* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && matches(top)) {
                w = top;
                break;
            }
        if (!w)
            return;
        // Stopped at once, so that no later tick can find the window again and run the act twice.
        // The window is the context of the delayed call: if it is destroyed within those 100 ms,
        // the act does not run and the flag stays false. The flag is set before the act, so true
        // means begun, not finished.
        timer->stop();
        timer->deleteLater();
        // Out of the timer's own call, so that the act may open modal loops too.
        QTimer::singleShot(100, w, [w, act, ran] {
            *ran = true;
            act(w);
        });
    });
    timer->start();
    return ran;
}

void Ui::clearExpectations()
{
    // Each pending timer compares this with the number it was made with and deletes itself on its
    // next tick. An act whose window was already found is past that check and still runs.
    ++*m_generation;
}

QString Ui::screenshot(const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // The number is padded to two digits, giving 01-name.png, then 02-name.png, whichever of the
    // two picture methods is called.
    const QString path = QStringLiteral("%1/%2-%3.png").arg(m_folder).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name);
    if (screen)
        screen->grabWindow(0).save(path);
    return path;
}

QString Ui::snapshot(QWidget* widget, const QString& name)
{
    const QString path = QStringLiteral("%1/%2-%3.png").arg(m_folder).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name);
    // What is posted (a layout after a change, a repaint) is handled first,
    // as the window would before it draws.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // `grab` renders the widgets into a pixmap instead of reading the screen, so windows lying
    // over this one do not show.
    widget->window()->grab().save(path);
    return path;
}

QString Ui::describeWindows()
{
    QString out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        // All three texts go into one `arg` call, so a title that itself contains "%2" is not
        // filled in by a later one.
        out += QStringLiteral("window \"%1\" (%2, %3)\n")
                   .arg(w->windowTitle(), w->objectName(), QString::fromLatin1(w->metaObject()->className()));
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (!b->isVisible())
                continue;
            QString action;
            if (auto* tool = qobject_cast<QToolButton*>(b); tool && tool->defaultAction())
                action = tool->defaultAction()->text();
            out += QStringLiteral("  button \"%1\" action \"%2\" tip \"%3\" %4%5\n")
                       .arg(b->text(), action, b->toolTip().left(40), b->isEnabled() ? QString() : QStringLiteral("disabled"),
                            b->isCheckable() && b->isChecked() ? QStringLiteral(" checked") : QString());
        }
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e->isVisible())
                out += QStringLiteral("  field %1 \"%2\"\n").arg(e->objectName(), e->text());
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty())
                out += QStringLiteral("  label \"%1\"\n").arg(l->text().left(80));
    }
    return out;
}
