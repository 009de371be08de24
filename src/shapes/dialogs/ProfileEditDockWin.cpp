/*
 * Hosts the profile editor in a dock of the main window, remembers the dock's place and size in
 * the settings, and turns the perspective view off while editing. The constructor restores the
 * place, and later moves are recorded as they happen. Perspective is handed back once, either when
 * the editor signals that it is done or, failing that, by a step the destructor queues.
 */
#include "shapes/dialogs/ProfileEditDockWin.h"

#include "shapes/dialogs/ProfileEditWidget.h"

#include "carving/Carving.h"
#include "core/TykSettings.h"
#include "editor/EditorHost.h"
#include "mainwindow/MainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMainWindow>

namespace {

const QString keyX = QStringLiteral("/state/profile/x");
const QString keyY = QStringLiteral("/state/profile/y");
const QString keyWidth = QStringLiteral("/state/profile/width");
const QString keyHeight = QStringLiteral("/state/profile/height");
// Holds 0 for floating, 1 for top and 2 for bottom. The constructor reads -1 when nothing has been
// saved yet.
const QString keyLast = QStringLiteral("/state/profile/useLastPosition");

QAction* perspectiveAction(QWidget* window)
{
    auto* form = qobject_cast<MainForm*>(window);
    return form ? form->commands().action(QStringLiteral("Toggle Perspective")) : nullptr;
}

} // namespace

// Returns null for surface types without an editable profile here, without a main window, or when
// the first carving is missing or has no board; later carvings are not checked. One dock at a
// time: an earlier one blocks a new one for as long as it is still a child of the window. The
// window owns the new dock.
ProfileEditDockWin* ProfileEditDockWin::open(Surface::Type type, const QList<Carving*>& carvings)
{
    switch (type) {
    case Surface::TypeExtrude:
    case Surface::TypeRevolve:
    case Surface::TypeSweepCorner:
    case Surface::TypeSweepRound:
    case Surface::TypeSweepRail: break;
    default: return nullptr;
    }
    EditorHost* host = EditorHost::instance();
    QWidget* window = host ? host->mainWindow() : nullptr;
    if (!window || carvings.isEmpty() || !carvings.first() || !carvings.first()->board())
        return nullptr;
    if (window->findChild<ProfileEditDockWin*>())
        return nullptr;
    return new ProfileEditDockWin(type, carvings, window);
}

