/*
 * Checks that the logging categories carry their expected names, keep debug output off but
 * warnings on by default, and follow a filter rule.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include "services/LogCategories.h"

TEST(LogCategories, DebugLinesAreOffUntilTheUserEnablesThem)
{
    struct Case
    {
        const QLoggingCategory& (*category)();
        const char* name;
    };
    const Case cases[] = {
        {lcRender, "tessaly.render"}, {lcView, "tessaly.view"}, {lcPlugins, "tessaly.plugins"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.category().categoryName(), c.name);
        EXPECT_FALSE(c.category().isDebugEnabled());
        EXPECT_TRUE(c.category().isWarningEnabled());
    }
    // Filter rules apply to the whole process and to categories that already exist, hence the
    // second call at the end of the test.
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=true"));
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.category().isDebugEnabled()) << c.name;
    }
    QLoggingCategory::setFilterRules(QString());
}
