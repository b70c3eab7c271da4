/*
 * Opens the brush viewer from the window's menu and checks its layout, its texts and which bitmaps
 * it shows for the current brush. Brushes are made in memory and saved into a folder, from which
 * the window picks them up at its start or when the configuration's brush directory changes. The
 * checks go through the viewer's child widgets, found by object name, and through cells of its
 * grid: one column for each surfel property, with the caption in row 0, the channel's bitmap in
 * row 1 and its alpha mask in row 3.
 */
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "BrushViewerImpl.h"
#include "DialogFixture.h"
#include "resources/Brush.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"

namespace
{

class BrushViewerTest : public DialogTest
{
protected:
    BrushViewerImpl* openViewer() { return open<BrushViewerImpl>("View", "Brush..."); }

    // The grid belongs to the widget inside the scroll area, not to the viewer itself. The
    // position must hold a widget, as the result of the lookup is used unchecked.
    static QLabel* cell(BrushViewerImpl* viewer, int row, int column)
    {
        QScrollArea* view = viewer->findChild<QScrollArea*>("brushScollView");
        QGridLayout* grid = qobject_cast<QGridLayout*>(view->widget()->layout());
        return qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget());
    }
    // A label without a bitmap returns a null pixmap, which is how an absent channel or mask is
    // told from a shown one.
    static bool showsBitmap(QLabel* label) { return !label->pixmap().isNull(); }
    static QString text(BrushViewerImpl* viewer, const char* name)
    {
        return viewer->findChild<QLabel*>(name)->text();
    }

    // A brush with a colour and a shininess channel; only the shininess has an alpha mask.
    static void writeBrush(const QString& directory, const QString& name, QSize size)
    {
        // The images have the brush's own size, so one size describes the brush and all its
        // channels.
        Brush brush(name, size);
        QImage colour(size, QImage::Format_RGB32);
        colour.fill(qRgb(200, 30, 30));
        QImage grey(size, QImage::Format_RGB32);
        grey.fill(qRgb(90, 90, 90));
        brush.setChannel(SurfelInterface::DIFFUSE_COLOR, 1.0f, &colour);
        brush.setChannel(SurfelInterface::SHININESS, 1.0f, &grey);
        brush.setAlphaChannel(SurfelInterface::SHININESS, &grey);
        // A failed save ends only this helper; the calling test goes on and then fails on the
        // brush name.
        ASSERT_EQ(brush.save(directory), 1);
    }
};

} // namespace

TEST_F(BrushViewerTest, WithoutABrushTheViewerIsEmpty)
{
    ASSERT_TRUE(startWindow());
    BrushViewerImpl* viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Brush Viewer");
    EXPECT_EQ(viewer->size(), QSize(290, 190));
    EXPECT_EQ(viewer->minimumSize(), QSize(290, 190));
    // Equal minimum and maximum sizes mean that the user cannot resize the viewer, so the fixed
    // positions checked below hold.
    EXPECT_EQ(viewer->maximumSize(), QSize(290, 190));
    EXPECT_EQ(text(viewer, "brushNamePlaceHolder"), "");
    EXPECT_EQ(text(viewer, "widthPlaceHolder"), "0");
    EXPECT_EQ(text(viewer, "heightPlaceHolder"), "0");
    for (int column = 0; column < 7; ++column)
    {
        EXPECT_FALSE(showsBitmap(cell(viewer, 1, column))) << column;
        EXPECT_FALSE(showsBitmap(cell(viewer, 3, column))) << column;
    }
    // The captions show their whole text, inside the window and in their order.
    int right = -1;
    // Each label must begin to the right of the previous one's last pixel. The start value of -1
    // lets the first label sit at x = 0.
    for (const char* name : {"brushNameTextLabel", "brushNamePlaceHolder", "widthTextLabel",
                             "widthPlaceHolder", "heightTextLabel", "heightPlaceHolder"})
    {
        QLabel* label = viewer->findChild<QLabel*>(name);
        if (QString(name).endsWith("TextLabel"))
        {
            // Only the captions are held to their size hint; the placeholders beside them show
            // values whose length varies.
            EXPECT_GE(label->width(), label->sizeHint().width()) << name;
        }
        EXPECT_GT(label->x(), right) << name;
        right = label->geometry().right();
        EXPECT_LT(right, 290) << name;
        EXPECT_EQ(label->y(), 0) << name;
    }
    QScrollArea* view = viewer->findChild<QScrollArea*>("brushScollView");
    EXPECT_EQ(view->geometry(), QRect(0, 25, 285, 158));
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // With no vertical scroll bar, anything below the viewport would be out of reach, hence the
    // height check that follows.
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The four rows fit the view's height above its scroll bar.
    EXPECT_LE(view->widget()->height(), view->viewport()->height());
}

