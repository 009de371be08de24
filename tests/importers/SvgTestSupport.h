// A board of the default size with its undo history, and SVG files written by
// the tests into a private folder, for the importer tests.
#pragma once

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "importers/SvgImporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace svgtest {

inline QByteArray svg(const QByteArray& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

class SvgBoard : public ::testing::Test {
protected:
    SvgBoard()
        : board(new Board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Plank"), false, false, false, false))
    {
        board->setUndo(&history);
    }
    ~SvgBoard() override { board->setUndo(nullptr); }

    QString write(const QByteArray& text, const QString& name = QStringLiteral("drawing.svg"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }

    // Imports an SVG text; the importer stays for the test to look at.
    bool importText(const QByteArray& text, QString* error = nullptr)
    {
        importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
        QString e;
        const bool ok = importer->import(write(text), e);
        if (error)
            *error = e;
        return ok;
    }

    QList<Carving*> carvings() const
    {
        QList<Carving*> out;
        if (importer && importer->group)
            for (CarvingNode* n : importer->group->children)
                if (n->type == CarvingNode::CarvingNodeType)
                    out.append(static_cast<Carving*>(n));
        return out;
    }

    static QList<Vertex*> outline(const Carving* c)
    {
        QList<Vertex*> out;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                out.append(v);
        return out;
    }

    int faceNodes() const { return int(board->rootList(0).size()); }

    QTemporaryDir dir;
    Undo history{100};
    std::unique_ptr<Board> board;
    std::unique_ptr<SvgImporter> importer;
};

} // namespace svgtest
