/*
 * Sets up the generated form and connects its widgets to virtual handlers, whose versions here
 * just report through warnNotImplemented that they are missing. A signal reaches its handler
 * through virtual dispatch, so an override in a subclass runs without any connection of its own.
 * The widgets have to exist before they are connected, which is why setupUi comes first. Four
 * handlers have no connection here: the one for the auxiliary renderer type and the three that
 * take changed renderer types, view frustum and light direction.
 */
#include "ConfigurationDialogBase.h"

#include "ui_ConfigurationDialogBase.h"

namespace
{

// Class name handed to warnNotImplemented with the handler's name. Both are plain strings, so
// renaming a handler means changing its text too.
const char* const formClass = "ConfigurationDialogBase";

} // namespace

ConfigurationDialogBase::ConfigurationDialogBase(QWidget* parent)
    : FormDialog(parent), form(std::make_unique<Ui::ConfigurationDialogBase>())
{
    // Creates the widgets the form's pointers refer to; before this call none of them may be used.
    form->setupUi(this);
    using Base = ConfigurationDialogBase;
    // Handlers without arguments share one pointer type, so the buttons fit in one table; connect
    // drops the checked flag that clicked carries.
    const std::pair<QPushButton*, void (Base::*)()> buttons[] = {
        {form->buttonApply, &Base::clickedApply},
        {form->buttonOk, &Base::clickedOkay},
        {form->buttonCancel, &Base::clickedCancel},
        {form->buttonHelp, &Base::clickedHelp},
        {form->browseBitmapsButton, &Base::clickedBitmapsBrowseButton},
        {form->browseBrushesButton, &Base::clickedBrushesBrowseButton},
        {form->browseToolsButton, &Base::clickedToolsBrowseButton},
        {form->browsePluginsButton, &Base::clickedPluginsBrowseButton},
        {form->browseDataButton, &Base::clickedDataBrowseButton},
        {form->browseRendererPluginsButton, &Base::clickedRenderersBrowseButton},
    };
    for (const auto& [button, handler] : buttons)
    {
        connect(button, &QPushButton::clicked, this, handler);
    }
    // returnPressed comes with the Enter key, so half-typed numbers do not reach the handlers, nor
    // does merely leaving the field.
    connect(form->lightDirectionXLineEdit, &QLineEdit::returnPressed, this,
            &Base::handleLightDirectionXChanged);
    connect(form->lightDirectionYLineEdit, &QLineEdit::returnPressed, this,
            &Base::handleLightDirectionYChanged);
    connect(form->lightDirectionZLineEdit, &QLineEdit::returnPressed, this,
            &Base::handleLightDirectionZChanged);
    // sliderMoved is emitted while the user drags, not when code calls setValue on a slider at
    // rest, so a handler may set the sliders without being called again.
    connect(form->lightDirectionXSlider, &QSlider::sliderMoved, this,
            &Base::handleLightDirectionXSliderChanged);
    connect(form->lightDirectionYSlider, &QSlider::sliderMoved, this,
            &Base::handleLightDirectionYSliderChanged);
    connect(form->lightDirectionZSlider, &QSlider::sliderMoved, this,
            &Base::handleLightDirectionZSliderChanged);
    // textActivated reports a choice made by the user; filling the box or setting its text from
    // code does not emit it.
    connect(form->mainRendererTypesComboBox, &QComboBox::textActivated, this,
            &Base::handleMainRendererTypeChosen);
    connect(form->previewRendererTypesComboBox, &QComboBox::textActivated, this,
            &Base::handlePreviewRendererTypeChosen);
}

// Defined here, where the generated header has made the form's type complete, as unique_ptr needs
// that to delete it.
ConfigurationDialogBase::~ConfigurationDialogBase() = default;

void ConfigurationDialogBase::clickedApply()
{
    warnNotImplemented(formClass, "clickedApply");
}

void ConfigurationDialogBase::clickedOkay()
{
    warnNotImplemented(formClass, "clickedOkay");
}

void ConfigurationDialogBase::clickedCancel()
{
    warnNotImplemented(formClass, "clickedCancel");
}

void ConfigurationDialogBase::clickedHelp()
{
    warnNotImplemented(formClass, "clickedHelp");
}

void ConfigurationDialogBase::clickedBitmapsBrowseButton()
{
    warnNotImplemented(formClass, "clickedBitmapsBrowseButton");
}

void ConfigurationDialogBase::clickedBrushesBrowseButton()
{
    warnNotImplemented(formClass, "clickedBrushesBrowseButton");
}

void ConfigurationDialogBase::clickedToolsBrowseButton()
{
    warnNotImplemented(formClass, "clickedToolsBrowseButton");
}

void ConfigurationDialogBase::clickedPluginsBrowseButton()
{
    warnNotImplemented(formClass, "clickedPluginsBrowseButton");
}

void ConfigurationDialogBase::clickedDataBrowseButton()
{
    warnNotImplemented(formClass, "clickedDataBrowseButton");
}

void ConfigurationDialogBase::clickedRenderersBrowseButton()
{
    warnNotImplemented(formClass, "clickedRenderersBrowseButton");
}

void ConfigurationDialogBase::handleMainRendererTypeChosen(const QString&)
{
    warnNotImplemented(formClass, "handleMainRendererTypeChosen");
}

void ConfigurationDialogBase::handlePreviewRendererTypeChosen(const QString&)
{
    warnNotImplemented(formClass, "handlePreviewRendererTypeChosen");
}

void ConfigurationDialogBase::handleAuxiliaryRendererTypeChosen(const QString&)
{
    warnNotImplemented(formClass, "handleAuxiliaryRendererTypeChosen");
}

void ConfigurationDialogBase::handleLightDirectionXChanged()
{
    warnNotImplemented(formClass, "handleLightDirectionXChanged");
}

void ConfigurationDialogBase::handleLightDirectionYChanged()
{
    warnNotImplemented(formClass, "handleLightDirectionYChanged");
}

void ConfigurationDialogBase::handleLightDirectionZChanged()
{
    warnNotImplemented(formClass, "handleLightDirectionZChanged");
}

void ConfigurationDialogBase::handleLightDirectionXSliderChanged(int)
{
    warnNotImplemented(formClass, "handleLightDirectionXSliderChanged");
}

void ConfigurationDialogBase::handleLightDirectionYSliderChanged(int)
{
    warnNotImplemented(formClass, "handleLightDirectionYSliderChanged");
}

void ConfigurationDialogBase::handleLightDirectionZSliderChanged(int)
{
    warnNotImplemented(formClass, "handleLightDirectionZSliderChanged");
}

void ConfigurationDialogBase::handleAvailableRendererTypesChanged(const QStringList)
{
    warnNotImplemented(formClass, "handleAvailableRendererTypesChanged");
}

void ConfigurationDialogBase::handleViewFrustumChanged(const MyGeomkit::ViewFrustum)
{
    warnNotImplemented(formClass, "handleViewFrustumChanged");
}

void ConfigurationDialogBase::handleLightDirectionChanged(const Vector3D)
{
    warnNotImplemented(formClass, "handleLightDirectionChanged");
}
