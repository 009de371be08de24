// Makes a workspace item of any class from its record, or returns the one read before under
// the same tag.
#pragma once

#include <vector>

class DXFModelItem;
class Fio;

class DXFModelItemLoader {
public:
    // Items nest no deeper than this below their board or list.
    static constexpr int kMaxDepth = 256;

    // Null on failure. A record may carry its parents (a shape written before its board holds
    // the whole board): the caller then owns the returned item's outermost ancestor read here,
    // given in *owned (null when the item was read before and so has its owner already).
    // An outermost call checks what it read before handing it out: each new item listed by
    // one container at most, which is its parent, no cycle, nesting within kMaxDepth, and
    // nothing new left without an owner; a breach frees every item read by the call once.
    static DXFModelItem* load(Fio* fio, DXFModelItem** owned = nullptr);

    // A run of reads its opener checks as one (a workspace record, whose history refers to the
    // items of its tree and holds items of its own): while it is open, loads on the stream are
    // not checked one by one and free nothing; made() lists every item they made.
    class Batch {
    public:
        explicit Batch(Fio* fio);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        const std::vector<DXFModelItem*>& made() const;
        // Unhooks and destroys every item made, each once, whatever its lists say, with the
        // entities of its shapes. The caller has let go of every other reference to them.
        void freeAll();

    private:
        Fio* _fio;
        struct DXFItemLoadSession* _pSession;
    };
    // True while a batch is open on the stream.
    static bool inBatch(Fio* fio);
};
