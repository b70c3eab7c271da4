#pragma once

#include <QPointer>
#include <vector>

#include "ConfigurationDialogBase.h"

class Configuration;
class QLineEdit;
class QSlider;

// The settings dialog. Directories, shading, the view frustum, the renderers' own pages and the
// brush chooser's display take effect on Apply or OK; renderer types and light edits at once,
// and Cancel takes a changed light back. A directory that does not exist or cannot be read is
// refused at Apply, so that no menu of tools, renderers or plug-ins is emptied by a typing
// error.
class ConfigurationDialogImpl : public ConfigurationDialogBase
{
    Q_OBJECT

public:
    explicit ConfigurationDialogImpl(QWidget* parent = nullptr);

public slots:
    void clickedApply() override;
    void clickedOkay() override;
    void clickedCancel() override;
    void clickedHelp() override;
    void clickedBitmapsBrowseButton() override;
    void clickedBrushesBrowseButton() override;
    void clickedToolsBrowseButton() override;
    void clickedPluginsBrowseButton() override;
    void clickedDataBrowseButton() override;
    void clickedRenderersBrowseButton() override;
    void handleMainRendererTypeChosen(const QString& type) override;
    void handlePreviewRendererTypeChosen(const QString& type) override;
    void handleAuxiliaryRendererTypeChosen(const QString& type) override;
    void handleLightDirectionXChanged() override;
    void handleLightDirectionYChanged() override;
    void handleLightDirectionZChanged() override;
    void handleLightDirectionXSliderChanged(int position) override;
    void handleLightDirectionYSliderChanged(int position) override;
    void handleLightDirectionZSliderChanged(int position) override;
    void handleAvailableRendererTypesChanged(const QStringList types) override;
    void handleViewFrustumChanged(const MyGeomkit::ViewFrustum frustum) override;
    void handleLightDirectionChanged(const Vector3D direction) override;
    // Cancel, Escape and the window's close button all take a changed light back.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Directory
    {
        QLineEdit* edit;
        QString (Configuration::*get)() const;
        void (Configuration::*set)(QString);
        QString label;
    };
    std::vector<Directory> directories() const;
    // "Tool Directory "Tools" does not exist." for each changed directory that cannot be used.
    QStringList refusedDirectories() const;
    // False, and nothing is applied, when a directory is refused.
    bool apply();
    void browse(QLineEdit* edit, const QString& objectName, const QString& caption);

    void fillRendererTypes(const QStringList& types);
    // The renderer's own page in its tab, in place of the page shown before.
    void showRendererPage(bool main);
    void refreshLightWidgets();
    QLineEdit* lightEdit(int axis) const;
    QSlider* lightSlider(int axis) const;
    void handleLightEdit(int axis);
    void handleLightSlider(int axis, int position);
    // The current light with one component replaced, stored without refreshing this dialog.
    void setLightComponent(int axis, float value);
    void connectLightDirection(bool on);

    // The light when the dialog was shown, for Cancel.
    Vector3D shownLight;
    QPointer<QWidget> mainPage;
    QPointer<QWidget> previewPage;
};
