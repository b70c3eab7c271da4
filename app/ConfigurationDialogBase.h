/*
 * Declares a dialog whose form and connections are separate from its behaviour. The constructor
 * ties widget signals to the virtual slots, so a subclass changes what a button, edit or slider
 * does by overriding the slot and must not connect it again, or it would run twice.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "FormDialog.h"
#include "MyGeomkit.h"
#include "Vector3D.h"

namespace Ui
{
// Declared only, so that including this header does not require the generated one.
class ConfigurationDialogBase;
}

// The form of the settings dialog: its widgets, their connections to the handlers, and
// handlers that only say they are missing until a subclass provides them.
class ConfigurationDialogBase : public FormDialog
{
    Q_OBJECT

public:
    explicit ConfigurationDialogBase(QWidget* parent = nullptr);
    // Out of line because the form's type is incomplete here.
    ~ConfigurationDialogBase() override;

public slots:
    virtual void clickedApply();
    virtual void clickedOkay();
    virtual void clickedCancel();
    virtual void clickedHelp();
    virtual void clickedBitmapsBrowseButton();
    virtual void clickedBrushesBrowseButton();
    virtual void clickedToolsBrowseButton();
    virtual void clickedPluginsBrowseButton();
    virtual void clickedDataBrowseButton();
    virtual void clickedRenderersBrowseButton();
    virtual void handleMainRendererTypeChosen(const QString& type);
    virtual void handlePreviewRendererTypeChosen(const QString& type);
    virtual void handleAuxiliaryRendererTypeChosen(const QString& type);
    virtual void handleLightDirectionXChanged();
    virtual void handleLightDirectionYChanged();
    virtual void handleLightDirectionZChanged();
    virtual void handleLightDirectionXSliderChanged(int position);
    virtual void handleLightDirectionYSliderChanged(int position);
    virtual void handleLightDirectionZSliderChanged(int position);
    virtual void handleAvailableRendererTypesChanged(const QStringList types);
    virtual void handleViewFrustumChanged(const MyGeomkit::ViewFrustum frustum);
    virtual void handleLightDirectionChanged(const Vector3D direction);

protected:
    // Owned here; a subclass that touches the widgets must include the generated header itself.
    std::unique_ptr<Ui::ConfigurationDialogBase> form;
};
