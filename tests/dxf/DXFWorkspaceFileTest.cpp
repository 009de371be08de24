// The workspace file: its bytes worked out by hand, round trips, the settings it refuses, and a
// save that fails at a full disk leaving the previous file as it was.
#include "WorkspaceFixtures.h"

#include "dxf/DXFWorkspaceFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Checks that a workspace is written as four settings followed by the model record, that reading
// it and writing it again gives the same bytes, and that settings outside their range are refused.
// Most tests work on byte arrays alone; the last one uses real files and a child process whose
// file size limit plays the full disk. The helper returns an empty array when a file cannot be
// opened.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DXFWorkspaceFile, AFreshInchWorkspaceStartsWithItsFourSettings)
{
    auto m = modelOfSegments({{0, 0, 1, 1}});
    const QByteArray bytes = DXFWorkspaceFile::bytes(DXFWorkspaceFile::Settings(), *m);
    // Inches; "1"; "0.5" twice; then the model's magic "DX".
    const QByteArray head = QByteArray::fromHex("00000000" "000131" "0003302e35" "0003302e35" "4458");
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(bytes.left(head.size()).toHex(' '), head.toHex(' '));
    // The magic belongs to the model record but is also counted in head, so the record starts two
    // bytes before the end of head.
    EXPECT_EQ(bytes.mid(head.size() - 2), savedModel(*m)) << "the model record follows whole";
}

TEST(DXFWorkspaceFile, SaveReadSaveGivesTheSameBytes)
{
    auto m = modelOfSegments({{0, 0, 1, 0}, {1, 0, 1, 1}}, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS);
    m->selectAll(true);
    m->addBoard(DoublePoint(40, 30), true, 12.7, 12.7);
    DXFWorkspaceFile::Settings s;
    // These settings differ from the defaults, so a value that was not read back cannot pass by
    // chance.
    s.previewUnits = 2;
    s.scaleFactor = 2.5;
    s.horizontalMargin = s.verticalMargin = 12.7;
    const QByteArray first = DXFWorkspaceFile::bytes(s, *m);
    DXFWorkspaceFile::Settings back;
    std::unique_ptr<DXFModel> read(DXFWorkspaceFile::read(first, &back));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(back.previewUnits, 2);
    EXPECT_DOUBLE_EQ(back.scaleFactor, 2.5);
    EXPECT_DOUBLE_EQ(back.horizontalMargin, 12.7);
    // Comparing the bytes covers all that the file holds, including the history and the selection
    // as far as they are written.
    EXPECT_EQ(DXFWorkspaceFile::bytes(back, *read), first);
    // The history came along: the board's creation undoes.
    ASSERT_EQ(read->boards().size(), 1);
    read->undo();
    read->undo();
    EXPECT_TRUE(read->boards().isEmpty());
}

TEST(DXFWorkspaceFile, SettingsOutsideTheirRangeAreRefused)
{
    auto m = modelOfSegments({{0, 0, 1, 1}});
    struct Row {
        int units;
        double scale, h, v;
        const char* label;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Each row puts one value out of range and leaves the others good, so the refusal can be laid
    // to that value.
    const Row rows[] = {{3, 1, 0.5, 0.5, "preview unit 3"}, {-1, 1, 0.5, 0.5, "preview unit -1"},
                        {0, 0, 0.5, 0.5, "scale 0"},        {0, -2, 0.5, 0.5, "scale -2"},
                        {0, nan, 0.5, 0.5, "scale nan"},    {0, inf, 0.5, 0.5, "scale inf"},
                        {0, 1, -1, 0.5, "margin -1"},       {0, 1, 0.5, inf, "margin inf"}};
    for (const Row& row : rows) {
        DXFWorkspaceFile::Settings s;
        s.previewUnits = row.units;
        s.scaleFactor = row.scale;
        s.horizontalMargin = row.h;
        s.verticalMargin = row.v;
        // Writing does not check the settings, so the bad value reaches the bytes and the refusal
        // comes from read.
        std::unique_ptr<DXFModel> read(DXFWorkspaceFile::read(DXFWorkspaceFile::bytes(s, *m), nullptr));
        EXPECT_EQ(read, nullptr) << row.label;
    }
    const QByteArray whole = DXFWorkspaceFile::bytes(DXFWorkspaceFile::Settings(), *m);
    // The unit takes 4 bytes, the scale 2 + 1 and each margin 2 + 3, so the 17 bytes stop right
    // where the model should begin.
    std::unique_ptr<DXFModel> cut(DXFWorkspaceFile::read(whole.left(4 + 3 + 5 + 5), nullptr));
    EXPECT_EQ(cut, nullptr) << "ends after the four settings";
}

TEST(DXFWorkspaceFile, AFullDiskLeavesThePreviousFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.dws"));
    auto small = modelOfSegments({{0, 0, 1, 1}});
    QString error;
    ASSERT_TRUE(DXFWorkspaceFile::save(path, DXFWorkspaceFile::Settings(), *small, &error)) << qPrintable(error);
    const QByteArray before = fileBytes(path);
    // A larger workspace, and a disk that takes less of it than it holds.
    std::initializer_list<Segment> many = {{0, 0, 1, 1}, {2, 2, 3, 3}, {4, 4, 5, 5}, {6, 6, 7, 7}, {8, 8, 9, 9}};
    auto large = modelOfSegments(many);
    const QByteArray wanted = DXFWorkspaceFile::bytes(DXFWorkspaceFile::Settings(), *large);
    ASSERT_GT(wanted.size(), before.size() + 64);
    // The lowered limit holds for a whole process and may not be raised again, so it is set in a
    // child. The parent can still save in full afterwards.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Passing the limit would otherwise end the child by signal. With the signal ignored the
        // write fails with an error, which save has to report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{rlim_t(wanted.size() / 2), rlim_t(wanted.size() / 2)};
        setrlimit(RLIMIT_FSIZE, &limit);
        QString e;
        // Leaves at once, so the child neither runs on into the rest of the test nor removes the
        // temporary directory it shares with the parent. Code 0 stands for the expected failure of
        // the save.
        _exit(DXFWorkspaceFile::save(path, DXFWorkspaceFile::Settings(), *large, &e) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reports the failure";
    EXPECT_EQ(fileBytes(path), before);
    // The same save succeeds without the limit, so the limit was what made it fail in the child.
    ASSERT_TRUE(DXFWorkspaceFile::save(path, DXFWorkspaceFile::Settings(), *large, &error));
    EXPECT_EQ(fileBytes(path), wanted);
}

} // namespace
