#pragma once

#include <QPointer>

#include "BitmapManagerTool.h"
#include "BrushChooserTool.h"
#include "ColorChooserTool.h"
#include "tessalycore_export.h"

// Where the painting tools find the shared resources. Holds the tools without owning them;
// each is forgotten by itself when it is deleted.
class TESSALYCORE_EXPORT CoreResourceTools
{
public:
    static CoreResourceTools* getInstance();
    static void destroyInstance();

    ColorChooserTool* getColorChooserTool() const { return colorChooserTool; }
    void setColorChooserTool(ColorChooserTool* tool) { colorChooserTool = tool; }
    BrushChooserTool* getBrushChooserTool() const { return brushChooserTool; }
    void setBrushChooserTool(BrushChooserTool* tool) { brushChooserTool = tool; }
    BitmapManagerTool* getBitmapManagerTool() const { return bitmapManagerTool; }
    void setBitmapManagerTool(BitmapManagerTool* tool) { bitmapManagerTool = tool; }

private:
    CoreResourceTools() = default;

    static CoreResourceTools* instance;
    QPointer<ColorChooserTool> colorChooserTool;
    QPointer<BrushChooserTool> brushChooserTool;
    QPointer<BitmapManagerTool> bitmapManagerTool;
};
