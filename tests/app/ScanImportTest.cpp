// The probe scan as the main window's scan download reads it: a scan that
// stopped before its end is still a relief, and says so.
#include "app/ImportAdapters.h"
#include "machine/stream/ScanFile.h"
#include "patterns/Pattern.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A scan of 3 x 4 samples in its own folder, `written` of them recorded.
QString writeScan(const QTemporaryDir& dir, int written)
{
    ScanFile writer(QFile::encodeName(dir.path()).constData());
    EXPECT_TRUE(writer.create(3 / 128.0f, 4 / 128.0f, 1000, 3, 4));
    std::vector<unsigned short> samples(12, 600);
    EXPECT_EQ(writer.write(samples.data(), written), written);
    EXPECT_TRUE(writer.close());
    return dir.filePath(QString::fromLatin1(ScanFile::NAME));
}

TEST(ScanImport, TheReliefKeepsWhetherTheScanWasCutShort)
{
    for (const int written : {12, 6}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = writeScan(dir, written);
        ModelImportAdapter adapter;
        Pattern relief;
        bool incomplete = written == 12;
        ASSERT_TRUE(adapter.readScan(path, &relief, &incomplete)) << written;
        EXPECT_TRUE(relief.body) << written;
        EXPECT_EQ(incomplete, written < 12) << written;
    }
}

} // namespace