ProfileEditDockWin::ProfileEditDockWin(Surface::Type type, QList<Carving*> carvings, QWidget* parent,
                                       const char* title, Qt::WindowFlags flags)
    : QDockWidget(title ? QString::fromUtf8(title) : QString(), parent, flags), window(parent)
{
    setObjectName(QStringLiteral("profileEditDock"));
    editor = new ProfileEditWidget(type, std::move(carvings), this);
    setWidget(editor);
    // An empty widget in this place hides the dock's usual title bar.
    setTitleBarWidget(new QWidget(this));

    TykSettings settings;
    const int x = settings.value(keyX, 0).toInt(), y = settings.value(keyY, 0).toInt();
    const int w = settings.value(keyWidth, 100).toInt(), h = settings.value(keyHeight, 200).toInt();
    const int last = settings.value(keyLast, -1).toInt();
    auto* main = qobject_cast<QMainWindow*>(parent);
    auto* form = qobject_cast<MainForm*>(parent);
    const int preference = form ? form->sideDock().profileDockPreference() : 0;
    int width = w;
    // A docked editor spans the main window, so the saved width counts only for a floating one.
    // The saved height is used either way.
    auto dockAt = [&](Qt::DockWidgetArea area) {
        if (main)
            main->addDockWidget(area, this);
        width = main ? main->width() : w;
    };
    auto floatAt = [&] {
        setFloating(true);
        move(x, y);
    };
    // The preference has its own numbering: 0 means the last place, 1 top, 2 bottom, 3 floating.
    // With preference 0 and nothing saved, last is -1 and the dock goes to the bottom.
    switch (preference) {
    case 0:
        if (last == 1)
            dockAt(Qt::TopDockWidgetArea);
        else if (last == 0)
            floatAt();
        else
            dockAt(Qt::BottomDockWidgetArea);
        break;
    case 1: dockAt(Qt::TopDockWidgetArea); break;
    case 2: dockAt(Qt::BottomDockWidgetArea); break;
    case 3: floatAt(); break; // outside the dock areas: a floating dock at the saved place
    default: break;
    }
    resize(width, h);
    // The main window's layout decides the size of a docked widget, so the saved height has to be
    // requested from it as well.
    if (main && !isFloating())
        main->resizeDocks({this}, {h}, Qt::Vertical);
    show();
    // Connected after the placing above, which would otherwise be recorded as if the user had
    // moved the dock and overwrite the last place.
    connect(this, &QDockWidget::dockLocationChanged, this, &ProfileEditDockWin::newPlace);
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            newPlace(Qt::NoDockWidgetArea);
    });

    if (QAction* perspective = perspectiveAction(parent)) {
        // Must be read before the next line unchecks the action, as this is the state given back
        // later.
        perspectiveWasOn = perspective->isChecked();
        perspective->setChecked(false);
    }
    connect(editor, &ProfileEditWidget::handingBack, this, &ProfileEditDockWin::givePerspectiveBack);
    editor->show();
    // Handles pending events before the focus is taken. Anything already queued therefore runs
    // inside this constructor, with the members above set.
    QCoreApplication::processEvents();
    setFocus();
}

// Saves the final geometry; the place code is left as newPlace() last wrote it. Perspective is
// restored from here only if givePerspectiveBack() has not run.
ProfileEditDockWin::~ProfileEditDockWin()
{
    TykSettings settings;
    settings.setValue(keyWidth, width());
    settings.setValue(keyHeight, height());
    settings.setValue(keyX, x());
    settings.setValue(keyY, y());
    if (perspectiveGivenBack)
        return;
    // Toggling perspective is the window's work: a queued step of its own,
    // dropped when the window goes too.
    if (QAction* perspective = perspectiveAction(window)) {
        const QPointer<QAction> action(perspective);
        // Copied into the lambda, because the dock is gone by the time the queued step runs.
        const bool on = perspectiveWasOn;
        QMetaObject::invokeMethod(
            perspective,
            [action, on] {
                if (action)
                    action->setChecked(on);
            },
            Qt::QueuedConnection);
    }
}

void ProfileEditDockWin::givePerspectiveBack()
{
    if (perspectiveGivenBack)
        return;
    // Set before the toggle, so a nested call during it returns at once and the destructor does
    // not restore a second time.
    perspectiveGivenBack = true;
    if (QAction* perspective = perspectiveAction(window))
        perspective->setChecked(perspectiveWasOn);
}

void ProfileEditDockWin::closeEvent(QCloseEvent* event)
{
    // Closing the dock itself counts as cancelling, unless the editor has already handed back.
    if (editor && !editor->handedBack())
        editor->cancelLater();
    QDockWidget::closeEvent(event);
}

// Records where the dock now is. The position is stored only for a floating dock, so docking does
// not replace the place it floated at; the size is stored in every case.
void ProfileEditDockWin::newPlace(Qt::DockWidgetArea area)
{
    TykSettings settings;
    switch (area) {
    case Qt::BottomDockWidgetArea: settings.setValue(keyLast, 2); break;
    case Qt::TopDockWidgetArea: settings.setValue(keyLast, 1); break;
    case Qt::NoDockWidgetArea:
        settings.setValue(keyLast, 0);
        settings.setValue(keyX, x());
        settings.setValue(keyY, y());
        break;
    default: break; // left or right: only the size is kept
    }
    settings.setValue(keyWidth, width());
    settings.setValue(keyHeight, height());
}
