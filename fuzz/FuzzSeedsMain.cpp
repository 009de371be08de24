// NAME_seeds DIR: writes the target's seed corpus into DIR, one file a seed.
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>

// Stops at the first failure with status 1, leaving the files already written in DIR; a wrong
// argument count gives 2.
int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    // Comes before the seed writers so that they run with HOME and TMPDIR already pointing at a
    // private folder.
    FuzzSupport::application();
    FuzzSeeds seeds;
    hbFuzzSeeds(seeds);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const FuzzSeeds::Seed& seed : seeds.seeds) {
        if (seed.input.isEmpty()) {
            fprintf(stderr, "seed %s: its writer failed\n", qUtf8Printable(seed.name));
            return 1;
        }
        // WriteOnly truncates, so a later seed of the same name replaces the earlier one's file.
        QFile file(dir + QLatin1Char('/') + seed.name);
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.input) != seed.input.size()) {
            fprintf(stderr, "cannot write %s\n", qUtf8Printable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
