// The template picker's list of 500 templates with 640 x 480 pictures (every
// card's picture made), against decoding the same 500 pictures scaled to the
// card size with the image reader, timed in the same run. Target: the picker
// at most 1.5 times the reference (medians of the iterations).
// The 500 pictures are one written file under 500 names (hard links).
#include "templates/TemplateInfo.h"
#include "templates/dialogs/TemplatePickerDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include "BenchReport.h"
#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

namespace {

constexpr int Templates = 500;

// A picture with some detail, so the encoder cannot make it trivially small.
QImage sample()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0xE2, 0xA9, 0x6E));
    QPainter p(&image);
    for (int i = 0; i < 60; ++i) {
        p.setPen(QColor((i * 37) % 256, (i * 91) % 256, (i * 53) % 256));
        p.drawEllipse(QPoint((i * 97) % 640, (i * 61) % 480), 20 + i, 10 + i / 2);
    }
    return image;
}

bool writeTemplates(const QString& root, QList<TemplateInfo>& list)
{
    const QString first = root + QStringLiteral("/first.png");
    if (!sample().save(first, "PNG"))
        return false;
    for (int i = 0; i < Templates; ++i) {
        const QString folder = root + QStringLiteral("/Category %1").arg(i % 10);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/sign %1.png").arg(i);
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        TemplateInfo t;
        t.name = QStringLiteral("Sign %1").arg(i);
        t.category = QStringLiteral("Category %1").arg(i % 10);
        t.projectPath = folder + QStringLiteral("/sign %1.tvn").arg(i);
        t.thumbPath = path;
        t.length = 12;
        t.width = 8;
        list << t;
    }
    return QFile::remove(first);
}

qint64 decodeScaled(const QList<TemplateInfo>& list)
{
    qint64 pixels = 0;
    for (const TemplateInfo& t : list) {
        QImageReader reader(t.thumbPath);
        reader.setScaledSize(QSize(192, 144));
        pixels += reader.read().width();
    }
    return pixels;
}

void BM_PickerAgainstScaledDecode(benchmark::State& state)
{
    QTemporaryDir dir;
    QList<TemplateInfo> list;
    if (!writeTemplates(dir.path(), list)) {
        state.SkipWithError("could not write the pictures");
        return;
    }
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "picker_500_templates", "decoding the 500 pictures scaled to the card size",
            BenchReport::GoalEnum::AtMost, 1.5, 9,
            [&] {
                TemplatePickerDialog picker(nullptr, QString(), list, QUALITY_GOOD);
                benchmark::DoNotOptimize(picker.chosen());
            },
            [&] { benchmark::DoNotOptimize(decodeScaled(list)); });
        state.counters["picker_ms"] = c.work.wall * 1e3;
        state.counters["reference_ms"] = c.reference.wall * 1e3;
    }
}

} // namespace

BENCHMARK(BM_PickerAgainstScaledDecode)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
