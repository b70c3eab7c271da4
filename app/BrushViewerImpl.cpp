/*
 * Shows the selected brush as a grid with one column per editable property. The constructor builds
 * four rows of labels, for names, bitmaps, spacers and alpha masks, and connects to the brush
 * chooser. Both a brush change and showing the widget lead to refresh(), which asks the chooser
 * for its brush and rewrites the header and both picture rows. Column i stands for property i in
 * every row, so all loops must run over the same list in the same order.
 */
#include "BrushViewerImpl.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "model/SurfelInterface.h"
#include "resources/Brush.h"
#include "resources/BrushChannel.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "ui_BrushViewer.h"

namespace
{

QLabel* makeLabel(QWidget* parent, QGridLayout* layout, int row, int column, int width, int height)
{
    QLabel* label = new QLabel(parent);
    label->setFixedSize(width, height);
    // A pixmap of whatever size is stretched to the label's fixed size, so brushes of different
    // sizes keep the grid's shape.
    label->setScaledContents(true);
    layout->addWidget(label, row, column);
    return label;
}

void showChannel(QLabel* label, const BrushChannel* channel)
{
    if (channel != nullptr)
    {
        // The label gets a pixmap of its own, so a later change to the channel's bitmap shows only
        // after another refresh().
        label->setPixmap(QPixmap::fromImage(*channel->getBitmap()));
    }
    else
    {
        // A brush need not have a channel for each property; clearing removes the picture of the
        // brush shown before.
        label->clear();
    }
}

} // namespace

BrushViewerImpl::BrushViewerImpl(QWidget* parent)
    : BrushViewer(parent), propertyCount(SurfelInterface::getNumOfEditableProperties()),
      grid(new QWidget())
{
    const QStringList properties = SurfelInterface::getEditableProperties();
    // Without a chooser the viewer is still built, and refresh() then shows it empty.
    if (BrushChooserTool* chooser = CoreResourceTools::getInstance()->getBrushChooserTool())
    {
        connect(chooser, &BrushChooserTool::brushChanged, this,
                &BrushViewerImpl::handleSelectedBrushChanged);
    }
    grid->setGeometry(0, 0, 700, 100);
    QGridLayout* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    for (int i = 0; i < propertyCount; ++i)
    {
        // The names are set only here; refresh() leaves them, as they belong to the properties and
        // not to the brush.
        QLabel* name = makeLabel(grid, layout, 0, i, 70, 15);
        name->setText(properties.at(i));
        name->setAlignment(Qt::AlignCenter);
        names.push_back(name);
    }
    for (int i = 0; i < propertyCount; ++i)
    {
        bitmaps.push_back(makeLabel(grid, layout, 1, i, 60, 60));
    }
    for (int i = 0; i < propertyCount; ++i)
    {
        spacers.push_back(makeLabel(grid, layout, 2, i, 70, 3));
    }
    for (int i = 0; i < propertyCount; ++i)
    {
        alphaBitmaps.push_back(makeLabel(grid, layout, 3, i, 60, 60));
    }
    // The scroll area takes ownership of the grid, which was made without a parent, and with it of
    // the labels.
    form->brushScollView->setWidget(grid);
    form->brushScollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form->brushScollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitHeader();
}

void BrushViewerImpl::fitHeader()
{
    // Caption, value, caption, value, ... from left to right. A caption is widened to its whole
    // text, and what follows moves right as far as it must; what would cross the window's edge
    // is taken from the brush name's room.
    QLabel* const labels[] = {form->brushNameTextLabel, form->brushNamePlaceHolder,
                              form->widthTextLabel,     form->widthPlaceHolder,
                              form->heightTextLabel,    form->heightPlaceHolder};
    const int gap = 4;
    QRect places[6];
    int x = 0;
    for (int i = 0; i < 6; ++i)
    {
        QRect place = labels[i]->geometry();
        if (i % 2 == 0)
        {
            // Only captions, at even indexes, are widened, and none is made narrower than the form
            // has it.
            place.setWidth(std::max(place.width(), labels[i]->sizeHint().width() + gap));
        }
        // A place moves right only if the one before reaches into it: a caption at 0 widened to 74
        // pushes a value from 65 to 74, while a value at 80 stays.
        place.moveLeft(std::max(place.x(), x));
        places[i] = place;
        // QRect::right() is the last pixel inside the rectangle, so the next free one is a step
        // further.
        x = place.right() + 1;
    }
    // In a window 200 wide with the places ending at 212, the excess is 12: the name's value loses
    // 12 and the four places after it move left by 12, so the last ends at 200.
    const int excess = x - width();
    if (excess > 0)
    {
        places[1].setWidth(places[1].width() - excess);
        for (int i = 2; i < 6; ++i)
        {
            places[i].translate(-excess, 0);
        }
    }
    for (int i = 0; i < 6; ++i)
    {
        labels[i]->setGeometry(places[i]);
    }
}

void BrushViewerImpl::showEvent(QShowEvent* event)
{
    refresh();
    BrushViewer::showEvent(event);
}

void BrushViewerImpl::handleSelectedBrushChanged(const Brush*)
{
    // The signal's brush is not used; refresh() asks the chooser, so that this path and
    // showEvent() cannot show different brushes.
    refresh();
}

void BrushViewerImpl::refresh()
{
    BrushChooserTool* chooser = CoreResourceTools::getInstance()->getBrushChooserTool();
    const Brush* brush = chooser != nullptr ? chooser->getSelectedBrush() : nullptr;
    // No chooser and no selection look alike: an empty name, size 0 by 0 and no pictures.
    if (brush == nullptr)
    {
        form->brushNamePlaceHolder->setText(QString());
        form->widthPlaceHolder->setText(QStringLiteral("0"));
        form->heightPlaceHolder->setText(QStringLiteral("0"));
        for (int i = 0; i < propertyCount; ++i)
        {
            bitmaps[i]->clear();
            alphaBitmaps[i]->clear();
        }
        return;
    }
    form->brushNamePlaceHolder->setText(brush->getName());
    form->widthPlaceHolder->setText(QString::number(brush->getSize().width()));
    form->heightPlaceHolder->setText(QString::number(brush->getSize().height()));
    const QStringList properties = SurfelInterface::getEditableProperties();
    for (int i = 0; i < propertyCount; ++i)
    {
        showChannel(bitmaps[i],
                    brush->getChannel(SurfelInterface::getSystemProperty(properties.at(i))));
    }
    for (int i = 0; i < propertyCount; ++i)
    {
        showChannel(alphaBitmaps[i],
                    brush->getAlphaChannel(SurfelInterface::getSystemProperty(properties.at(i))));
    }
}
