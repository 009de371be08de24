// The end-to-end test's hands and eyes on the program's real window: it finds
// widgets as a user does (by the text, title or tool tip they show), clicks,
// drags and types with real input events, answers modal dialogs as they come
// up, and photographs the screen. It never calls into the model.
#pragma once

#include <QPoint>
#include <QWidget>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

class Ui {
public:
    Ui(QWidget* mainWindow, const QString& outputFolder);

    QWidget* main() const { return m_main; }

    // Runs the event loop until `done` holds or `ms` pass; whether it held.
    static bool waitFor(const std::function<bool()>& done, int ms = 20000);
    // Lets the program settle: events, then a short pause of `ms`.
    static void settle(int ms = 150);

    // The visible top-level window (dialog, box, the main window) whose title,
    // object name or class is `name`, or null.
    static QWidget* window(const QString& name);
    // The visible widget of type T inside `in` with the object name, or null.
    template <typename T>
    static T* child(QWidget* in, const QString& objectName);
    // The visible button inside `in` (every window when null) that shows the
    // text, or whose action does, or whose tool tip starts with it, or a
    // picture button of that accessible name.
    static QAbstractButton* button(const QString& text, QWidget* in = nullptr);

    // Real input: a left click at the middle (or at `at`) of the widget, a
    // drag with the left button, typing, one key.
    static void click(QWidget* widget, QPoint at = QPoint(-1, -1));
    static void doubleClick(QWidget* widget, QPoint at);
    static void drag(QWidget* widget, QPoint from, QPoint to);
    static void type(QWidget* widget, const QString& text);
    // A drag with the X server's own pointer (xdotool), for drag and drop,
    // whose loop reads the server's events only; global coordinates. The
    // event loop runs meanwhile. Empty, or why it could not run.
    static QString pointerDrag(QPoint from, QPoint to);
    static void key(QWidget* widget, int key, int modifiers = 0);
    // Clears a line edit with the keyboard and types the text; `enter` then
    // presses Return.
    static void fill(QWidget* lineEdit, const QString& text);
    static void enter(QWidget* lineEdit, const QString& text);

    // Clicks the button that shows the text; false when none is visible.
    bool press(const QString& text, QWidget* in = nullptr);

    // When a window of that title or object name comes up (modal ones
    // included, whose event loop the caller's click is still in), `act` runs
    // on it once. The flag says whether it ran; pending ones are dropped by
    // the next `clearExpectations`.
    std::shared_ptr<bool> whenShown(const QString& name, std::function<void(QWidget*)> act);
    // The same for the first visible top-level window that `matches`.
    std::shared_ptr<bool> whenShown(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act);
    void clearExpectations();

    // The screen as the user sees it, kept as NN-name.png in the output folder.
    QString screenshot(const QString& name);
    // The window of `widget` as it draws itself once the events already
    // posted are handled, kept the same way: a window just closed over it,
    // which the screen shows until the server has repainted, is not in it.
    QString snapshot(QWidget* widget, const QString& name);
    // The visible windows and their buttons and fields, for a failure report.
    static QString describeWindows();

private:
    QWidget* m_main;
    QString m_folder;
    int m_shots = 0;
    std::shared_ptr<int> m_generation;
};

template <typename T>
T* Ui::child(QWidget* in, const QString& objectName)
{
    if (!in)
        return nullptr;
    for (T* w : in->template findChildren<T*>(objectName))
        if (w->isVisible())
            return w;
    return nullptr;
}
