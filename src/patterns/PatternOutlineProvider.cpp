// The process-wide source of outline records and glyph outlines.
#include "patterns/PatternOutlineProvider.h"
#include "patterns/PatternOutline.h"

#include <atomic>

namespace {

std::atomic<PatternOutlineProvider*> current{nullptr};

} // namespace

PatternOutline::~PatternOutline() = default;

PatternOutlineProvider::~PatternOutlineProvider()
{
    // A provider that goes away must not be called afterwards.
    PatternOutlineProvider* self = this;
    current.compare_exchange_strong(self, nullptr);
}

void PatternOutlineProvider::install(PatternOutlineProvider* provider)
{
    current = provider;
}

PatternOutlineProvider* PatternOutlineProvider::installed()
{
    return current;
}

QString PatternOutlineProvider::missingText()
{
    return QStringLiteral("Text and vector relief outlines cannot be read by this version");
}
