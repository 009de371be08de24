// The entry of a target in the ordinary build, where there is no fuzzer:
// runs every file named (or every file in a folder named) through the target
// once, so that a finding can be replayed under gdb or valgrind; "--seeds"
// runs the target's own seed corpus.
#include "FuzzSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

void run(const QByteArray& input, const QString& name)
{
    // HB_FUZZ_TIMES=1 prints the time each input took, to find the slow ones.
    static const bool timed = std::getenv("HB_FUZZ_TIMES") != nullptr;
    QElapsedTimer clock;
    clock.start();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    if (timed)
        fprintf(stderr, "%10.3f ms  %s\n", double(clock.nsecsElapsed()) / 1e6, qUtf8Printable(name));
}

int replay(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qUtf8Printable(path));
        return 1;
    }
    run(file.readAll(), path);
    return 0;
}

// The target's own seed corpus, made in this process as the fuzz build's
// seed writer makes it, each seed run once; fails when a writer failed.
int replaySeeds(int* count)
{
    FuzzSupport::application();
    FuzzSeeds seeds;
    hbFuzzSeeds(seeds);
    int failed = 0;
    for (const FuzzSeeds::Seed& seed : seeds.seeds) {
        if (seed.input.isEmpty()) {
            fprintf(stderr, "seed %s: its writer failed\n", qUtf8Printable(seed.name));
            ++failed;
            continue;
        }
        run(seed.input, QStringLiteral("seed ") + seed.name);
        ++*count;
    }
    return failed;
}

} // namespace

int main(int argc, char** argv)
{
    int failed = 0;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (path == QLatin1String("--seeds")) {
            failed += replaySeeds(&count);
        } else if (QFileInfo(path).isDir()) {
            for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files, QDir::Name)) {
                failed += replay(entry.filePath());
                ++count;
            }
        } else {
            failed += replay(path);
            ++count;
        }
    }
    fprintf(stderr, "%d inputs run\n", count);
    return failed ? 1 : 0;
}
