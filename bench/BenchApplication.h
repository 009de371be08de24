// The offscreen application of a benchmark that shows widgets, made once per
// process in an isolated profile (test folders, no user settings).
#pragma once

#include "TestEnvironment.h"

#include <QApplication>

namespace BenchApplication {

inline QApplication* offscreen(const char* name)
{
    static QApplication* app = [name] {
        TestEnvironment::isolate();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static QByteArray program(name);
        static char* argv[] = {program.data(), nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

} // namespace BenchApplication
