// The modal dialog in which the user cleans up one relief pattern: magic-wand
// selection, removal of selections and of the background plate, smoothing of
// the edges, and undo.
#pragma once

#include "patterns/Pattern.h"

#include <QDialog>
#include <QList>

namespace Ui {
class PatternCleanupDialog;
}

class CleanupView;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

class PatternCleanupDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int MaxUndo = 20;

    PatternCleanupDialog(const Pattern& pattern, QWidget* parent = nullptr);
    ~PatternCleanupDialog() override;

    double tolerance() const;
    const QList<unsigned char>& selection() const { return m_selection; }
    int undoCount() const { return static_cast<int>(m_undo.size()); }
    CleanupView* view() const { return m_view; }
    QString statusText() const;

    // The pattern being edited; the callers take it after an accepted exec()
    // when `changed` is set.
    Pattern pattern;
    // Whether the pattern differs from the one the dialog was opened on.
    bool changed = false;

public slots:
    void tolChanged(int value);
    void removeBackground();
    void smoothEdges();
    void deleteSelected();
    void selectNone();
    void invertSelection();
    void undo();
    void wandAt(int x, int y, int mode);

protected:
    void push();
    void refresh();
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes a new pattern as the current one, after recording the old.
    void takeChange(const Pattern& result);
    void clearSelection();
    void outOfMemory();

    Ui::PatternCleanupDialog* ui;
    // The pattern as given: the changed flag compares against it.
    Pattern m_original;
    QList<unsigned char> m_selection;
    QList<Pattern> m_undo;
    CleanupView* m_view;
    QSlider* m_tolerance;
    QLabel* m_toleranceValue;
    QCheckBox* m_contiguous;
    QCheckBox* m_lower;
    QPushButton* m_delete;
    QPushButton* m_undoButton;
    QLabel* m_status;
};
