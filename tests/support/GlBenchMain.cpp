// Benchmark entry for OpenGL benchmarks: the same start-up as the GL tests.
#include "GlEnvironment.h"
#include "TestEnvironment.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv)
{
    TestEnvironment::isolate();
    QString error;
    // Must precede the QApplication, which picks up the display, platform and default surface
    // format set here.
    if (!GlEnvironment::start(&error)) {
        std::fprintf(stderr, "OpenGL benchmark set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    QApplication app(argc, argv);
    // Needs the QApplication, whose platform plugin makes the context.
    if (!GlEnvironment::checkContext(&error)) {
        std::fprintf(stderr, "OpenGL benchmark set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so a leftover, such as a mistyped one,
    // ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
