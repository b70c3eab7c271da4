#pragma once

#include <QDialog>
#include <QRgb>
#include <memory>

#include "tessalycore_export.h"

class Brush;
class QImage;

namespace Ui
{
class BitmapManagerDialogBase;
}

// The form of the brush builder: its widgets, their connections to the handlers, and
// handlers that only say they are missing until a subclass provides them.
class TESSALYCORE_EXPORT BitmapManagerDialogBase : public QDialog
{
    Q_OBJECT

public:
    explicit BitmapManagerDialogBase(QWidget* parent = nullptr);
    ~BitmapManagerDialogBase() override;

public slots:
    virtual void handlePropertySelectionChanged();
    virtual void handlePropertyBitmapChanged(const QImage* image);
    virtual void handleAlphaBitmapChanged(const QImage* image);
    virtual void handleClearPropertyBitmap();
    virtual void handleClearAlphaMask();
    virtual void handleGetAlphaFromProperty();
    virtual void handleConstProperty();
    virtual void handleColorChooserProperty();
    virtual void handleShapeAlpha();
    virtual void handleShapeProperty();
    virtual void handleClearAll();
    virtual void handleApplySizeFromCurrentBitmap();
    virtual void handleSizeChanged();
    virtual void handleUpdateBrush();
    virtual void handleCreateNewBrush();
    virtual void handleSelectedBrushChanged(const Brush* brush);
    virtual void handleFGColorChanged(QRgb color);

protected:
    std::unique_ptr<Ui::BitmapManagerDialogBase> form;
};
