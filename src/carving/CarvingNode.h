// A node of a board face's tree: a carving (the leaf that carries the work),
// a group or a vector group. It holds the flags the carving list shows and
// edits (name, selection, hidden, locked, merge and clip type, laser
// settings), moves within and between lists, and undoes every node edit.
#pragma once

#include "carving/LaserSettings.h"

#include "core/UndoTarget.h"

#include <QImage>
#include <QList>
#include <QString>

class CarvingBoard;
class CarvingGroup;
class Fio;

class CarvingNode : public UndoTarget {
public:
    // 0 a carving, 1 a group (a vector group is a group too).
    enum Type { CarvingNodeType = 0, GroupNodeType = 1 };
    // How the node's raster clips what lies below it.
    enum ClipType { ClipNone = 0, ClipInclusive = 1, ClipExclusive = 2 };
    // The merge menu's values (1 to 13 exist; the face render gives each its
    // meaning): tab carvings use 12, a model import generator 10.
    enum MergeType {
        MergeNone = 1,
        MergeAdditive = 4,
        MergeSubtractive = 5,
        MergeImport = 10,
        MergeTab = 12,
        MergeAdditiveAbs = 13,
    };
    // Undo codes of node events.
    enum Event {
        MergeTypeEvent = 300,
        ParentEvent = 301,
        EnteredTreeEvent = 302,
        AddEvent = 303,
        TakeEvent = 304,
        RemoveEvent = 305,
        SelectEvent = 306,
        ClipTypeEvent = 307,
        HideEvent = 308,
        LockEvent = 309,
        LaserEvent = 310,
    };

    CarvingNode(Type type, CarvingBoard* board, int face);
    // Takes the node out of its list first (unless it is a profile source).
    ~CarvingNode() override;

    bool undo(UndoEvent* event, bool redo) override;
    void finalize(UndoEvent* event, bool undone) override;

    // Assigns the name; no undo.
    virtual void setName(const QString& name);
    // A copy of the list icon.
    virtual QImage icon();
    // Takes the node out of its list (it stays alive for undo); event 305.
    // Once no history can undo the removal, the node is discarded.
    virtual bool remove(bool recordUndo);
    // Whether the node stands in its group's or its face's list.
    bool isListed() const;
    virtual bool canPlaceTabs() const;
    // Writes the node's whole record: save(fio, null).
    virtual bool save(Fio* fio) const;
    // Writes the node's record; `filter` is the set of nodes written together
    // (a clipboard payload), null for a whole board. The base kind has no
    // record and fails with an error on the stream.
    virtual bool save(Fio* fio, const QList<CarvingNode*>* filter) const;
    // Reads one node record of any kind (a carving, a group, a vector group;
    // only carvings unless allowGroups). Null on failure, with the error in
    // the stream; one stray 0 or 1 byte older writers left before a record
    // is skipped. The node has the board set but is in no list.
    static CarvingNode* load(Fio* fio, CarvingBoard* board, int face, bool allowGroups);
    // Whether the node already belongs somewhere: in a group, in a root list
    // of its board, or still being read (a record refers to itself). A
    // reader refuses to place such a node a second time.
    static bool isPlaced(const CarvingNode* node);
    // Destroys the nodes with everything reachable from them that is in no
    // list: their subtrees, and masters and sweep mates read nested in
    // their records. Each node is destroyed once.
    static void destroyNodes(const QList<CarvingNode*>& nodes);

    CarvingBoard* board() const { return _board; }
    // Record readers build a node without a board and set it afterwards.
    void setBoard(CarvingBoard* board) { _board = board; }
    int face() const { return _face; }

    bool isChildOf(const CarvingNode* ancestor) const;
    // Moves the node into the group (null: the face root list) after the
    // given node (null: at the top). False, with nothing changed, when refused
    // or when a step fails.
    bool moveTo(CarvingGroup* group, CarvingNode* after);
    void moveToTop();
    void moveToBottom();
    CarvingNode* prevSibling() const;
    CarvingNode* nextSibling() const;

    void setSelected(bool selected, bool recordUndo);
    void hide(bool hidden, bool recordUndo);
    void lock(bool locked, bool recordUndo);
    bool lockedEffective() const;
    // True when an ancestor group (not the node itself) is selected.
    bool groupSelected() const;
    bool setClipType(ClipType type);
    bool setMergeType(int type);
    bool setLaserSettings(const LaserSettings& settings, bool recordUndo);
    // The outermost node on the way to the root with an operation of its own.
    CarvingNode* laserSettingsOwner() const;
    LaserSettings effectiveLaserSettings() const;

    Type type;
    CarvingGroup* parent = nullptr;
    int mergeType = MergeNone;
    QString name = QStringLiteral("Unnamed");
    QImage iconImage;
    bool selected = false;
    ClipType clipType = ClipNone;
    bool hidden = false;
    bool locked = false;
    // Set on carvings the profile editor uses as profiles of a surface; such
    // a node does not take itself out of its list when destroyed.
    bool profileSource = false;
    // The list of the owner outside the node tree that holds the node (the
    // carvings a surface read with its record), null for none: a list that
    // later takes the node in takes it from that owner (CarvingRecordScope).
    QList<CarvingNode*>* heldBy = nullptr;
    // Generator previews are not selectable.
    bool selectable = true;
    // The node's own settings; operation 0 means it has none of its own.
    LaserSettings laserSettings;

protected:
    // Takes the node out of the list that holds it; false when in none.
    bool takeFromList(bool recordUndo);
    void announce();
    void recordEvent(UndoEvent* event);

    CarvingBoard* _board;
    int _face;
};
