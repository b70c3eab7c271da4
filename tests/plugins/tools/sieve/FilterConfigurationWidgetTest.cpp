/*
 * Checks the range, the starting value and the resulting buffer size of the filter settings form.
 */
#include <gtest/gtest.h>

#include <QSpinBox>

#include "FilterConfigurationWidget.h"

TEST(FilterConfigurationWidget, OffersBufferSizesFromOneTo999AndStartsAt64)
{
    FilterConfigurationWidget form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Filter Tool Settings"));
    for (QSpinBox* spinBox : {form.getResolutionXSpinBox(), form.getResolutionYSpinBox()})
    {
        EXPECT_EQ(spinBox->minimum(), 1);
        EXPECT_EQ(spinBox->maximum(), 999);
        EXPECT_EQ(spinBox->value(), 64);
    }
    form.getResolutionXSpinBox()->setValue(120);
    // 1000 is above the maximum, so QSpinBox clamps it and the height becomes 999.
    form.getResolutionYSpinBox()->setValue(1000);
    EXPECT_EQ(form.getBufferSize(), QSize(120, 999));
}
