// The installed directory lets a length field name the constraint system's
// own global variables.
#include "views/ConstraintDirectory.h"

#include "constraints/ConsValue.h"
#include "widgets/FractionEdit.h"
#include "widgets/FractionValidator.h"

#include <gtest/gtest.h>

TEST(ConstraintDirectory, LengthFieldsResolveTheSolversGlobalVariables)
{
    ConstraintDirectory::install();
    ConsValue* shelf = ConsValue::global(QStringLiteral("shelf"), 384, false);
    ASSERT_NE(shelf, nullptr);

    FractionEdit edit;
    edit.fractionValidator()->setAllowVars(true);
    edit.setText(QStringLiteral("shelf"));
    EXPECT_EQ(edit.var(), shelf);
    EXPECT_DOUBLE_EQ(edit.value(), 384);
    edit.setValue(shelf, 384, 2);
    EXPECT_EQ(edit.text(), "shelf");

    // A new name made through the directory is the solver's variable too.
    ConsValue* made = ConstraintVariables::instance()->global(QStringLiteral("rail"), 96, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ConsValue::global(QStringLiteral("rail")), made);
    EXPECT_EQ(ConstraintVariables::instance()->global(QStringLiteral("rail"), 12, false), made);
    EXPECT_DOUBLE_EQ(double(ConstraintVariables::instance()->value(made)), 96);
    EXPECT_EQ(ConstraintVariables::instance()->global(QString()), nullptr);
}
