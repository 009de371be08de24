// The font check before text is used: an installed family passes quietly, a
// missing one is reported, and a catalogue family is fetched at most once a
// run (here from a host that does not answer, so the fetch fails).
#include "MainFormFixture.h"
#include "mainwindow/FontsController.h"
#include "mainwindow/StatusController.h"
#include "ScriptedPrompts.h"

#include "support/LogCapture.h"
#include "core/FontInstaller.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>

namespace {

class FontCheckTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Nothing listens on port 9 of the loopback: every fetch fails at once.
        setSetting(FontInstaller::StyleSheetHostKey, QStringLiteral("http://127.0.0.1:9/"));
        setSetting(FontInstaller::FontFileHostKey, QStringLiteral("http://127.0.0.1:9/"));
    }
    int fontMessages(MessageID id) const
    {
        int n = 0;
        for (const ScriptedPrompts::Asked& a : prompts.asked)
            n += a.what == QLatin1String("message") && a.id == id;
        return n;
    }

    // A catalogue family that is not installed and that no earlier run of a
    // test in this process asked for: the tried families are the process's
    // and only grow, so each run takes the next one.
    static QString untriedCatalogueFamily()
    {
        static int taken = 0;
        FontInstaller::isInCatalog(QString()); // loads the catalogue's resource
        QFile file(QStringLiteral(":/Font Catalog"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        const QStringList installed = QFontDatabase::families();
        int skip = taken++;
        while (!file.atEnd()) {
            const QString family = QString::fromUtf8(file.readLine()).section(QLatin1Char('\t'), 0, 0).trimmed();
            if (family.isEmpty() || family.startsWith(QLatin1Char('#')) || installed.contains(family))
                continue;
            if (skip-- == 0)
                return family;
        }
        return {};
    }

    ScriptedPrompts prompts;
};

} // namespace

TEST_F(FontCheckTest, AnInstalledScalableFamilyPassesQuietly)
{
    MainForm& form = build();
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
    const QFont font(QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(form.fonts().verifyFont(&font, QStringLiteral("Sign")));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(FontCheckTest, AFamilyNobodyHasIsReportedMissing)
{
    MainForm& form = build();
    const QFont font(QStringLiteral("No Such Family Anywhere"));
    LogCapture log;
    EXPECT_FALSE(form.fonts().verifyFont(&font, QStringLiteral("Sign")));
    ASSERT_EQ(fontMessages(2), 1);
    EXPECT_EQ(prompts.asked.first().text, QStringLiteral("No Such Family Anywhere"));
    EXPECT_FALSE(log.contains(QStringLiteral("verifyFont: could not fetch"))) << "not in the catalogue: no fetch";
}

TEST_F(FontCheckTest, ACatalogueFamilyIsFetchedOnceARun)
{
    MainForm& form = build();
    const QString family = untriedCatalogueFamily();
    ASSERT_FALSE(family.isEmpty()) << "every catalogue family was installed or tried";
    ASSERT_TRUE(FontInstaller::isInCatalog(family));
    const QFont font(family);
    LogCapture log;
    EXPECT_FALSE(form.fonts().verifyFont(&font, QStringLiteral("Sign")));
    EXPECT_FALSE(form.fonts().verifyFont(&font, QStringLiteral("Plaque")));
    int tries = 0;
    for (const QString& line : log.lines())
        tries += line.startsWith(QStringLiteral("verifyFont: could not fetch ") + family + QLatin1Char(':'));
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(fontMessages(2), 2);
    EXPECT_EQ(form.status().statusLabel()->text(), QStringLiteral("Ready"));
}
