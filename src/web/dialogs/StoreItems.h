// The library items that stand for a store project and a store pattern
// collection while they are shown or downloaded: only their kind and a
// thumbnail; they hold no records, so they neither save nor load.
#pragma once

#include "patterns/CollectionItem.h"

#include <QImage>

class Project : public CollectionItem {
public:
    Project() = default;
    ~Project() override;
    const char* itemType() const override { return "Project"; }
    QImage itemThumb() const override { return thumbnail; }
    bool save(Fio*, Fio*) const override { return false; }
    bool loadHeader(Fio*) override { return false; }
    bool loadDetail(Fio*) override { return false; }
    bool unloadDetail() override { return false; }

    QImage thumbnail;
};

class Library : public CollectionItem {
public:
    Library() = default;
    ~Library() override;
    const char* itemType() const override { return "Library"; }
    QImage itemThumb() const override { return thumbnail; }
    bool save(Fio*, Fio*) const override { return false; }
    bool loadHeader(Fio*) override { return false; }
    bool loadDetail(Fio*) override { return false; }
    bool unloadDetail() override { return false; }

    QImage thumbnail;
};
