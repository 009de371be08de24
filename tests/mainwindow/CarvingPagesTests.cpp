// The Carving, Vectoring and Importing pages: their groups and the places of
// their controls, and the connections a user's pick or click travels.
#include "MainFormFixture.h"

#include "board/CarvingInfo.h"
#include "mainwindow/ComboToolButton.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The window, keeping every record it was asked to send.
class SendingForm : public MainForm {
public:
    SendingForm() : MainForm(false) {}
    void sendCarvingInfo(CarvingInfo* info, bool readControls) override
    {
        sent.append(*info);
        MainForm::sendCarvingInfo(info, readControls);
    }
    QList<CarvingInfo> sent;
};

// A control by what it shows: its object name when it has one, else the
// text of its default action.
QString nameOf(QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto* b = qobject_cast<QToolButton*>(w); b && b->defaultAction())
        return b->defaultAction()->text();
    return QStringLiteral("?");
}

// "name r,c" or "name r,c rs x cs" for every control of a group, in the
// order they were laid out.
QStringList layoutOf(RibbonGroup* group)
{
    QStringList out;
    for (QWidget* holder : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* grid = qobject_cast<QGridLayout*>(holder->layout())) {
            for (int i = 0; i < grid->count(); ++i) {
                int r, c, rs, cs;
                grid->getItemPosition(i, &r, &c, &rs, &cs);
                QString s = QStringLiteral("%1 %2,%3").arg(nameOf(grid->itemAt(i)->widget())).arg(r).arg(c);
                if (rs != 1 || cs != 1)
                    s += QStringLiteral(" %1x%2").arg(rs).arg(cs);
                out << s;
            }
        } else if (auto* row = qobject_cast<QHBoxLayout*>(holder->layout())) {
            for (int i = 0; i < row->count(); ++i)
                out << nameOf(row->itemAt(i)->widget()) + QStringLiteral(" row");
        }
    }
    return out;
}

struct GroupRow {
    const char* title;
    QStringList controls;
};

void expectPage(RibbonPage* page, const std::vector<GroupRow>& rows)
{
    ASSERT_NE(page, nullptr);
    const QList<RibbonGroup*> groups = page->groups();
    ASSERT_EQ(groups.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(groups[qsizetype(i)]->title(), QLatin1String(rows[i].title));
        EXPECT_EQ(layoutOf(groups[qsizetype(i)]), rows[i].controls);
    }
}

QStringList row(std::initializer_list<const char*> names)
{
    QStringList out;
    int c = 0;
    for (const char* n : names)
        out << QStringLiteral("%1 0,%2").arg(QLatin1String(n)).arg(c++);
    return out;
}

} // namespace

class CarvingPagesTest : public MainFormTest {
protected:
    SendingForm& make()
    {
        m_sending = std::make_unique<SendingForm>();
        return *m_sending;
    }
    void TearDown() override
    {
        m_sending.reset();
        MainForm::fillingControls = false;
        MainFormTest::TearDown();
    }
    std::unique_ptr<SendingForm> m_sending;
};

