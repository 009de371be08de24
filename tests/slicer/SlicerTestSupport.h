// What the slicing wizard tests share: meshes and model files made here, and
// the answering of the wizard's modal questions from a zero-delay timer.
#pragma once

#include "meshdialogs/MeshDialogsTestSupport.h"
#include "slicer/StlImportWizard.h"
#include "widgets/ConfirmDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

// A model-slicing wizard that has read the mesh as the model file `name`,
// shown on its Slicing page; null when it did not get there.
inline std::unique_ptr<StlImportWizard> slicingWizard(const StlShape& mesh, const QString& name)
{
    auto w = std::make_unique<StlImportWizard>(StlImportWizard::ModelSlicing);
    w->fileName = writeModel(name, mesh);
    w->fileChosen();
    w->show();
    if (!w->currentSlice || !QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    if (w->currentId() != StlImportWizard::AdjustPage)
        w->next();
    return w->currentId() == StlImportWizard::AdjustPage ? std::move(w) : nullptr;
}

// Cancels every progress dialog that is on show while it lives, and keeps
// the labels of those it cancelled.
class ProgressCanceller {
public:
    ProgressCanceller()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                    labels << p->labelText();
                    p->cancel();
                }
        });
        m_timer.start();
    }
    QStringList labels;

private:
    QTimer m_timer;
};

// Presses the button with the given text on every ConfirmDialog that opens
// while it lives (an empty text closes the dialog), and keeps each title.
class ConfirmAnswerer {
public:
    explicit ConfirmAnswerer(const QString& buttonText) : m_text(buttonText)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<ConfirmDialog*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                titles << dialog->windowTitle();
                texts << dialog->m_text->text();
                buttons.clear();
                QPushButton* pressed = nullptr;
                for (QPushButton* b : {dialog->m_ok, dialog->m_discard, dialog->m_cancel}) {
                    if (b->isHidden())
                        continue;
                    buttons << b->text();
                    if (b->text() == m_text)
                        pressed = b;
                }
                if (pressed)
                    pressed->click();
                else
                    dialog->reject();
            }
        });
        m_timer.start();
    }
    QStringList titles;
    QStringList texts;
    QStringList buttons;

private:
    QString m_text;
    QTimer m_timer;
};

// Whether an edit shows the red of a refused entry.
inline bool red(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Base) == QColor(Qt::red);
}

// Every facet, normal and vertices, as text (12 digits, no negative zero):
// meshes compared exactly where turns must undo themselves.
inline QStringList facetsOf(const StlShape& mesh)
{
    QStringList out;
    for (const StlFile::Facet& f : mesh.facets) {
        QString line;
        for (const P3& p : {f.normal, f.vertex[0], f.vertex[1], f.vertex[2]})
            line +=
                QStringLiteral("%1 %2 %3 ").arg(p.x, 0, 'g', 12).arg(p.y, 0, 'g', 12).arg(p.z, 0, 'g', 12);
        out << line.replace(QStringLiteral("-0 "), QStringLiteral("0 "));
    }
    return out;
}
