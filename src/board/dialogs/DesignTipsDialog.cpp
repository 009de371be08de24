/*
 * Keeps the latest analysis of the board as a list of tips and shows one card per tip, whose Apply
 * button passes the tip's index back to applyTip(). Construction, refresh() and a successful apply
 * run reanalyze() and then rebuild(), in that order, since the cards are made from the stored list
 * and their indexes hold only for it. The board is held weakly and can vanish while the window is
 * open.
 */
#include "board/dialogs/DesignTipsDialog.h"

#include "board/Board.h"
#include "core/Undo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A label that never reads its text as markup: tip texts carry carving
// names, and a project may come from someone else.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

DesignTipsDialog::DesignTipsDialog(QWidget* parent, Board* board_) : QDialog(parent), board(board_)
{
    // baseName() stops at the first dot, so "oak.v2.ext" gives "oak"; without a board or a file
    // path the title stays plain.
    const QString base = board ? QFileInfo(board->filePath()).baseName() : QString();
    setWindowTitle(base.isEmpty() ? tr("Design Tips") : tr("Design Tips - %1").arg(base));
    setModal(false);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(680, 520);
    // Closing also deletes the window, through WA_DeleteOnClose.
    if (board)
        connect(board.data(), &QObject::destroyed, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    header = new QLabel(this);
    header->setTextFormat(Qt::RichText);
    header->setWordWrap(true);
    layout->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list = new QWidget(scroll);
    listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* recheck = buttons->addButton(tr("Re-check"), QDialogButtonBox::ActionRole);
    connect(recheck, &QPushButton::clicked, this, &DesignTipsDialog::refresh);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // rebuild() fills the header and list layout, so both must exist by now.
    reanalyze();
    rebuild();
}

void DesignTipsDialog::refresh()
{
    if (!board)
        return;
    reanalyze();
    rebuild();
}

void DesignTipsDialog::reanalyze()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tips = DesignTips::analyze(board);
    QApplication::restoreOverrideCursor();
}

void DesignTipsDialog::rebuild()
{
    // Takes out the trailing stretch too, which has no widget. Cards go through deleteLater()
    // because an Apply click can lead here while its button is still emitting the signal; the
    // layout items belong to us once taken.
    while (QLayoutItem* item = listLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const int n = int(tips.size());
    if (n > 0) {
        header->setText(tr("<b>%n suggestion(s) for this project.</b><br>Nothing is changed unless you choose to "
                           "apply it.",
                           nullptr, n));
        for (int i = 0; i < n; ++i) {
            const DesignTip& tip = tips[i];
            auto* frame = new QFrame(list);
            frame->setFrameShape(QFrame::StyledPanel);
            auto* card = new QVBoxLayout(frame);
            // The title is shown as rich text for the bold, so its own characters are escaped.
            auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(tip.title.toHtmlEscaped()), frame);
            title->setTextFormat(Qt::RichText);
            title->setWordWrap(true);
            card->addWidget(title);
            card->addWidget(plainLabel(tip.text, frame));
            if (tip.applicable) {
                auto* row = new QHBoxLayout;
                row->addStretch();
                auto* apply = new QPushButton(tr("Apply"), frame);
                connect(apply, &QPushButton::clicked, this, [this, i] { applyTip(i); });
                row->addWidget(apply);
                card->addLayout(row);
            } else {
                QLabel* note = plainLabel(tip.note, frame);
                QPalette palette = note->palette();
                const QColor dim = palette.color(QPalette::Disabled, QPalette::WindowText);
                // The label stays enabled, so the disabled colour is put in every group to look
                // dim whether or not the window is active.
                for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                    palette.setColor(group, QPalette::WindowText, dim);
                note->setPalette(palette);
                card->addWidget(note);
            }
            listLayout->addWidget(frame);
        }
    } else if (applied > 0) {
        header->setText(tr("<b>Nothing further to suggest.</b><br>%n change(s) applied.  This project looks good to "
                           "carve.",
                           nullptr, applied));
    } else {
        header->setText(tr("<b>Nothing to suggest.</b><br>This project looks good to carve."));
    }
    // Takes up the spare height, keeping a short list of cards at the top.
    listLayout->addStretch(1);
}

void DesignTipsDialog::applyTip(int index)
{
    if (index < 0 || index >= tips.size() || !board)
        return;
    // A copy, because reanalyze() replaces the list this entry lives in.
    const DesignTip tip = tips[index];
    if (tip.hasItemsInside && tip.carving) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QStringList lost = DesignTips::whatWouldBeLost(board, tip.carving, tip.value);
        QApplication::restoreOverrideCursor();
        if (!lost.isEmpty()) {
            // One name is quoted inline; two or more are listed on indented lines of their own.
            const QString items = lost.size() == 1
                                      ? tr("\"%1\"").arg(lost.first())
                                      : tr("these items -\n\n    %1").arg(lost.join(QStringLiteral("\n    ")));
            // The three values are filled in by a single arg() call, so a "%2" inside a carving's
            // name is left as it is. A value of 0.25 reads "0.250".
            const QString text =
                tr("Carving \"%1\" at %2 in would stop %3\n\nfrom showing on the board at all.  They stand up out of "
                   "\"%1\", so how deep it is carved is what decides how far they stand proud.\n\nMost of the time "
                   "you can raise those items to suit the new depth, and then this change is safe to make.")
                    .arg(tip.name, QString::number(tip.value, 'f', 3), items);
            if (!confirmLoss(tr("This would hide part of the carving"), text))
                return;
        }
    }
    // The checkpoint comes before the change, so that the step carries the tip's title.
    Undo* history = board->undoHistory();
    if (history)
        history->checkPoint(tip.title);
    if (DesignTips::apply(board, tip)) {
        // Counted before rebuild(), which shows the number: applying the last remaining tip gives
        // "1 change(s) applied" if it was the first.
        ++applied;
        board->setDirty();
        board->render(false, true);
        reanalyze();
        rebuild();
    } else if (history) {
        history->checkPoint(QString());
    }
}

bool DesignTipsDialog::confirmLoss(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, this);
    // The text holds carving names, which must not be read as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* leave = box.addButton(tr("Leave It Alone"), QMessageBox::RejectRole);
    QPushButton* change = box.addButton(tr("Change It Anyway"), QMessageBox::AcceptRole);
    // Both the default and the escape button, so Esc or closing the box counts as a refusal.
    box.setDefaultButton(leave);
    box.setEscapeButton(leave);
    box.exec();
    return box.clickedButton() == change;
}
