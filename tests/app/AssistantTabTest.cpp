// The side dock as the program installs it: the "Gimbelot" tab holds the
// chat assistant and the AI credit bar sits above the tabs.
#include "account/dialogs/AiCreditsBar.h"
#include "account/dialogs/AiRelief.h"
#include "account/dialogs/AssistantPanel.h"
#include "app/AppServices.h"
#include "core/TykSettings.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(AssistantTab, TheAssistantAndTheCreditBarReplaceThePlaceholders)
{
    TykSettings settings;
    settings.clear();
    // Nothing leaves this computer: a closed loopback port.
    settings.setValue(QLatin1String(AiRelief::EndpointKey), QStringLiteral("http://127.0.0.1:9/genpattern_stl.php"));
    settings.setValue(QLatin1String(AssistantPanel::EndpointKey), QString());
    PanelRegistry::clear();
    AppServices::installPanels();
    {
        auto form = std::make_unique<MainForm>(false);
        AssistantPanel* panel = nullptr;
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabToolTip(i) == QStringLiteral("Gimbelot"))
                    panel = qobject_cast<AssistantPanel*>(tabs->widget(i));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->shownTexts().value(0).startsWith(QStringLiteral("Hi, I'm Gimbelot!")));
        const auto bars = form->findChildren<AiCreditsBar*>();
        ASSERT_EQ(bars.size(), 1);
    }
    PanelRegistry::clear();
    TykSettings().clear();
}
