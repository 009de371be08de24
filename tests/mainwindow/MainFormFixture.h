// A fresh settings store and panel registry for each test, no backups left
// by an earlier one, and a window built on them.
#pragma once

#include "core/TykSettings.h"
#include "library/dialogs/LibraryPrompts.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "widgets/StartWizard.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

// The window's pattern library browser asks a test nothing: an offer to
// migrate an old library is declined instead of waiting for an answer.
class DeclinedLibraryQuestions : public LibraryPrompts {
public:
    bool question(QWidget*, const QString& title, const QString&) override
    {
        asked.append(title);
        return false;
    }
    QStringList asked;
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TykSettings().clear();
        // No backups of an earlier test's session: a window that starts
        // without files would stop on the question what to do with them.
        QDir(StartWizard::backupFolder()).removeRecursively();
        PanelRegistry::clear();
        LibraryPrompts::setInstance(&m_libraryQuestions);
    }
    void TearDown() override
    {
        m_form.reset();
        PanelRegistry::clear();
        TykSettings().clear();
        if (LibraryPrompts::instance() == &m_libraryQuestions)
            LibraryPrompts::setInstance(nullptr);
    }
    MainForm& build(bool startedWithoutFiles = false)
    {
        m_form = std::make_unique<MainForm>(startedWithoutFiles);
        return *m_form;
    }
    static void setSetting(const char* key, const QVariant& value)
    {
        TykSettings().setValue(QLatin1String(key), value);
    }

    DeclinedLibraryQuestions m_libraryQuestions;
    std::unique_ptr<MainForm> m_form;
};
