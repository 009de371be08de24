// The mesh operations' window: catalogue warnings through the window's
// prompts, and new boards in document tabs of the main window.
#pragma once

#include "mesh/MeshDocumentHost.h"

class MainForm;

class MeshDocumentAdapter : public MeshDocumentHost {
public:
    explicit MeshDocumentAdapter(MainForm* form) : m_form(form) {}

    int warning(int id, const QString& arguments, const QStringList& buttons) override;
    void warn(const QString& title, const QString& text) override;
    void openBoard(Board* board) override;
    void compileBoard(Board* board) override;

private:
    MainForm* m_form;
};
