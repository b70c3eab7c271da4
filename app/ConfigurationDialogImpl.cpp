/*
 * Fills the settings dialog from Configuration, the renderers and the brush chooser when it is
 * shown, and writes edited values back. Directories, frustum, shading and brush display wait for
 * apply, which checks the directories first and changes nothing if one is refused. Light direction
 * and renderer types act at once: their handlers write to Configuration as soon as the user
 * changes them, and reject puts back the light direction noted in showEvent. Connections to
 * Configuration and RendererManager last from showEvent to hideEvent, so each showing has to read
 * the current values anew.
 */
#include "ConfigurationDialogImpl.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QShowEvent>

#include "plugins/RendererConfigurationInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"
#include "ui_ConfigurationDialogBase.h"

namespace
{

// Returns a reference, so callers can both read and write the component. 0 is x, 1 is y and any
// other axis is z.
float& component(Vector3D& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// 0.25 gives 250, and -0.1239 gives -123, as the cast cuts toward zero.
int sliderPosition(float value)
{
    // Truncated, as the slider's steps are thousandths.
    return static_cast<int>(1000.0f * value);
}

// The edit's number, or the current value shown again when the text is not one. Text as the
// current value is shown stands for that value, which may have more digits than are shown.
float parsed(QLineEdit* edit, float current)
{
    // Without this, text with fewer digits than the value would parse to a slightly different
    // number, and apply would store a change nobody made.
    if (edit->text() == FormDialog::formatNumber(current))
    {
        return current;
    }
    bool ok = false;
    const float value = edit->text().toFloat(&ok);
    if (!ok)
    {
        edit->setText(FormDialog::formatNumber(current));
        return current;
    }
    return value;
}

} // namespace

ConfigurationDialogImpl::ConfigurationDialogImpl(QWidget* parent) : ConfigurationDialogBase(parent)
{
}

// One row per directory: its edit, the Configuration getter and setter, and the text of its label,
// which the error messages reuse. showEvent, refusedDirectories and apply loop over these rows, so
// all three pick up a new row.
std::vector<ConfigurationDialogImpl::Directory> ConfigurationDialogImpl::directories() const
{
    typedef Configuration C;
    return {
        {form->pluginsLineEdit, &C::getPluginDirectory, &C::setPluginDirectory,
         form->pluginsTextLabel->text()},
        {form->rendererPluginLineEdit, &C::getRendererPluginDirectory,
         &C::setRendererPluginDirectory, form->renderersTextLabel->text()},
        {form->toolsLineEdit, &C::getToolDirectory, &C::setToolDirectory,
         form->toolsTextLabel->text()},
        {form->bitmapsLineEdit, &C::getBitmapDirectory, &C::setBitmapDirectory,
         form->bitmapsTextLabel->text()},
        {form->brushesLineEdit, &C::getBrushDirectory, &C::setBrushDirectory,
         form->brushesTextLabel->text()},
        {form->dataLineEdit, &C::getDataDirectory, &C::setDataDirectory,
         form->dataTextLabel->text()},
    };
}

void ConfigurationDialogImpl::showEvent(QShowEvent* event)
{
    Configuration* c = Configuration::getInstance();
    using Impl = ConfigurationDialogImpl;
    // Once, however often the dialog is shown.
    disconnect(c, nullptr, this, nullptr);
    connect(c, &Configuration::availableRendererTypesChanged, this,
            &Impl::handleAvailableRendererTypesChanged);
    connect(c, &Configuration::viewFrustumChanged, this, &Impl::handleViewFrustumChanged);
    // Set up apart from the others because setLightComponent has to switch this one connection off
    // and on.
    connectLightDirection(true);
    // Renderers made anew (another type, another directory) bring their own pages.
    RendererManager* manager = RendererManager::getInstance();
    // Qt::UniqueConnection does not work for lambdas, so old connections are removed before new
    // ones are added.
    disconnect(manager, nullptr, this, nullptr);
    connect(manager, &RendererManager::mainRendererChanged, this,
            [this] { showRendererPage(true); });
    connect(manager, &RendererManager::previewRendererChanged, this,
            [this] { showRendererPage(false); });
    // Kept for reject, because the light widgets change the stored direction while the dialog is
    // open.
    shownLight = c->getLightDirection();

    for (const Directory& directory : directories())
    {
        directory.edit->setText((c->*directory.get)());
    }
    fillRendererTypes(c->getAvailableRendererTypes());
    form->mainShadingCheckBox->setChecked(c->isMainShadingEnabled());
    form->previewShadingCheckBox->setChecked(c->isPreviewShadingEnabled());
    handleViewFrustumChanged(c->getViewFrustum());
    showRendererPage(true);
    showRendererPage(false);
    refreshLightWidgets();
    // Without a chooser the brush display widgets keep the values they have.
    if (BrushChooserTool* chooser = CoreResourceTools::getInstance()->getBrushChooserTool())
    {
        unsigned width = 0;
        unsigned height = 0;
        bool showBitmaps = false;
        bool showNames = false;
        bool withAlpha = false;
        chooser->getDisplayParameters(&width, &height, &showBitmaps, &showNames, &withAlpha);
        form->guiBitmapWidthSpinBox->setValue(static_cast<int>(width));
        form->guiBitmapHeightSpinBox->setValue(static_cast<int>(height));
        form->guiShowBitmapsCheckBox->setChecked(showBitmaps);
        form->guiShowNamesCheckBox->setChecked(showNames);
        form->guiUseAlphaMasksCheckBox->setChecked(withAlpha);
    }
    ConfigurationDialogBase::showEvent(event);
}

void ConfigurationDialogImpl::hideEvent(QHideEvent* event)
{
    // A hidden dialog no longer follows changes; the next showEvent connects again and reads the
    // current values.
    disconnect(Configuration::getInstance(), nullptr, this, nullptr);
    disconnect(RendererManager::getInstance(), nullptr, this, nullptr);
    ConfigurationDialogBase::hideEvent(event);
}

void ConfigurationDialogImpl::connectLightDirection(bool on)
{
    Configuration* c = Configuration::getInstance();
    if (on)
    {
        connect(c, &Configuration::lightDirectionChanged, this,
                &ConfigurationDialogImpl::handleLightDirectionChanged, Qt::UniqueConnection);
    }
    else
    {
        disconnect(c, &Configuration::lightDirectionChanged, this,
                   &ConfigurationDialogImpl::handleLightDirectionChanged);
    }
}

void ConfigurationDialogImpl::fillRendererTypes(const QStringList& types)
{
    const Configuration* c = Configuration::getInstance();
    const std::pair<QComboBox*, QString> boxes[] = {
        {form->mainRendererTypesComboBox, c->getMainRendererType()},
        {form->previewRendererTypesComboBox, c->getPreviewRendererType()},
    };
    for (const auto& [box, current] : boxes)
    {
        // clear and addItems leave the first type selected. A configured type missing from the
        // list is therefore not shown, but Configuration keeps it, since textActivated is not
        // emitted for changes made by code.
        box->clear();
        box->addItems(types);
        if (types.contains(current))
        {
            box->setCurrentText(current);
        }
        box->setEnabled(!types.isEmpty());
    }
}

// Replaces the configuration page in the main or preview tab with one made by the current
// renderer. The tab gets no page when there is no renderer, it has no configuration or it creates
// no widget.
void ConfigurationDialogImpl::showRendererPage(bool main)
{
    QPointer<QWidget>& page = main ? mainPage : previewPage;
    QWidget* tab =
        main ? form->mainRendererConfigurationTab : form->previewRendererConfigurationTab;
    // Deleting also takes the old page out of the tab's layout and sets the QPointer to null, so
    // an early return leaves no dangling pointer. Deleting null does nothing.
    delete page;
    RendererManager* manager = RendererManager::getInstance();
    RendererInterface* renderer = main ? manager->getMainRenderer() : manager->getPreviewRenderer();
    RendererConfigurationInterface* configuration =
        renderer != nullptr ? renderer->getRendererConfiguration() : nullptr;
    if (configuration == nullptr)
    {
        return;
    }
    page = configuration->createConfigurationWidget(tab);
    if (page != nullptr)
    {
        tab->layout()->addWidget(page);
    }
}

// axis must be 0, 1 or 2, as the index is not checked; the same holds for lightSlider.
QLineEdit* ConfigurationDialogImpl::lightEdit(int axis) const
{
    QLineEdit* const edits[] = {form->lightDirectionXLineEdit, form->lightDirectionYLineEdit,
                                form->lightDirectionZLineEdit};
    return edits[axis];
}

QSlider* ConfigurationDialogImpl::lightSlider(int axis) const
{
    QSlider* const sliders[] = {form->lightDirectionXSlider, form->lightDirectionYSlider,
                                form->lightDirectionZSlider};
    return sliders[axis];
}

void ConfigurationDialogImpl::refreshLightWidgets()
{
    // Reads the stored direction rather than the widgets, so text typed but not applied is
    // overwritten.
    Vector3D light = Configuration::getInstance()->getLightDirection();
    for (int axis = 0; axis < 3; ++axis)
    {
        lightEdit(axis)->setText(formatNumber(component(light, axis)));
        lightSlider(axis)->setValue(sliderPosition(component(light, axis)));
    }
}

void ConfigurationDialogImpl::handleLightDirectionChanged(const Vector3D)
{
    refreshLightWidgets();
}

// Changes one component of the stored direction and leaves the other two as stored. With (0, 0, 1)
// stored, setting x to 1 passes on (1, 0, 1); after normalizing, about (0.707, 0, 0.707) is
// stored, while the widgets still show 1, 0 and 1.
void ConfigurationDialogImpl::setLightComponent(int axis, float value)
{
    Configuration* c = Configuration::getInstance();
    Vector3D light = c->getLightDirection();
    component(light, axis) = value;
    // The other widgets keep what they show; the stored direction is normalized.
    connectLightDirection(false);
    c->setLightDirection(light);
    connectLightDirection(true);
}

void ConfigurationDialogImpl::handleLightSlider(int axis, int position)
{
    // Position 250 becomes 0.25, the reverse of sliderPosition.
    const float value = static_cast<float>(position) / 1000.0f;
    lightEdit(axis)->setText(formatNumber(value));
    setLightComponent(axis, value);
}

void ConfigurationDialogImpl::handleLightEdit(int axis)
{
    QLineEdit* edit = lightEdit(axis);
    bool ok = false;
    float value = edit->text().toFloat(&ok);
    if (!ok)
    {
        // Not a number: the stored component is shown again and nothing is changed.
        Vector3D light = Configuration::getInstance()->getLightDirection();
        edit->setText(formatNumber(component(light, axis)));
        return;
    }
    // A value out of range is clamped and the edit shows the result: 1.5 becomes 1, slider
    // position 1000.
    if (value < -1.0f || value > 1.0f)
    {
        value = value < -1.0f ? -1.0f : 1.0f;
        edit->setText(formatNumber(value));
    }
    lightSlider(axis)->setValue(sliderPosition(value));
    setLightComponent(axis, value);
}

void ConfigurationDialogImpl::handleLightDirectionXChanged()
{
    handleLightEdit(0);
}

void ConfigurationDialogImpl::handleLightDirectionYChanged()
{
    handleLightEdit(1);
}

void ConfigurationDialogImpl::handleLightDirectionZChanged()
{
    handleLightEdit(2);
}

void ConfigurationDialogImpl::handleLightDirectionXSliderChanged(int position)
{
    handleLightSlider(0, position);
}

void ConfigurationDialogImpl::handleLightDirectionYSliderChanged(int position)
{
    handleLightSlider(1, position);
}

void ConfigurationDialogImpl::handleLightDirectionZSliderChanged(int position)
{
    handleLightSlider(2, position);
}

void ConfigurationDialogImpl::handleMainRendererTypeChosen(const QString& type)
{
    Configuration* c = Configuration::getInstance();
    // Choosing the type already in use only rebuilds the page and does not set the type again.
    if (type != c->getMainRendererType())
    {
        c->setMainRendererType(type);
    }
    showRendererPage(true);
}

void ConfigurationDialogImpl::handlePreviewRendererTypeChosen(const QString& type)
{
    Configuration* c = Configuration::getInstance();
    if (type != c->getPreviewRendererType())
    {
        c->setPreviewRendererType(type);
    }
    showRendererPage(false);
}

void ConfigurationDialogImpl::handleAuxiliaryRendererTypeChosen(const QString& type)
{
    Configuration* c = Configuration::getInstance();
    if (type != c->getAuxiliaryRendererType())
    {
        c->setAuxiliaryRendererType(type);
    }
}

void ConfigurationDialogImpl::handleAvailableRendererTypesChanged(const QStringList types)
{
    fillRendererTypes(types);
}

// Also overwrites frustum values typed but not yet applied.
void ConfigurationDialogImpl::handleViewFrustumChanged(const MyGeomkit::ViewFrustum frustum)
{
    form->fieldOfViewLineEdit->setText(formatNumber(frustum.fieldOfView));
    form->aspectRatioLineEdit->setText(formatNumber(frustum.aspectRatio));
    form->nearPlaneLineEdit->setText(formatNumber(frustum.nearPlane));
    form->farPlaneLineEdit->setText(formatNumber(frustum.farPlane));
}

// Returns one message for each changed directory that cannot be used. A directory equal to the
// stored one is not checked, so one that has vanished since does not block the other settings.
QStringList ConfigurationDialogImpl::refusedDirectories() const
{
    const Configuration* c = Configuration::getInstance();
    QStringList refused;
    for (const Directory& directory : directories())
    {
        const QString text = directory.edit->text();
        if (text == (c->*directory.get)())
        {
            continue;
        }
        const QFileInfo info(text);
        // isDir is false for a missing path and for a plain file, so both get this message.
        if (!info.isDir())
        {
            // One arg call fills both places at once, so a %2 inside a label or path is left as it
            // is.
            refused << QStringLiteral("%1 \"%2\" does not exist.").arg(directory.label, text);
        }
        else if (!info.isReadable() || !info.isExecutable())
        {
            refused << QStringLiteral("%1 \"%2\" cannot be read.").arg(directory.label, text);
        }
    }
    return refused;
}

// Writes the dialog's values to Configuration, the renderers and the brush chooser, and returns
// false when a directory was refused. The setters of Configuration are called only for values that
// differ from the stored ones.
bool ConfigurationDialogImpl::apply()
{
    // Checked before the first setter runs, as the message promises that no setting was changed.
    const QStringList refused = refusedDirectories();
    if (!refused.isEmpty())
    {
        QMessageBox::warning(this, QStringLiteral("Settings not applied"),
                             refused.join(QLatin1Char('\n')) +
                                 QStringLiteral("\nNo setting was changed."));
        return false;
    }
    Configuration* c = Configuration::getInstance();
    for (const Directory& directory : directories())
    {
        const QString text = directory.edit->text();
        if (text != (c->*directory.get)())
        {
            (c->*directory.set)(text);
        }
    }

    // All four edits are read into one frustum before it is set, because a viewFrustumChanged
    // signal refills them all and would wipe out edits not read yet.
    const MyGeomkit::viewFrustum current = c->getViewFrustum();
    MyGeomkit::viewFrustum frustum;
    frustum.fieldOfView = parsed(form->fieldOfViewLineEdit, current.fieldOfView);
    frustum.aspectRatio = parsed(form->aspectRatioLineEdit, current.aspectRatio);
    frustum.nearPlane = parsed(form->nearPlaneLineEdit, current.nearPlane);
    frustum.farPlane = parsed(form->farPlaneLineEdit, current.farPlane);

    if (form->mainShadingCheckBox->isChecked() != c->isMainShadingEnabled())
    {
        c->setMainShadingEnabled(form->mainShadingCheckBox->isChecked());
    }
    if (form->previewShadingCheckBox->isChecked() != c->isPreviewShadingEnabled())
    {
        c->setPreviewShadingEnabled(form->previewShadingCheckBox->isChecked());
    }
    if (frustum.fieldOfView != current.fieldOfView || frustum.aspectRatio != current.aspectRatio ||
        frustum.nearPlane != current.nearPlane || frustum.farPlane != current.farPlane)
    {
        c->setViewFrustum(frustum);
    }

    // Fetched after the directories are set, since a new directory can replace the renderers.
    RendererManager* manager = RendererManager::getInstance();
    for (RendererInterface* renderer : {manager->getMainRenderer(), manager->getPreviewRenderer()})
    {
        if (renderer != nullptr && renderer->getRendererConfiguration() != nullptr)
        {
            renderer->getRendererConfiguration()->apply();
        }
    }

    Vector3D light = c->getLightDirection();
    const Vector3D before = light;
    for (int axis = 0; axis < 3; ++axis)
    {
        component(light, axis) = parsed(lightEdit(axis), component(light, axis));
    }
    if (light != before)
    {
        // Unlike setLightComponent, this leaves the connection on, so a change signal makes the
        // widgets show the direction as stored.
        c->setLightDirection(light);
    }

    if (BrushChooserTool* chooser = CoreResourceTools::getInstance()->getBrushChooserTool())
    {
        chooser->setDisplayParameters(static_cast<unsigned>(form->guiBitmapWidthSpinBox->value()),
                                      static_cast<unsigned>(form->guiBitmapHeightSpinBox->value()),
                                      form->guiShowBitmapsCheckBox->isChecked(),
                                      form->guiShowNamesCheckBox->isChecked(),
                                      form->guiUseAlphaMasksCheckBox->isChecked());
    }
    if (!form->guiShowBitmapsCheckBox->isChecked() && !form->guiShowNamesCheckBox->isChecked())
    {
        form->guiShowNamesCheckBox->setChecked(true);
    }
    return true;
}

void ConfigurationDialogImpl::clickedApply()
{
    apply();
}

void ConfigurationDialogImpl::clickedOkay()
{
    // After a refusal the dialog stays open with the typed text, so the user can correct it.
    if (apply())
    {
        accept();
    }
}

void ConfigurationDialogImpl::clickedCancel()
{
    reject();
}

void ConfigurationDialogImpl::reject()
{
    Configuration* c = Configuration::getInstance();
    // Light changes took effect while the dialog was open, so cancelling has to undo them.
    if (c->getLightDirection() != shownLight)
    {
        c->setLightDirection(shownLight);
    }
    // Also needed when the direction is unchanged: text typed without Enter is still in the edits.
    refreshLightWidgets();
    ConfigurationDialogBase::reject();
}

void ConfigurationDialogImpl::clickedHelp()
{
}

// Puts the chosen directory into the edit; Configuration gets it only from apply. An empty result
// changes nothing.
void ConfigurationDialogImpl::browse(QLineEdit* edit, const QString& objectName,
                                     const QString& caption)
{
    const QString chosen = chooseDirectory(objectName, caption, edit->text());
    if (!chosen.isEmpty())
    {
        edit->setText(chosen);
    }
}

void ConfigurationDialogImpl::clickedBitmapsBrowseButton()
{
    browse(form->bitmapsLineEdit, QStringLiteral("BitmapDirBrowser"),
           QStringLiteral("Select bitmap directory"));
}

void ConfigurationDialogImpl::clickedBrushesBrowseButton()
{
    browse(form->brushesLineEdit, QStringLiteral("BrushDirBrowser"),
           QStringLiteral("Select brush directory"));
}

void ConfigurationDialogImpl::clickedToolsBrowseButton()
{
    browse(form->toolsLineEdit, QStringLiteral("ToolDirBrowser"),
           QStringLiteral("Select tool directory"));
}

void ConfigurationDialogImpl::clickedPluginsBrowseButton()
{
    browse(form->pluginsLineEdit, QStringLiteral("PluginDirBrowser"),
           QStringLiteral("Select plugin directory"));
}

void ConfigurationDialogImpl::clickedDataBrowseButton()
{
    browse(form->dataLineEdit, QStringLiteral("DataDirBrowser"),
           QStringLiteral("Select data directory"));
}

void ConfigurationDialogImpl::clickedRenderersBrowseButton()
{
    browse(form->rendererPluginLineEdit, QStringLiteral("RenderersDirBrowser"),
           QStringLiteral("Select renderer directory"));
}
