#pragma once

#include <QObject>
#include <memory>

class AnimationDialogImpl;
class BrushViewerImpl;
class ConfigurationDialogImpl;
class ImageExportDialogImpl;
class QAction;
class QMainWindow;
class StatisticsDialogImpl;
class SurfelPropertiesDialogImpl;
class QWidget;

// The menu entries that open the main window's dialogs, and the dialogs: each a single
// modeless window without parent, made on first use, shown and raised by its entry, and
// deleted with this object.
class DialogCommands : public QObject
{
    Q_OBJECT

public:
    explicit DialogCommands(QMainWindow* window);
    ~DialogCommands() override;

    QAction* getExportImageAction() const { return exportImageAction; }
    QAction* getSurfelPropertiesAction() const { return surfelPropertiesAction; }
    QAction* getSettingsAction() const { return settingsAction; }
    QAction* getAnimateAction() const { return animateAction; }
    QAction* getStatisticsAction() const { return statisticsAction; }
    QAction* getBrushAction() const { return brushAction; }

    // Closes and deletes the dialogs; a running animation ends first.
    void destroyDialogs();

    // The folder the image export names its file in, and the animation's frame directory; a
    // dialog not made yet takes them when it is made.
    QString getImageFolder() const;
    void setImageFolder(const QString& folder);
    QString getAnimationDirectory() const;
    void setAnimationDirectory(const QString& directory);

    ConfigurationDialogImpl* getConfigurationDialog();
    ImageExportDialogImpl* getImageExportDialog();
    AnimationDialogImpl* getAnimationDialog();
    StatisticsDialogImpl* getStatisticsDialog();
    SurfelPropertiesDialogImpl* getSurfelPropertiesDialog();
    BrushViewerImpl* getBrushViewer();

public slots:
    void handleConfiguration();
    void handleImageExport();
    void handleAnimation();
    void handleStatistics();
    void handleSurfelProperties();
    void handleViewBrush();

private:
    static void showAndRaise(QWidget* dialog);

    QAction* exportImageAction;
    QAction* surfelPropertiesAction;
    QAction* settingsAction;
    QAction* animateAction;
    QAction* statisticsAction;
    QAction* brushAction;

    QString imageFolder;
    QString animationDirectory;

    std::unique_ptr<ConfigurationDialogImpl> configurationDialog;
    std::unique_ptr<ImageExportDialogImpl> imageExportDialog;
    std::unique_ptr<AnimationDialogImpl> animationDialog;
    std::unique_ptr<StatisticsDialogImpl> statisticsDialog;
    std::unique_ptr<SurfelPropertiesDialogImpl> surfelPropertiesDialog;
    std::unique_ptr<BrushViewerImpl> brushViewer;
};
