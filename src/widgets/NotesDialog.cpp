// The window in which the user keeps the notes of one project board.
#include "widgets/NotesDialog.h"

#include "core/Undo.h"
#include "core/NotesBoard.h"
#include "widgets/NotesEdit.h"
#include "widgets/SpellHighlighter.h"
#include "widgets/spelling/SpellChecker.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Keeps at most one notes window per board in a shared map that showFor() consults before it
// builds a new one. Typing goes straight to the board: the editor's textChanged signal runs
// textEdited(), which stores the text, marks the project changed and reports when notes appear or
// vanish. Closing a window deletes it, and its destructor takes the map entry out again, so the
// next showFor() starts afresh from the board's text.
QHash<NotesBoard*, NotesDialog*>& openWindows()
{
    static QHash<NotesBoard*, NotesDialog*> windows;
    return windows;
}

} // namespace

NotesDialog::NotesDialog(NotesBoard* board, QWidget* parent) : QDialog(parent), m_board(board), m_key(board)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(titleFor());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Notes are saved with the project."), this));

    m_editor = new NotesEdit(this);
    // The document is the highlighter's parent and deletes it, so no pointer is kept here.
    new SpellHighlighter(m_editor->document());
    if (board)
        m_editor->setPlainText(board->notes());
    m_editor->setPlaceholderText(
        tr("Anything about this project: the wood, the bits, what to change next time..."));
    m_editor->moveCursor(QTextCursor::End);
    layout->addWidget(m_editor, 1);

    m_notice = new QLabel(tr("Spell check is not available: the dictionary could not be loaded."), this);
    m_notice->setVisible(SpellChecker::instance() == nullptr);
    layout->addWidget(m_notice);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(520, 420);

    // Connected after loading, so that loading the text marks nothing.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &NotesDialog::textEdited);
    if (board)
        connect(board, &QObject::destroyed, this, &QWidget::close);
}

NotesDialog::~NotesDialog()
{
    auto& windows = openWindows();
    // Looked up by m_key, since m_board may already be null; the key is only compared, never
    // dereferenced.
    auto it = windows.find(m_key);
    // A window built directly, without showFor(), is not in the map and must not remove another
    // window's entry for the same board.
    if (it != windows.end() && it.value() == this)
        windows.erase(it);
}

NotesDialog* NotesDialog::showFor(NotesBoard* board, QWidget* parent)
{
    if (!board)
        return nullptr;
    auto& windows = openWindows();
    NotesDialog* dialog = windows.value(board);
    if (!dialog) {
        dialog = new NotesDialog(board, parent);
        windows.insert(board, dialog);
    }
    // A window that was already open may carry an old name if the board's file path has changed
    // since.
    dialog->setWindowTitle(dialog->titleFor());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

QString NotesDialog::titleFor() const
{
    if (m_board) {
        // Only the last suffix goes: "sign.v2.abc" gives "sign.v2". A board without a file path
        // gets the plain title.
        const QString name = QFileInfo(m_board->filePath()).completeBaseName();
        if (!name.isEmpty())
            return tr("Project Notes - %1").arg(name);
    }
    return tr("Project Notes");
}

void NotesDialog::textEdited()
{
    if (!m_board)
        return;
    const QString text = m_editor->toPlainText();
    // textChanged also fires for pure formatting changes, such as spelling underlines; those must
    // not mark the project changed.
    if (text == m_board->notes())
        return;
    // Read before setNotes() overwrites the old text, or the comparison below could never see a
    // change.
    const bool hadNotes = !m_board->notes().trimmed().isEmpty();
    m_board->setNotes(text.trimmed().isEmpty() ? QString() : text);
    // The project is changed, but notes edits are no undo steps.
    if (Undo* undo = m_board->undoHistory())
        undo->setState(undo->canUndoState, undo->canRedoState, true);
    const bool hasNotes = !m_board->notes().isEmpty();
    // From empty to "a" emits true, "a" to "ab" emits nothing, and deleting everything emits
    // false.
    if (hasNotes != hadNotes)
        emit notesChanged(hasNotes);
}
