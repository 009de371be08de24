// The profile editor: the panel in which the user draws the cross-section of
// an extrude, revolve, sweep or two-rail sweep on a small profile board of its
// own, sized from the carving's geometry. OK gives the carving its surface,
// holding the drawn profile carvings and a copy of the whole profile board.
// While it is open the document view is read-only and the profile view
// stands in for it.
#pragma once

#include "ui_ProfileEditWidget.h"

#include "core/TykPtr.h"
#include "patterns/Surface.h"

#include <QList>
#include <QPointF>
#include <QPair>
#include <QPointer>
#include <QWidget>

class BoardWin;
class Carving;
class ComboToolButton;
class QAction;
class ProfileEditWin;
class QAbstractButton;
class QByteArray;

class ProfileEditWidget : public QWidget, public Ui_ProfileEditWidget {
    Q_OBJECT
public:
    ProfileEditWidget(Surface::Type type, QList<Carving*> carvings, QWidget* parent = nullptr,
                      const char* name = nullptr, Qt::WindowFlags flags = {});
    ~ProfileEditWidget() override;

    // Stores the direction (degrees, 0 to 180) and shows it; resizes nothing.
    void setDirection(double degrees);
    double direction() const { return _direction; }
    // Sizes the profile board for the current state, making it when the view
    // has none, and sets the guides; false without a view or region carving.
    bool createBoard();
    // Reads the profile board from a blob; false (the blob dumped to the
    // per-user data folder) when it does not read back.
    bool loadBoardData(const TykPtrToConst<QByteArray>& blob);
    // Writes the profile board into the blob; false when the write failed.
    bool saveBoardData(QByteArray* blob);
    // The carvings drawn on the profile board (marked detached, so that they
    // outlive it).
    QList<Carving*> getProfiles();

    ProfileEditWin* profileView() const { return view; }
    BoardWin* documentView() const { return docView; }
    Surface::Type surfaceType() const { return type; }
    Carving* secondRail() const { return rail; }
    // Where the last failed blob was dumped; empty when none was.
    QString lastDumpPath() const { return dumpPath; }

    // The direction a typed text stands for: folded into 0 (inclusive) to 180
    // (exclusive); a text that is not a finite number reads as 0.
    static double directionOf(const QString& text);
    // The revolve's extent (board units) for a region box `span` wide: half
    // of it, at least 1.
    static int revolveExtent(double span);
    // The largest squared distance between paired samples of two rails
    // (Normal span), end against start when reversed; 64 bits wide.
    static qint64 railSpanSquared(const QList<QPointF>& p, const QList<QPointF>& q, bool reversed);

    // Whether the editor has given the document view and the window back
    // what it took (by OK, Cancel or the dock's close).
    bool handedBack() const { return returned; }

signals:
    // The hand-back begins: the dock gives the window back its perspective.
    void handingBack();

public slots:
    // The dock's close: Cancel, run from the event loop.
    void cancelLater();
    void on_buttonOk_clicked(bool checked = false);
    void on_buttonCancel_clicked(bool checked = false);
    void on_clearButton_clicked(bool checked = false);
    void on_fitButtonGroup_buttonClicked(QAbstractButton* button);
    void on_angleButtonGroup_buttonClicked(QAbstractButton* button);
    void on_angleLineEdit_editingFinished();
    void on_reverseRailCheckBox_stateChanged(int state);
    void on_railSpanButtonGroup_buttonClicked(QAbstractButton* button);
    void on_referenceButtonGroup_buttonClicked(QAbstractButton* button);
    void on_scaleZCheckBox_stateChanged(int state);

private:
    void prepareBoard();
    // OK's and Cancel's last step: hands back, then takes the dock down
    // through deferred deletes.
    void close();
    // Gives the document view and the window back what the editor took
    // (the view's place, read-only, the tool mode, the combined buttons'
    // tools) and asks for the board's render from the event loop. Once;
    // never from the destructor, which leaves the window's part to a queued
    // step of the window's own.
    void handBack();
    void rerender();
    // Every carving of the profile board's top face, groups walked into.
    QList<Carving*> profileCarvings() const;

    Surface::Type type;
    QList<Carving*> carvings;
    Carving* region = nullptr;
    Carving* rail = nullptr;
    QList<Carving*> profiles;
    double _direction = 90;
    ProfileEditWin* view = nullptr;
    // Guarded: the window may take its views down before the panel.
    QPointer<BoardWin> docView;
    bool closing = false;
    bool returned = false;
    QString dumpPath;
    // The tools the window's combined buttons showed before the editor
    // disabled some of them, given back when it closes.
    QList<QPair<QPointer<ComboToolButton>, QPointer<QAction>>> comboDefaults;
};
