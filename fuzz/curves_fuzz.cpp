// Reads curves and outlines: spline data records, spline lists, spline items, kernel curve records, and relief patterns whose outlines are spline data.
#include "FuzzBits.h"
#include "FuzzSupport.h"

#include "curves/FontGenerator.h"
#include "curves/PointPath.h"
#include "curves/SmCurve.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/SplineOutlineProvider.h"
#include "curves/VSplineBase.h"
#include "curves/VSplineFactory.h"
#include "patterns/Pattern.h"

#include <QFont>

#include <memory>
#include <vector>

namespace {

enum Reader : unsigned char { DataReader, ListReader, ItemReader, CurveReader, OutlineReader, ReaderCount };

void setUp()
{
    static const bool done = [] {
        FuzzBits::libraryBits();
        SplineOutlineProvider::installSplineOutlines();
        // A relief outline at the full mask budget (2^28 cells) is a minute
        // of linear work under the sanitizers; a million cells run the same
        // code, and the refusal above the budget is reached the same way.
        PointPath::limitMaskCells(qint64(1) << 20);
        return true;
    }();
    (void)done;
}

void readData(Fio* fio)
{
    // Every object the stream delivered stays alive until it ends: a later
    // record may refer back to it. Each holder then lets go once.
    std::vector<SplineData*> read;
    for (int i = 0; i < 4; ++i) {
        SplineData* data = SplineData::load(fio, nullptr);
        if (!data)
            break;
        read.push_back(data);
        data->update();
        data->getBoundingBox();
    }
    for (SplineData* data : read)
        SplineData::release(data);
}

void readLists(Fio* fio)
{
    std::vector<SplineList*> read;
    for (int i = 0; i < 4; ++i) {
        SplineList* list = SplineList::load(fio);
        if (!list)
            break;
        read.push_back(list);
    }
    for (SplineList* list : read)
        SplineList::release(list);
}

void readItems(Fio* fio)
{
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<VSplineBase> item(VSplineFactory::load(fio));
        if (!item)
            break;
    }
}

void readCurve(Fio* fio)
{
    SmCurve curve;
    if (!curve.load(fio))
        return;
    double x = 0, y = 0;
    curve.length();
    curve.startPt(x, y);
    curve.evaluatePt((curve.startParam() + curve.endParam()) / 2, x, y);
}

SplineData* glyphs(const QString& text)
{
    FontGenerator* generator = FontGenerator::getAndLockInstance();
    SplineData* data = generator->genFontGlyphs(text, {}, QStringLiteral("DejaVu Sans"), 24, 50, QString(), false,
                                                false, 0, 0);
    FontGenerator::unlockInstance();
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    setUp();
    if (size == 0)
        return 0;
    {
        // What the stream delivered lives until it ends; the bits go after.
        FuzzSupport::Stream fio(data + 1, size - 1);
        switch (data[0] % ReaderCount) {
        case DataReader: readData(fio.get()); break;
        case ListReader: readLists(fio.get()); break;
        case ItemReader: readItems(fio.get()); break;
        case CurveReader: readCurve(fio.get()); break;
        case OutlineReader: {
            const Pattern pattern = Pattern::load(fio.get());
            if (pattern.body)
                pattern.md5Sum();
            break;
        }
        }
    }
    FuzzBits::dropReadBits();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    setUp();
    SplineData* text = glyphs(QStringLiteral("Ag"));
    if (text) {
        seeds.add("data", DataReader, FuzzSupport::written([&](Fio* fio) { return text->save(fio) && text->save(fio); }));
        seeds.add("list", ListReader, FuzzSupport::written([&](Fio* fio) {
                      return text->splines->save(fio) && text->splines->save(fio);
                  }));
        seeds.add("items", ItemReader, FuzzSupport::written([&](Fio* fio) {
                      for (int i = 0; i < text->splines->items.size() && i < 8; ++i)
                          if (!text->splines->items[i]->save(fio))
                              return false;
                      return true;
                  }));
        SplineData::release(text);
    }
    SmCurve arc;
    arc.makeArc(10, 10, 0, 5, 0, 2, false);
    seeds.add("curve-arc", CurveReader, FuzzSupport::written([&](Fio* fio) { return arc.save(fio); }));
    SmCurve bezier;
    bezier.makeBezier(0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0);
    seeds.add("curve-bezier", CurveReader, FuzzSupport::written([&](Fio* fio) { return bezier.save(fio); }));

    for (Pattern::RenderMode mode : {Pattern::Raster, Pattern::Outline}) {
        const Pattern motto(QStringLiteral("motto"), QStringLiteral("Oak"), nullptr, {},
                            QFont(QStringLiteral("DejaVu Sans"), 12), 0, 0, mode, false);
        if (!motto.body)
            continue;
        for (int version : {7, 8, 9})
            seeds.add(QStringLiteral("text-%1-v%2").arg(mode == Pattern::Raster ? "raster" : "outline").arg(version),
                      OutlineReader,
                      FuzzSupport::written([&](Fio* fio) { return motto.save(fio, nullptr, version); }));
    }
}
