// The offset curves a trajectory fitted lately, keyed by the path's samples,
// the distance and the side tried first: the curve fit along a long path
// costs far more than comparing its samples, and every render of a dirty
// trajectory asks for the same curves again.
#pragma once

#include "shapes/PatternTrajectory.h"

#include <QList>

#include <memory>

class SmPath;

struct PatternTrajectory::OffsetCache {
    struct Entry {
        QList<double> samples;
        double distance = 0;
        bool sideIn = false;  // offsetSide when asked
        bool sideOut = false; // offsetSide after the answer
        std::shared_ptr<SmPath> curve; // null: neither side landed near the start
    };
    static constexpr int MaxEntries = 8;
    QList<Entry> entries; // most recent last

    const Entry* find(const QList<double>& samples, double distance, bool side) const
    {
        for (const Entry& e : entries)
            if (e.distance == distance && e.sideIn == side && e.samples == samples)
                return &e;
        return nullptr;
    }
    void add(Entry e)
    {
        if (entries.size() >= MaxEntries)
            entries.removeFirst();
        entries.append(std::move(e));
    }
};
