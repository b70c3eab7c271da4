/*
 * Declares one shared object that holds renderer choices, view geometry, shading switches, folder
 * names, the home camera and the undo limit. Code reads a value through its getter and follows
 * later changes through the matching signal, which carries the stored value. Getters return
 * copies, so changing what they return has no effect until it is passed back to the setter. The
 * constructor and destructor are private, which leaves creation and deletion to the two static
 * methods.
 */
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include "MyGeomkit.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

// The program's settings. They live in memory only; every run starts from the defaults.
// Every setter stores its value and announces it, whether or not it changed.
class TESSALYCORE_EXPORT Configuration : public QObject
{
    Q_OBJECT

public:
    static Configuration* getInstance();
    // Callers must drop pointers from getInstance before this, since the object is deleted at
    // once.
    static void destroyInstance();

    void setMainRendererType(QString type);
    QString getMainRendererType() const { return mainRendererType; }
    void setAuxiliaryRendererType(QString type);
    QString getAuxiliaryRendererType() const { return auxiliaryRendererType; }
    void setPreviewRendererType(QString type);
    QString getPreviewRendererType() const { return previewRendererType; }
    // The list is not checked against the three chosen types: their setters also accept a type
    // that is missing from it.
    void setAvailableRendererTypes(QStringList types);
    QStringList getAvailableRendererTypes() const { return availableRendererTypes; }
    void setPreviewRendererEnabled(bool enable);
    bool isPreviewRendererEnabled() const { return previewRendererEnabled_; }

    // Leaves the frustum alone: a view that goes from 400 x 400 to 800 x 400 also needs
    // setViewFrustum with aspect ratio 2 to keep its proportions.
    void setViewPortSize(QSize size);
    QSize getViewPortSize() const { return viewPortSize; }
    // A fixed value that setViewPortSize does not enforce; a smaller size is stored as given.
    QSize getMinimumViewPortSize() const { return QSize(400, 400); }
    void setViewFrustum(MyGeomkit::viewFrustum frustum);
    MyGeomkit::viewFrustum getViewFrustum() const { return viewFrustum; }

    void setMainShadingEnabled(bool enable);
    bool isMainShadingEnabled() const { return mainShading; }
    void setAuxiliaryShadingEnabled(bool enable);
    bool isAuxiliaryShadingEnabled() const { return auxiliaryShading; }
    void setPreviewShadingEnabled(bool enable);
    bool isPreviewShadingEnabled() const { return previewShading; }

    void setPluginDirectory(QString directory);
    QString getPluginDirectory() const { return pluginDirectory; }
    void setRendererPluginDirectory(QString directory);
    QString getRendererPluginDirectory() const { return rendererPluginDirectory; }
    void setToolDirectory(QString directory);
    QString getToolDirectory() const { return toolDirectory; }
    void setFileFormatPluginDirectory(QString directory);
    QString getFileFormatPluginDirectory() const { return fileFormatPluginDirectory; }
    void setBrushDirectory(QString directory);
    QString getBrushDirectory() const { return brushDirectory; }
    void setBitmapDirectory(QString directory);
    QString getBitmapDirectory() const { return bitmapDirectory; }
    void setDataDirectory(QString directory);
    QString getDataDirectory() const { return dataDirectory; }

    void setHomePosition(MyGeomkit::cameraPosition position);
    MyGeomkit::cameraPosition getHomePosition() const { return homePosition; }
    // Stored as a unit vector; a zero vector is stored as it is.
    void setLightDirection(Vector3D direction);
    Vector3D getLightDirection() const { return lightDirection; }

    // How much memory the edit history may hold, in megabytes; the oldest steps go first.
    void setUndoMemoryLimit(int megabytes);
    int getUndoMemoryLimit() const { return undoMemoryLimit; }

signals:
    void mainRendererTypeChanged(const QString type);
    void auxiliaryRendererTypeChanged(const QString type);
    void previewRendererTypeChanged(const QString type);
    void availableRendererTypesChanged(const QStringList types);
    // This signal is a member function and takes the plain name, so the field behind it ends in an
    // underscore.
    void previewRendererEnabled(const bool enable);
    void viewPortSizeChanged(const QSize size);
    void viewFrustumChanged(const MyGeomkit::ViewFrustum frustum);
    void mainShadingChanged(const bool enable);
    void auxiliaryShadingChanged(const bool enable);
    void previewShadingChanged(const bool enable);
    void pluginDirectoryChanged(const QString directory);
    void rendererPluginDirectoryChanged(const QString directory);
    void toolDirectoryChanged(const QString directory);
    void fileFormatPluginDirectoryChanged(const QString directory);
    void brushDirectoryChanged(const QString directory);
    void bitmapDirectoryChanged(const QString directory);
    void dataDirectoryChanged(const QString directory);
    void homePositionChanged(const MyGeomkit::CameraPosition position);
    void lightDirectionChanged(const Vector3D direction);
    void undoMemoryLimitChanged(const int megabytes);

private:
    Configuration();
    ~Configuration() override;

    static Configuration* instance;

    // Empty until a setter runs; no renderer is chosen by default.
    QString mainRendererType;
    QString auxiliaryRendererType;
    QString previewRendererType;
    QStringList availableRendererTypes;
    bool previewRendererEnabled_ = false;
    QSize viewPortSize{400, 400};
    // Field of view in degrees, aspect ratio, near plane, far plane. The ratio of 1 matches the
    // square default viewport, and ViewFraming scales from the same 10 and 100000, so the two
    // places must change together.
    MyGeomkit::viewFrustum viewFrustum{30.0f, 1.0f, 10.0f, 100000.0f};
    bool mainShading = true;
    bool auxiliaryShading = false;
    bool previewShading = true;
    // Bare folder names by default; no setter checks that a folder exists.
    QString pluginDirectory{"Plugins"};
    QString rendererPluginDirectory{"Renderers"};
    QString toolDirectory{"Tools"};
    QString fileFormatPluginDirectory{"FileFormatPlugins"};
    QString brushDirectory{"Brushes"};
    QString bitmapDirectory{"Bitmaps"};
    QString dataDirectory{"Models"};
    // The constructor fills its matrices.
    MyGeomkit::cameraPosition homePosition;
    // Already of unit length, as the setter would store it.
    Vector3D lightDirection{0.0f, 0.0f, -1.0f};
    // Never below zero, because the setter clamps it.
    int undoMemoryLimit = 512;
};
