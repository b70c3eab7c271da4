#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include "MyGeomkit.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

class RendererInterface;
class QWidget;

// Loads the renderer plug-ins and keeps three roles: the main renderer (draws into the main
// window), the auxiliary renderer (off screen, for tools) and the preview renderer (fast, used
// during interaction). Each role's renderer is made on first use from its type name. Scene,
// viewing and lighting changes go to the renderer that currently draws.
class TESSALYCORE_EXPORT RendererManager : public QObject
{
    Q_OBJECT

public:
    static RendererManager* getInstance();
    static void destroyInstance();

    // Walks directory/"default", directory/"preview" and directory itself. False when no
    // renderer was found; the settings are then left as they were.
    bool initialize(QString directory, QWidget* parent);

    // Null when the role's type is not registered.
    RendererInterface* getMainRenderer();
    RendererInterface* getAuxiliaryRenderer();
    RendererInterface* getPreviewRenderer();

    void setMainRendererType(QString type);
    void setAuxiliaryRendererType(QString type);
    void setPreviewRendererType(QString type);
    QString getMainRendererType() const { return main.type; }
    QString getAuxiliaryRendererType() const { return auxiliary.type; }
    QString getPreviewRendererType() const { return preview.type; }
    QStringList getAvailableRendererTypes() const { return availableRendererTypes; }

    void setPreviewRendererEnabled(bool enable, bool render);
    bool isPreviewRendererEnabled() const { return previewRendererEnabled_; }
    // Frames are drawn once the events that asked for them are handled: key and wheel events
    // that arrive while a frame is drawn are merged into the next one. Draws the frame asked for
    // now, if there is one; for code that needs the finished picture at once.
    void renderPendingFrame();
    bool isFramePending() const { return framePending; }

    // Changes whenever a renderer of any role is made or deleted: who set a renderer up for
    // its own use sets up the new one when it changed.
    unsigned int getRendererGeneration() const { return generation; }

    float getMainRendererFPS() const { return main.fps; }
    float getPreviewRendererFPS() const { return preview.fps; }

signals:
    void mainRendererChanged();
    void auxiliaryRendererChanged();
    void previewRendererChanged();
    void previewRendererEnabled(const bool enable);
    void mainRendererFPSChanged(const float fps);
    void previewRendererFPSChanged(const float fps);

public slots:
    void handleRendererPluginDirectoryChanged(const QString directory);
    void handleMainRendererTypeChanged(const QString type);
    void handleAuxiliaryRendererTypeChanged(const QString type);
    void handlePreviewRendererTypeChanged(const QString type);
    void handleViewPortSizeChanged(const QSize size);
    void handleViewFrustumChanged(const MyGeomkit::ViewFrustum frustum);
    void handleLightDirectionChanged(const Vector3D direction);
    void handlePreviewRendererEnabled(const bool enable);
    void handleMainShadingChanged(const bool enable);
    void handleAuxiliaryShadingChanged(const bool enable);
    void handlePreviewShadingChanged(const bool enable);
    void handleSceneMoved(const float* matrix);
    void handleObjectMoved();
    // Draws the current renderer's frame now.
    void handleRenderFrame();
    // Asks for a frame, drawn when the event loop is next idle; many requests make one frame.
    void requestFrame();

private:
    enum
    {
        frameTimeRingSize = 25
    };
    struct Role
    {
        QString type;
        RendererInterface* renderer = nullptr;
        bool typeChanged = false;
        float frameTimes[frameTimeRingSize] = {};
        int ringPosition = 0;
        float fps = 0.0f;
    };
    class DirWalk;

    RendererManager();
    ~RendererManager() override;

    void deleteRenderers();
    void setType(Role& role, const QString& type, void (RendererManager::*changed)());
    RendererInterface* getRenderer(Role& role, bool isMain);
    RendererInterface* getCurrentRenderer() const;
    // Hands the drawing renderer the frustum, viewport size, light and scene view.
    void updateViewing(RendererInterface* renderer);

    static RendererManager* instance;

    Role main;
    Role auxiliary;
    Role preview;
    QStringList availableRendererTypes;
    QWidget* parent = nullptr;
    QString directory;
    bool previewRendererEnabled_ = false;
    bool framePending = false;
    unsigned int generation = 0;
};
