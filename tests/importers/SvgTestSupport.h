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

#include <functional>
#include <memory>

namespace svgtest {

// Sets an environment variable (or unsets it, for a null value) for one
// test and puts the old state back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name), _had(qEnvironmentVariableIsSet(name))
    {
        _old = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (_had)
            qputenv(_name, _old);
        else
            qunsetenv(_name);
    }

private:
    const char* _name;
    bool _had;
    QByteArray _old;
};

inline QByteArray svg(const QByteArray& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

// The drawing's units are the ones recorded by the fill-resolving reader only
// with a view box of the document's size: without one Qt's renderer maps the
// content's own box onto the document.
inline QByteArray svgBox(const QByteArray& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\" width=\"1000\" height=\"1000\">" +
           body + "</svg>";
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

    // The same through the fill-resolving reader; `setUp` may set the
    // importer's switches first.
    bool importNanoText(const QByteArray& text, QString* error = nullptr,
                        const std::function<void(SvgImporter&)>& setUp = {})
    {
        importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
        if (setUp)
            setUp(*importer);
        QString e;
        const bool ok = importer->importNano(write(text), e);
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
