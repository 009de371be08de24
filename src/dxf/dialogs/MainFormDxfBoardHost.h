// The main window as the DXF import's board host: new boards get document tabs with board
// views, carvings their rows refreshed in the carving list, errors the catalogue's box.
#pragma once

#include "dxf/DxfBoardHost.h"

class MainForm;

class MainFormDxfBoardHost : public DxfBoardHost {
public:
    explicit MainFormDxfBoardHost(MainForm* form) : _form(form) {}

    BoardViewLink* startCreateBoardWin(Board* board) override;
    void finishCreateBoardWin(BoardViewLink* view) override;
    void refreshCarving(CarvingNode* node) override;
    void updateActions() override;
    void importError(const QString& text) override;
    QString machineTarget() const override;

private:
    MainForm* _form;
};
