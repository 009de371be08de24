// The sign questionnaire walked with Next and Back: what each page stores and
// shows, and the summary on the last page.
#include "templates/dialogs/SignMakerWizard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fills in the wizard's pages as a user would and compares its widgets, its spec and its closing
// summary. child() finds a widget anywhere in the wizard by object name and type, and gives null
// when there is no match. Both tests must follow the page order of text, placement, artwork, style
// and design, and they look for a page's input in the spec only after moving on from it. The first
// covers sizes, escaping and going back, the second the choice of no artwork.
template <typename T>
T* child(SignMakerWizard& w, const char* name)
{
    return w.findChild<T*>(QString::fromLatin1(name));
}

TEST(SignMaker, WalkThroughThePages)
{
    SignMakerWizard w(nullptr, nullptr);
    // QWizard starts on its first page when shown; before that there is no current page to
    // compare.
    w.show();
    ASSERT_EQ(w.currentId(), SignMakerWizard::TextPage);
    QAbstractButton* next = w.button(QWizard::NextButton);
    auto* main = child<QLineEdit>(w, "SignMainText");
    // Blanks alone do not count as a text, so Next stays disabled.
    QTest::keyClicks(main, "   ");
    EXPECT_FALSE(next->isEnabled());
    // "%3" looks like a QString::arg marker and has to reach the summary unchanged; the outer
    // blanks are trimmed on the way into the spec.
    main->setText(QStringLiteral("  50%3 off "));
    child<QLineEdit>(w, "SignSecondLine")->setText(QStringLiteral(" Tom & Co "));
    EXPECT_TRUE(next->isEnabled());
    next->click();
    EXPECT_EQ(w.spec().mainText, "50%3 off");
    EXPECT_EQ(w.spec().secondLine, "Tom & Co");

    ASSERT_EQ(w.currentId(), SignMakerWizard::PlacementPage);
    auto* location = child<QComboBox>(w, "SignLocation");
    auto* width = child<QDoubleSpinBox>(w, "SignWidth");
    auto* height = child<QDoubleSpinBox>(w, "SignHeight");
    auto* thickness = child<QDoubleSpinBox>(w, "SignThickness");
    auto* approach = child<QLabel>(w, "SignApproach");
    EXPECT_EQ(thickness->value(), 0.75);
    // Choosing a location overwrites the size fields, here with 36 x 12 x 1.0, so own sizes have
    // to be entered after it.
    location->setCurrentIndex(1);
    EXPECT_EQ(width->value(), 36);
    EXPECT_EQ(height->value(), 12);
    EXPECT_EQ(thickness->value(), 1.0);
    EXPECT_EQ(approach->text(), "<b>Single carving</b><br>Fits your machine in one piece (36\" x 12\").");
    // The shorter side decides. At 36 x 12 it is 12, under the machine's 15.5, so one piece will
    // do; at 24 x 18 it is 18, so the sign is tiled although its long side shrank.
    width->setValue(24);
    height->setValue(18);
    EXPECT_EQ(approach->text(), "<b>Tiled (split across boards)</b><br>The short side (18\") is wider than the "
                                "machine's 15.5\", so the design is split across boards you assemble.");
    location->setCurrentIndex(3);
    EXPECT_EQ(thickness->text(), "0.500\"");
    next->click();
    EXPECT_EQ(w.spec().thickness, 0.5);
    EXPECT_EQ(w.spec().placement, 3);

    ASSERT_EQ(w.currentId(), SignMakerWizard::ArtworkPage);
    auto* description = child<QPlainTextEdit>(w, "SignArtworkDescription");
    EXPECT_TRUE(description->isEnabled());
    description->setPlainText(QStringLiteral("<b>&"));
    // Back and forth keeps what was stored.
    w.back();
    EXPECT_EQ(location->currentIndex(), 3);
    next->click();
    // Entered again so that the summary check does not rest on what stepping back left in this
    // field.
    description->setPlainText(QStringLiteral("<b>&"));
    next->click();

    ASSERT_EQ(w.currentId(), SignMakerWizard::StylePage);
    // Nothing was picked on this page; the preset entry is the one that appears as the style at
    // the end of the summary.
    EXPECT_EQ(child<QComboBox>(w, "SignStyle")->currentIndex(), 2);
    next->click();

    ASSERT_EQ(w.currentId(), SignMakerWizard::DesignPage);
    const QString summary = child<QLabel>(w, "SignSummary")->text();
    EXPECT_TRUE(summary.startsWith("<b>Text:</b> 50%3 off / Tom &amp; Co<br><b>Location:</b> Door / room name"))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("AI artwork: \"&lt;b&gt;&amp;\"")) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith("<b>Style:</b> rustic hand-carved wood"));
    w.button(QWizard::FinishButton)->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(SignMaker, TextOnlyDisablesTheDescriptionAndKeepsIt)
{
    SignMakerWizard w(nullptr, nullptr);
    w.show();
    child<QLineEdit>(w, "SignMainText")->setText(QStringLiteral("Welcome"));
    w.next();
    w.next();
    auto* description = child<QPlainTextEdit>(w, "SignArtworkDescription");
    description->setPlainText(QStringLiteral("an eagle"));
    // Found by caption. click() is used because it also sends the clicked signal, as a user's
    // press would.
    for (QRadioButton* r : w.findChildren<QRadioButton*>())
        if (r->text() == QLatin1String("No artwork -- text only"))
            r->click();
    EXPECT_FALSE(description->isEnabled());
    EXPECT_EQ(description->toPlainText(), "an eagle");
    w.next();
    w.next();
    EXPECT_TRUE(child<QLabel>(w, "SignSummary")->text().contains("<b>Artwork:</b> Text only<br>"));
    // The spec keeps the description even when the summary says text only, so a filled
    // artworkDescription does not by itself mean that artwork is wanted.
    EXPECT_EQ(w.spec().artworkDescription, "an eagle");
}

} // namespace