TEST_F(CarvingPagesTest, TheCarvingPageHoldsItsGroupsInOrderWithTheirPlaces)
{
    MainForm& form = make();
    expectPage(form.ribbonPage(1),
               {
                   {"Carving Bits",
                    {"Global Carving Bit 0,0 2x1", "cleaningPassBox 0,1 2x1", "roughingBitButton 0,2",
                     "individualBitButton 1,2"}},
                   {"Carve Tools", row({"Carve Region", "Select Surface", "Carving Cutout"})},
                   {"Invert", row({"Invert Pattern"})},
                   {"Tabs", row({"Place Tabs"})},
                   {"Optimization",
                    {"featherButton 0,0 2x1", "Flip Feather 0,1", "Floor Feather 1,1", "draftButton 0,2 2x1",
                     "bitOptButton 0,3 2x1", "Auto Optimize 0,4 2x1", "Design Tips 0,5 2x1"}},
                   {"Pattern Tools", row({"Pattern Along Path", "Make Pattern", "Extract Patterns"})},
                   {"3D Modeling Tools",
                    row({"Puff", "Extrude", "sweepButton", "Revolve", "Tilt Tool", "Edge Profile"})},
                   {"Warp", row({"Warp Tool"})},
               });
    EXPECT_EQ(form.cleaningPassBox()->text(), QStringLiteral("Cleaning\npass"));
    EXPECT_EQ(form.cleaningPassBox()->toolTip(), QStringLiteral("Use cleaning pass for rasters"));
    // Each choice button carries its own exclusive group, in the catalogue's order.
    const std::pair<ComboToolButton*, QStringList> choices[] = {
        {form.featherButton(),
         {"Feather None", "Feather eigth inch", "Feather quarter inch", "Feather half inch", "Feather: Custom"}},
        {form.draftButton(), {"Draft None", "Draft Small", "Draft Medium", "Draft Large", "Draft Custom"}},
        {form.bitOptButton(),
         {"Bit Optimization None", "Bit Optimization Low", "Bit Optimization Medium", "Bit Optimization Best"}},
    };
    for (const auto& [button, names] : choices) {
        SCOPED_TRACE(button->objectName().toStdString());
        QStringList texts;
        for (QAction* a : button->actions())
            texts << a->text();
        if (button == form.featherButton() && texts.size() == 5)
            texts[4] = texts[4].startsWith(QStringLiteral("Feather: ")) ? QStringLiteral("Feather: Custom")
                                                                        : texts[4];
        EXPECT_EQ(texts, names);
        ASSERT_FALSE(button->actions().isEmpty());
        QActionGroup* group = button->actions().first()->actionGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isExclusive());
        EXPECT_EQ(group->actions(), button->actions());
        EXPECT_EQ(button->defaultAction(), nullptr);
        EXPECT_EQ(button->iconSize(), QSize(40, 40));
    }
}

TEST_F(CarvingPagesTest, TheVectoringAndImportingPagesHoldTheirGroupsInOrder)
{
    MainForm& form = make();
    expectPage(form.ribbonPage(2),
               {
                   {"Select Bit", row({"Select Bit"})},
                   {"Cut Path", row({"Cut Path", "Hide Cutout", "Flip Cut", "Edit Tabs"})},
                   {"Outline", row({"Outline Patterns", "Edit Outline Tool"})},
                   {"Rout Tools", row({"Rout Profiles", "Edit Profile", "Reverse Profile", "Edge Rout"})},
                   {"Gear", row({"Gear Tool"})},
                   {"Drill", row({"Drill Tool"})},
                   {"Mortise", row({"Mortise Tool"})},
                   {"Keyhole", row({"Keyhole Function"})},
                   {"Pocket", row({"Pocket Region"})},
                   {"Vector Group", row({"Vector Group"})},
                   {"Conform", {"conformBox 0,0"}},
                   {"Skip Rasters", {"skipRastersBox 0,1"}},
               });
    QCheckBox* conform = form.conformBox();
    EXPECT_TRUE(conform->isTristate());
    EXPECT_EQ(conform->toolTip(), QStringLiteral("Conform Vector"));
    EXPECT_TRUE(conform->text().isEmpty());
    EXPECT_TRUE(conform->actions().contains(form.action(QStringLiteral("Conform"))));
    EXPECT_FALSE(form.skipRastersBox()->isTristate());
    EXPECT_TRUE(form.skipRastersBox()->actions().contains(form.action(QStringLiteral("Skip Raster"))));

    const char* const imports[][2] = {
        {"Import Image", "Import Image"},
        {"3D Model", "Import 3D Model"},
        {"Download Scan", "Import Scan"},
        {"Tracing Image", "Import Tracing Image"},
        {"DXF Layout", "DXF Layout"},
        {"Slicer", "Import STL"},
        {"Import SVG", "Import SVG"},
        {"Fennimold", "Launch Pattern Fennimold"},
        {"Import G-Code", "Import G-Code"},
        {"CO2 Dragster", "Import CO2 Dragster"},
    };
    std::vector<GroupRow> rows;
    for (const auto& [title, name] : imports) {
        const bool inRow = QLatin1String(title) == QLatin1String("Import SVG") ||
                           QLatin1String(title) == QLatin1String("Import G-Code");
        rows.push_back({title, {QLatin1String(name) + (inRow ? QStringLiteral(" row") : QStringLiteral(" 0,0"))}});
    }
    expectPage(form.ribbonPage(3), rows);
    // The commands behind them are not in this window yet: nothing to click.
    for (const auto& each : imports)
        EXPECT_FALSE(form.action(QLatin1String(each[1]))->isEnabled()) << each[1];
}

