// What the application installs into the libraries below it: here the text
// dialog's "Get More Fonts…", which opens the font browser.
#include "app/AppServices.h"

#include "text/FontBrowserDialog.h"
#include "text/TextDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(AppServices, TheTextDialogOpensTheFontBrowser)
{
    AppServices::installPanels();
    TextDialog dialog;
    ASSERT_NE(dialog.moreFontsButton, nullptr);
    EXPECT_TRUE(dialog.moreFontsButton->isEnabled());

    // The browser runs modally over the text dialog; closing it without
    // adding anything reports no new fonts.
    QWidget* seenParent = nullptr;
    bool seen = false;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* browser = qobject_cast<FontBrowserDialog*>(QApplication::activeModalWidget())) {
            seen = true;
            seenParent = browser->parentWidget();
            browser->reject();
        }
    });
    closer.start();
    dialog.moreFontsButton->click();
    closer.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(seenParent, &dialog);
}

} // namespace
