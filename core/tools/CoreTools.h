#pragma once

#include "tessalycore_export.h"

class ColorPickerTool;
class SelectionTool;

// Where other code reaches the built-in colour picker and selection tools. The tool manager
// owns them and hands them in; this only points to them.
class TESSALYCORE_EXPORT CoreTools
{
public:
    static CoreTools* getInstance();
    static void destroyInstance();

    void setColorPickerTool(ColorPickerTool* tool) { colorPickerTool = tool; }
    ColorPickerTool* getColorPickerTool() const { return colorPickerTool; }
    void setSelectionTool(SelectionTool* tool) { selectionTool = tool; }
    SelectionTool* getSelectionTool() const { return selectionTool; }

private:
    CoreTools() = default;
    ~CoreTools() = default;

    static CoreTools* instance;
    ColorPickerTool* colorPickerTool = nullptr;
    SelectionTool* selectionTool = nullptr;
};
