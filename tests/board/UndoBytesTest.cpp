// An edit of the carving-information record, then its undo: the board's
// saved bytes are those from before the edit (what a saved file read back
// gives the user), and its redo gives back the edited ones.
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/CarvingInfo.h"

#include "carving/Carving.h"
#include "carving/CarvingMirrorTies.h"
#include "carving/Cut.h"
#include "constraints/Constraint.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "core/Undo.h"

#include <QBuffer>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace undobytestest {

namespace {

struct Plank {
    Undo history{20};
    std::unique_ptr<Board> board{
        new Board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Plank"), false, false, false, false)};

    Plank() { board->setUndo(&history); }
    ~Plank() { board->setUndo(nullptr); }

    Carving* rectangle(double x, double y)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(x, y), QPointF(x + 128, y), QPointF(x + 128, y + 64), QPointF(x, y + 64)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        c->currentCut->setDerivedDepth(32);
        return c;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        return board->save(&fio) ? out : QByteArray("unsaved");
    }
};

struct Edit {
    const char* name;
    std::function<void(CarvingInfo&)> raise;
};

const Edit edits[] = {
    {"mirror vertically", [](CarvingInfo& i) { i.mirrorV.setTo(true); }},
    {"mirror horizontally", [](CarvingInfo& i) { i.mirrorH.setTo(true); }},
    {"mirror diagonally", [](CarvingInfo& i) { i.mirrorD.setTo(true); }},
    {"mirror all", [](CarvingInfo& i) {
         i.mirrorH.setTo(true);
         i.mirrorV.setTo(true);
         i.mirrorD.setTo(true);
     }},
    {"flip vertically", [](CarvingInfo& i) { i.flipV.set = true; }},
    {"flip horizontally", [](CarvingInfo& i) { i.flipH.set = true; }},
};

// Two figures, the second one selected, and nothing in the history.
struct Edited {
    Plank plank;
    Carving* other;
    Carving* target;
    Edited()
    {
        other = plank.rectangle(100, 100);
        target = plank.rectangle(600, 300);
        target->setSelected(true, false);
        plank.history.clear();
    }
    bool apply(const Edit& edit)
    {
        plank.history.checkPoint(QString::fromUtf8(edit.name));
        CarvingInfo info;
        edit.raise(info);
        return BoardCarving::setCarvingInfo(plank.board.get(), &info);
    }
};

TEST(UndoBytes, AnEditsUndoGivesBackTheSavedBoardAndItsRedoTheEditedOne)
{
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        Edited e;
        const QByteArray before = e.plank.bytes();
        ASSERT_TRUE(e.apply(edit));
        const QByteArray edited = e.plank.bytes();
        ASSERT_NE(edited, before) << "the edit changed nothing";
        ASSERT_TRUE(e.plank.history.undo(nullptr, false));
        EXPECT_EQ(e.plank.bytes(), before);
        ASSERT_TRUE(e.plank.history.redo(nullptr));
        EXPECT_EQ(e.plank.bytes(), edited);
        ASSERT_TRUE(e.plank.history.undo(nullptr, false));
        EXPECT_EQ(e.plank.bytes(), before);
    }
}

// A mirror copy taken away again by the next edit (not by an undo) leaves
// nothing of itself in the file: its ties on the source's side go with it.
TEST(UndoBytes, AMirrorTurnedOffLeavesTheFileAsBeforeItWasOn)
{
    for (const Edit& edit : edits) {
        if (!QByteArray(edit.name).startsWith("mirror"))
            continue;
        SCOPED_TRACE(edit.name);
        Edited e;
        const QByteArray before = e.plank.bytes();
        ASSERT_TRUE(e.apply(edit));
        ASSERT_FALSE(e.target->mirrorCopies.isEmpty());
        const Edit off{"mirror off", [&edit](CarvingInfo& i) {
                           edit.raise(i);
                           for (Offer<bool>* o : {&i.mirrorH, &i.mirrorV, &i.mirrorD})
                               if (o->set)
                                   o->setTo(false);
                       }};
        ASSERT_TRUE(e.apply(off));
        EXPECT_TRUE(e.target->mirrorCopies.isEmpty());
        EXPECT_EQ(e.plank.bytes(), before);
        // And the copy's removal undone: its ties back in the file.
        const QByteArray none = e.plank.bytes();
        ASSERT_TRUE(e.plank.history.undo(nullptr, false));
        EXPECT_NE(e.plank.bytes(), none);
        ASSERT_TRUE(e.plank.history.undo(nullptr, false));
        EXPECT_EQ(e.plank.bytes(), before);
    }
}

// The constraints every point of the carving takes part in, each once.
int constraintsOn(const Carving* c)
{
    QSet<const Constraint*> seen;
    for (const Vertex* v : c->vertices())
        for (const ConsPoint* p : {static_cast<const ConsPoint*>(v), static_cast<const ConsPoint*>(v->prevHandle),
                                   static_cast<const ConsPoint*>(v->nextHandle)})
            for (int i = 0; p && i < p->constraints.count; ++i)
                seen.insert(p->constraints.at(i));
    return int(seen.size());
}

// A mirror copy rebuilt from its source (as an old file's copies are when
// read) holds the ties of its new vertices alone: those its old vertices
// made on the source's side go with them, so that rebuilding again changes
// nothing and the file is a fresh mirror's.
TEST(UndoBytes, AMirrorRebuiltFromItsSourceIsAFreshMirror)
{
    for (const Edit& edit : edits) {
        if (!QByteArray(edit.name).startsWith("mirror"))
            continue;
        SCOPED_TRACE(edit.name);
        Edited e;
        ASSERT_TRUE(e.apply(edit));
        ASSERT_FALSE(e.target->mirrorCopies.isEmpty());
        const QByteArray fresh = e.plank.bytes();
        QList<Carving*> copies;
        QList<int> ties;
        for (Carving* copy : e.target->mirrorCopies) {
            copies << copy;
            ties << int(CarvingMirrorTies::sourceTies(*copy).size());
            ASSERT_GT(ties.last(), 0) << "a mirror ties its source";
        }
        const int onSource = constraintsOn(e.target);
        for (int round = 1; round <= 2; ++round) {
            for (qsizetype i = 0; i < copies.size(); ++i) {
                copies[i]->refreshMirror();
                EXPECT_EQ(int(CarvingMirrorTies::sourceTies(*copies[i]).size()), ties[i]) << "round " << round;
            }
            EXPECT_EQ(constraintsOn(e.target), onSource) << "round " << round;
            // Rebuilt, a copy's records follow those of copies made after it
            // (same ties, another order): one copy alone is written as made.
            if (copies.size() == 1) {
                EXPECT_EQ(e.plank.bytes(), fresh) << "round " << round;
            }
        }
    }
}

} // namespace

} // namespace undobytestest