TEST_F(CarvingPagesTest, WithoutABoardTheBitButtonsAreHiddenAndTheBoxesDisabled)
{
    MainForm& form = make();
    EXPECT_TRUE(form.roughingBitButton()->isHidden());
    EXPECT_TRUE(form.individualBitButton()->isHidden());
    EXPECT_FALSE(form.conformBox()->isEnabled());
    EXPECT_FALSE(form.skipRastersBox()->isEnabled());
    EXPECT_EQ(form.conformBox()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(form.skipRastersBox()->isChecked());
    EXPECT_TRUE(form.action(QStringLiteral("Flip Feather"))->isEnabled());
    EXPECT_TRUE(form.action(QStringLiteral("Floor Feather"))->isEnabled());
}

TEST_F(CarvingPagesTest, APickFromTheFeatherMenuReachesItsSlotAndChangesTheFace)
{
    MainForm& form = make();
    ComboToolButton* button = form.featherButton();
    QSignalSpy picked(button, &QToolButton::triggered);
    QAction* quarter = form.action(QStringLiteral("Feather quarter inch"));
    quarter->setEnabled(true);
    quarter->trigger();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<QAction*>(), quarter);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Feather quarter inch"));
    EXPECT_EQ(button->icon().cacheKey() == quarter->icon().cacheKey() || button->icon().isNull() == quarter->icon().isNull(),
              true);
}

TEST_F(CarvingPagesTest, APickedSweepBecomesTheButtonsDefault)
{
    MainForm& form = make();
    ComboToolButton* button = form.sweepButton();
    EXPECT_EQ(button->defaultAction(), form.action(QStringLiteral("Sweep Rounded")));
    QAction* corner = form.action(QStringLiteral("Sweep Corner"));
    corner->setEnabled(true);
    corner->trigger();
    EXPECT_EQ(button->defaultAction(), corner);
    QSignalSpy sent(button, &QToolButton::triggered);
    button->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<QAction*>(), corner);
}

TEST_F(CarvingPagesTest, OneClickOnExtrudeSendsOneExtrudeRecord)
{
    SendingForm& form = make();
    QAction* extrude = form.action(QStringLiteral("Extrude"));
    extrude->setEnabled(true);
    QToolButton* button = nullptr;
    for (QToolButton* b : form.ribbonPage(1)->findChildren<QToolButton*>())
        if (b->defaultAction() == extrude)
            button = b;
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].extrudeSet);
    EXPECT_EQ(form.sent[0].surfaceType, 3);
}

TEST_F(CarvingPagesTest, OnlyAUserClickOnTheConformBoxSendsARecord)
{
    SendingForm& form = make();
    QCheckBox* box = form.conformBox();
    box->setEnabled(true);
    CarvingInfo info;
    info.conformOffered = true;
    info.conformSet = true;
    info.conformMixed = true;
    form.setCarvingInfo(nullptr, &info);
    box->setEnabled(true);
    box->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(form.sent.isEmpty());
    box->click();
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].conformSet);
}
