#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "BitmapManagerDialogBase.h"
#include "tessalycore_export.h"

class BitmapResourceTool;
class BrushChooserTool;
class QLabel;

// The brush builder: for each editable property a bitmap and an alpha mask, taken from the
// bitmap directory, a constant colour or a generated shape, which "Update" writes into the
// brush selected in the brush chooser and stores. Every showing starts again from that
// brush, so edits that were not applied are dropped.
class TESSALYCORE_EXPORT BitmapManagerDialogImpl : public BitmapManagerDialogBase
{
    Q_OBJECT

public:
    explicit BitmapManagerDialogImpl(QWidget* parent = nullptr);
    ~BitmapManagerDialogImpl() override;

    int getNofProperties() const { return nofProperties; }
    int getCurrentProperty() const { return currentProperty; }
    // Null when the property has no bitmap (no mask), and outside 0 .. nofProperties - 1.
    const QImage* getPropertyImage(int index) const;
    const QImage* getAlphaImage(int index) const;
    BitmapResourceTool* getPropertyBitmapTool() const { return propertyBitmapTool.get(); }
    BitmapResourceTool* getAlphaBitmapTool() const { return alphaBitmapTool.get(); }

    // An 8-bit grey image of the source's luminance (weights 0.3, 0.59, 0.11, truncated).
    static QImage convertToGrey(const QImage& source);
    // An 8-bit grey image of the source's alpha.
    static QImage extractAlpha(const QImage& source);

public slots:
    void handlePropertySelectionChanged() override;
    void handleClearPropertyBitmap() override;
    void handleClearAlphaMask() override;
    void handleGetAlphaFromProperty() override;
    void handleConstProperty() override;
    void handleColorChooserProperty() override;
    void handleShapeAlpha() override;
    void handleClearAll() override;
    void handleApplySizeFromCurrentBitmap() override;
    void handleSizeChanged() override;
    void handleUpdateBrush() override;
    void handleCreateNewBrush() override;
    void handleSelectedBrushChanged(const Brush* brush) override;
    void handleFGColorChanged(QRgb color) override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void handlePropertyBitmapChanged(const QImage* image) override;
    void handleAlphaBitmapChanged(const QImage* image) override;

private:
    void loadSelectedBrush();
    int getPropertyValue(int index) const;
    bool isColorProperty(int index) const;
    void showImage(QLabel* label, const QImage* image);
    void setUpdateEnabled(bool enabled);
    // A new brush that would replace the files of an existing one: asks first, and replaces
    // the listed brush of that name instead of listing a second one. False when the user
    // keeps the old brush.
    bool replaceExistingBrush(Brush* newBrush, bool* replaced);
    // Saves into the brush directory; a failure is shown in the status bar with its reason.
    bool saveBrush(const Brush* brush);
    void reportSaveFailure(const Brush* brush, const QString& reason);

    static BrushChooserTool* getBrushChooser();
    static Brush* getSelectedBrush();

    int nofProperties = 0;
    int currentProperty = 0;
    std::vector<std::unique_ptr<QImage>> propertyImages;
    std::vector<std::unique_ptr<QImage>> alphaImages;
    QImage colorImage;
    std::unique_ptr<BitmapResourceTool> propertyBitmapTool;
    std::unique_ptr<BitmapResourceTool> alphaBitmapTool;
};
