// The compile commands as the catalogue's handlers reach them: each is the
// compile controller's own.
#include "mainwindow/MainForm.h"

#include "mainwindow/CompileController.h"

void MainForm::fileCompileProject()
{
    m_compiling->fileCompileProject();
}

void MainForm::fileCompileGCode()
{
    m_compiling->fileCompileGCode();
}
