// What a board view asks of the main window: the current tool and its change
// signal, the view-labels action, the status bar, the carving information on
// the ribbon, the action states and the task display. The main window
// implements it and installs it; without one the view is outside any main
// window (pointer tool, no labels action, nothing shown).
#pragma once

#include <QString>

#include <functional>

class Board;
class OfflineTask;
class QObject;
class QWidget;

class ViewHost {
public:
    virtual ~ViewHost();

    // Not owned; null removes the registration.
    static void setInstance(ViewHost* host);
    static ViewHost* instance();

    // Has `onTool` hear every new current tool for as long as `receiver`
    // lives; outside a main window the tool never changes.
    virtual void connectToolChanged(QObject* /*receiver*/, std::function<void(int tool)> /*onTool*/) {}
    // Whether the widget is the main window (views in dialogs work with the pointer tool).
    virtual bool isMainWindow(const QWidget* window) const = 0;
    virtual int currentTool() const = 0;
    // The view-labels action ("ViewLabels") is checked.
    virtual bool viewLabelsChecked() const = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual void clearStatus() = 0;
    // Has the board send the summary of its selection to the ribbon.
    virtual void showCarvingInfo(Board* board) = 0;
    // Shows an empty summary: nothing selected.
    virtual void clearCarvingInfo() = 0;
    virtual void updateActions() = 0;
    virtual void trackTask(OfflineTask* task) = 0;
    virtual void untrackTask(OfflineTask* task) = 0;
};
