// Bookkeeping shared by the node record readers of one thread: the nodes a
// read made (so a failed record destroys exactly what it made, children and
// nested masters included, and unhooks their tags), the nodes still being
// read (a record must not place a node inside itself), the nesting depth, and
// whether the last node handed out was made fresh or found by its tag.
#pragma once

#include <QList>

class Carving;
class CarvingBoard;
class CarvingNode;
class Cut;
class Fio;
class Undo;

class CarvingRecordScope {
public:
    // Deeper nesting of node records (groups in groups, masters in masters)
    // is refused: a crafted file must not run the stack out.
    static constexpr int MaxNesting = 64;

    // Enters one record level; tooDeep() tells whether it is one too many.
    CarvingRecordScope();
    ~CarvingRecordScope();
    CarvingRecordScope(const CarvingRecordScope&) = delete;
    CarvingRecordScope& operator=(const CarvingRecordScope&) = delete;

    bool tooDeep() const;
    // A node record's tag, read at this level: false on failure (one level
    // too deep marks the stream corrupted); *known is then the node read
    // before under the tag (lastFresh cleared) or null when the body follows.
    bool readTag(Fio* fio, unsigned short magic, void** known) const;
    // Registers the node this level made under its tag magic; it counts as
    // being read until the level ends.
    void made(CarvingNode* node, unsigned short magic);
    // Destroys every node made since this level began (the latest first),
    // unhooks their tags, and makes sure the stream carries an error. What
    // the reading recorded in the history since this level made its node
    // (older path joins become curves as a carving is read) is undone
    // first: undone later, it would reach the destroyed nodes.
    void fail(Fio* fio);
    // That undo alone, for a reader that destroys nodes of its own before
    // fail(); fail() then finds nothing more to undo.
    void undoRecorded();

    // Whether this level (or one inside it) made the node.
    bool madeHere(const CarvingNode* node) const;
    // A carving took the default cut of a carving still being read.
    static void borrow(CarvingNode* borrower, Cut* cut);
    // At the end of the owner's read: every borrower of the owner's cut must
    // be the owner's master (which then owns the cut); false otherwise.
    static bool settleBorrowers(Carving* owner);
    // Whether the node's record is still being read.
    static bool isReading(const CarvingNode* node);
    // The number of nodes this thread's reads have made so far, and the
    // nodes made since such a count taken out of the bookkeeping (the
    // earliest first): an owner outside the node tree (a surface holding its
    // profile carvings) takes them, so a failing record around it no longer
    // destroys them. Their tags stay with the stream.
    static int madeCount();
    static QList<CarvingNode*> takeMadeSince(int count);
    // The nodes so taken join the owner's list `holder`, which they know as
    // theirs (heldBy): a later record of the stream may still name one of
    // them as a root or a child, and place() then hands it to that list.
    // Moving the owner's nodes to another list of its own holds them there.
    static void hold(QList<CarvingNode*>* holder, QList<CarvingNode*> nodes);
    // A list of `board` takes the node in: the owner that held it no longer
    // does, and a node read without a board (by that owner) is the board's.
    static void place(CarvingNode* node, CarvingBoard* board);
    // Destroys nodes taken so, the latest first, as a failed record would
    // (a carving frees only the default cut it made); with a stream, their
    // tags are forgotten too.
    static void destroyTaken(const QList<CarvingNode*>& nodes, Fio* fio);
    // Set by the kind readers: the node they answered was made by this read
    // (false: found by its tag).
    static bool lastFresh;

private:
    int mark;
    CarvingNode* own = nullptr;
    // The history the level's node records into, and its position then.
    Undo* history = nullptr;
    int historyAt = 0;
};
