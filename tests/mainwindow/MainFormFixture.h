// A fresh settings store and panel registry for each test, and a window
// built on them.
#pragma once

#include "core/TykSettings.h"
#include "library/dialogs/LibraryPrompts.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"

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
