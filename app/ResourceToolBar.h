#pragma once

#include <QToolBar>
#include <memory>

class BitmapManagerTool;
class BrushChooserTool;
class ColorChooserTool;

// The tool bar of the painting resources: the colour chooser, the brush builder and the brush
// chooser on the brush directory. It owns the tools and registers them where the painting
// tools look.
class ResourceToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit ResourceToolBar(QWidget* parent = nullptr);
    ~ResourceToolBar() override;

    // Replaces the tools it holds by new ones, adds their buttons and registers them.
    void initialize();

    ColorChooserTool* getColorChooserTool() const { return colorChooserTool.get(); }
    BitmapManagerTool* getBitmapManagerTool() const { return bitmapManagerTool.get(); }
    BrushChooserTool* getBrushChooserTool() const { return brushChooserTool.get(); }

private:
    void deleteTools();

    std::unique_ptr<ColorChooserTool> colorChooserTool;
    std::unique_ptr<BitmapManagerTool> bitmapManagerTool;
    std::unique_ptr<BrushChooserTool> brushChooserTool;
};
