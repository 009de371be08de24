// A fresh settings store and panel registry for each test, and a window
// built on them.
#pragma once

#include "core/TykSettings.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"

#include <gtest/gtest.h>

#include <memory>

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TykSettings().clear();
        PanelRegistry::clear();
    }
    void TearDown() override
    {
        m_form.reset();
        PanelRegistry::clear();
        TykSettings().clear();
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

    std::unique_ptr<MainForm> m_form;
};
