// The entry of a target in the ordinary build, where there is no fuzzer:
// runs every file named (or every file in a folder named) through the target
// once, so that a finding can be replayed under gdb or valgrind.
#include "FuzzSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

int replay(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qUtf8Printable(path));
        return 1;
    }
    const QByteArray input = file.readAll();
    // HB_FUZZ_TIMES=1 prints the time each input took, to find the slow ones.
    static const bool timed = std::getenv("HB_FUZZ_TIMES") != nullptr;
    QElapsedTimer clock;
    clock.start();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    if (timed)
        fprintf(stderr, "%10.3f ms  %s\n", double(clock.nsecsElapsed()) / 1e6, qUtf8Printable(path));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int failed = 0;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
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
