// Stands in for the program's GUI application class in child processes, so
// that the crash hooks see the application they install signal hooks for.
#pragma once

#include <QCoreApplication>

class TykApplication : public QCoreApplication {
    Q_OBJECT
public:
    TykApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}
};
