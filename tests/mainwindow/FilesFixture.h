// A window with scripted prompts, a scratch folder and boards to open and save.
#pragma once

#include "MainFormFixture.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "core/TargetNames.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "mainwindow/DocumentTabWidget.h"
#include "views/BoardWin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class FilesTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        m_prompts.reset();
    }

    static Board* newBoard(const char* target = tarvishTargetName)
    {
        auto* board = new Board(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), false, false,
                                false, false);
        board->machineTarget = QLatin1String(target);
        return board;
    }
    // A page for a new board, owned by the window; the board is returned.
    Board* openNew(MainForm& form, const char* target = tarvishTargetName)
    {
        Board* board = newBoard(target);
        form.documentTabs().createWin(board, nullptr, false);
        return board;
    }
    static void markModified(Board* board)
    {
        Undo* history = board->undoHistory();
        ASSERT_NE(history, nullptr);
        history->setState(history->canUndoState, history->canRedoState, true);
    }
    static bool modified(Board* board) { return board->undoHistory() && board->undoHistory()->modified; }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A file's path in the library, with what an earlier test left there
    // removed: the library is the process's, not the test's.
    static QString freshInLibrary(const QString& name)
    {
        const QString file = TykSettings::libraryDir() + QLatin1Char('/') + name;
        QFile::remove(file);
        return file;
    }
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool write(const QString& file, const QByteArray& data)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
    }
    // Takes a page out of the window and deletes it with its view and board.
    void closePage(int index)
    {
        QWidget* page = m_form->documentTabs().tabWidget()->widget(index);
        m_form->documentTabs().unregisterView(page);
        delete page;
    }
    int tabs() const { return m_form->documentTabs().tabWidget()->count(); }
    ScriptedPrompts& prompts() { return *m_prompts; }
    // The catalogue messages asked so far, by id.
    QList<ScriptedPrompts::Asked> messages(MessageID id) const
    {
        QList<ScriptedPrompts::Asked> found;
        for (const auto& asked : m_prompts->asked)
            if (asked.what == QLatin1String("message") && asked.id == id)
                found.append(asked);
        return found;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};