TEST_F(BrushViewerTest, ColumnsFollowThePropertiesAndAChannelWithoutAlphaShowsNoMask)
{
    // The brush has to be in the folder before the window starts. Its width and height differ, so
    // swapped values would be noticed.
    writeBrush(brushes.path(), "Test", QSize(16, 12));
    ASSERT_TRUE(startWindow());
    BrushViewerImpl* viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(text(viewer, "brushNamePlaceHolder"), "Test");
    EXPECT_EQ(text(viewer, "widthPlaceHolder"), "16");
    EXPECT_EQ(text(viewer, "heightPlaceHolder"), "12");
    const QStringList order = {"Diff.Color", "Position", "Spec.Color", "Ambient",
                               "Diffuse",    "Specular", "Shininess"};
    for (int column = 0; column < order.size(); ++column)
    {
        SCOPED_TRACE(order.at(column).toStdString());
        EXPECT_EQ(cell(viewer, 0, column)->text(), order.at(column));
        EXPECT_EQ(cell(viewer, 0, column)->size(), QSize(70, 15));
        EXPECT_EQ(cell(viewer, 1, column)->size(), QSize(60, 60));
        EXPECT_EQ(cell(viewer, 2, column)->size(), QSize(70, 3));
        // Columns 0 and 6 are Diff.Color and Shininess, the two channels that writeBrush sets.
        // Only Shininess has a mask, so column 0 shows a bitmap in row 1 and nothing in row 3.
        EXPECT_EQ(showsBitmap(cell(viewer, 1, column)), column == 0 || column == 6);
        EXPECT_EQ(showsBitmap(cell(viewer, 3, column)), column == 6);
    }
}

// Showing refreshes: a viewer opened after the brush directory changed shows its brush, and
// one that is open follows the chooser.
TEST_F(BrushViewerTest, TheViewerFollowsTheBrushChooser)
{
    writeBrush(brushes.path(), "First", QSize(8, 8));
    // The folder is deleted when this object goes out of scope, so it has to live as long as the
    // configuration points to it.
    QTemporaryDir other;
    writeBrush(other.path(), "Second", QSize(24, 24));
    ASSERT_TRUE(startWindow());
    BrushViewerImpl* viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(text(viewer, "brushNamePlaceHolder"), "First");
    viewer->close();
    // The directory changes while the viewer is closed, so the new brush can only appear if
    // opening it again refreshes the contents.
    Configuration::getInstance()->setBrushDirectory(other.path());
    viewer = openViewer();
    EXPECT_EQ(text(viewer, "brushNamePlaceHolder"), "Second");
    EXPECT_EQ(text(viewer, "widthPlaceHolder"), "24");

    // This time the viewer stays open: the texts must change without it being shown again, and
    // they fall back to the empty name and zero width of a viewer without a brush.
    Configuration::getInstance()->setBrushDirectory(dataPath("none"));
    EXPECT_EQ(text(viewer, "brushNamePlaceHolder"), "");
    EXPECT_EQ(text(viewer, "widthPlaceHolder"), "0");
}
