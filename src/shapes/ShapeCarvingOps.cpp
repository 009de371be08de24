// The envelope operations the carving calls through its interface.
#include "shapes/ShapeCarvingOps.h"

#include "core/Fio.h"
#include "curves/SplineData.h"
#include "shapes/Envelope.h"

namespace {

const QString& trajectoryRefusal()
{
    static const QString text =
        QStringLiteral("Pattern trajectory records cannot be read by this version of the program.");
    return text;
}

} // namespace

void ShapeCarvingOps::install()
{
    static ShapeCarvingOps ops;
    if (CarvingShapeOps::instance() != &ops)
        CarvingShapeOps::setInstance(&ops);
}

void ShapeCarvingOps::destroy(Envelope* envelope)
{
    delete envelope;
}

void ShapeCarvingOps::destroy(PatternTrajectory*)
{
    // None is ever read or made by this version.
}

void ShapeCarvingOps::setEnvelopeDirty(Envelope* envelope)
{
    envelope->setDirty();
}

void ShapeCarvingOps::sourcePatternChanged(Envelope* envelope)
{
    envelope->sourcePatternChanged();
}

Envelope* ShapeCarvingOps::loadEnvelope(Fio* fio, Carving* carving, bool* broken)
{
    return Envelope::load(fio, carving, broken);
}

bool ShapeCarvingOps::save(const Envelope* envelope, Fio* fio)
{
    return envelope->save(fio);
}

PatternTrajectory* ShapeCarvingOps::loadTrajectory(Fio* fio, Carving*)
{
    fio->setError(trajectoryRefusal());
    return nullptr;
}

bool ShapeCarvingOps::save(const PatternTrajectory*, Fio* fio)
{
    fio->setError(trajectoryRefusal());
    return false;
}

Pattern ShapeCarvingOps::envelopePattern(Envelope* envelope)
{
    return envelope->pattern();
}

SplineData* ShapeCarvingOps::deformedSplines(Envelope* envelope)
{
    SplineData* bent = envelope->getDeformedSplines();
    if (bent)
        bent->addRef(); // the caller releases its reference
    return bent;
}
