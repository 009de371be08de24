// The application's one main window, once it exists: the parent of questions
// that widgets deep inside dialogs and toolbars ask.
#pragma once

class QWidget;

class MainWindowRef {
public:
    // Null until the main window registers itself.
    static QWidget* widget();
    static void set(QWidget* mainWindow);
};
