#pragma once

#include <QList>
#include <QPointer>

#include "ParameterizationDialogBase.h"
#include "model/SurfelInterface.h"

class BitmapMarkerView;
class Brush;
class ExtendedSettings;
class Marker2D;
class Marker3D;
class Parameterization;
class QLineEdit;
class QPixmap;

// The parameterization's dialog: the marker counts and buttons, the brush channel to map and
// the view to place its 2D markers on, the sampling, the settings, and "Generate UV", which
// runs the parameterization with them. The advanced settings unfold below it.
class ParameterizationDialogImpl : public ParameterizationDialogBase
{
    Q_OBJECT

public:
    // The parameterization is not owned; the bitmap view is made with the dialog and goes with
    // it.
    explicit ParameterizationDialogImpl(Parameterization* parameterization,
                                        QWidget* parent = nullptr);
    ~ParameterizationDialogImpl() override;

    BitmapMarkerView* getBitmapMarkerView() const { return view; }
    ExtendedSettings* getExtendedSettings() const { return extension; }
    const Brush* getSelectedBrush() const { return brush; }
    SurfelInterface::property getChosenProperty() const { return property; }
    bool isExtensionShown() const;
    // Shows or hides the advanced settings, growing or shrinking the dialog by their height.
    void showExtension(bool show);

public slots:
    void handleRemoveSelected3D() override;
    void handleRemoveAll3D() override;
    void handleRemoveSelected2D() override;
    void handleRemoveAll2D() override;
    void handleUVGeneration() override;
    void handlePropertyChosen(const QString& text) override;
    void handleMarkPropertyBitmap() override;
    void handleExtensions(bool show) override;
    void handleShowAlpha(bool show) override;
    void handleBrushChanged(const Brush* brush);
    void handleFittingConstraints3DChanged(const QList<Marker3D*>* list);
    void handleFittingConstraints2DChanged(const QList<Marker2D*>* list);
    void handleSelectionChanged(SurfelInterface::Flag flag);
    void handleClearSelection();
    void handleSelectAll();

private:
    void fillSettings();
    // Takes the settings fields into the parameterization: a field that holds no valid value
    // shows the value in use again.
    void readSettings();
    void updateGenerateButton();
    void refreshPixmap();

    Parameterization* parameterization;
    QPointer<BitmapMarkerView> view;
    ExtendedSettings* extension;
    const Brush* brush = nullptr;
    SurfelInterface::property property = SurfelInterface::DIFFUSE_COLOR;
    float precision = 0.0f;
    float coverageThreshold = 0.0f;
    float sculptScale = 0.0f;
    unsigned int numberOfLevels = 0;
    unsigned int clusterSize = 0;
};
