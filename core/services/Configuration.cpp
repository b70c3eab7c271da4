/*
 * Implements the settings object as a singleton created on demand. A setter writes its field first
 * and emits second, so a slot that calls the getter already sees the new value. Two setters alter
 * their input: the light direction is normalized and a negative undo limit becomes zero, and both
 * announce the altered value. A directly connected slot runs before the setter returns.
 */
#include "Configuration.h"

#include "MatrixFunctions.h"

Configuration* Configuration::instance = nullptr;

// The object is built on first use and has no Qt parent, so it lives until destroyInstance deletes
// it.
Configuration* Configuration::getInstance()
{
    if (instance == nullptr)
    {
        instance = new Configuration();
    }
    return instance;
}

void Configuration::destroyInstance()
{
    delete instance;
    // With the pointer cleared, the next getInstance builds a fresh object with default values;
    // connections to the old one do not carry over.
    instance = nullptr;
}

Configuration::Configuration()
{
    // The scene sits 1000 units in front of the eye.
    MtrUnity4x4f(homePosition.rotationMatrix);
    MtrUnity4x4f(homePosition.scaleTranslationMatrix);
    // Index 14 holds the z translation, so the scene's origin lands at camera z = -1000, between
    // the default clip planes at 10 and 100000.
    homePosition.scaleTranslationMatrix[14] = -1000.0f;
}

Configuration::~Configuration() = default;

void Configuration::setMainRendererType(QString type)
{
    mainRendererType = type;
    emit mainRendererTypeChanged(type);
}

void Configuration::setAuxiliaryRendererType(QString type)
{
    auxiliaryRendererType = type;
    emit auxiliaryRendererTypeChanged(type);
}

void Configuration::setPreviewRendererType(QString type)
{
    previewRendererType = type;
    emit previewRendererTypeChanged(type);
}

void Configuration::setAvailableRendererTypes(QStringList types)
{
    availableRendererTypes = types;
    emit availableRendererTypesChanged(types);
}

void Configuration::setPreviewRendererEnabled(bool enable)
{
    previewRendererEnabled_ = enable;
    emit previewRendererEnabled(enable);
}

void Configuration::setViewPortSize(QSize size)
{
    viewPortSize = size;
    emit viewPortSizeChanged(size);
}

void Configuration::setViewFrustum(MyGeomkit::viewFrustum frustum)
{
    viewFrustum = frustum;
    emit viewFrustumChanged(frustum);
}

void Configuration::setMainShadingEnabled(bool enable)
{
    mainShading = enable;
    emit mainShadingChanged(enable);
}

void Configuration::setAuxiliaryShadingEnabled(bool enable)
{
    auxiliaryShading = enable;
    emit auxiliaryShadingChanged(enable);
}

void Configuration::setPreviewShadingEnabled(bool enable)
{
    previewShading = enable;
    emit previewShadingChanged(enable);
}

void Configuration::setPluginDirectory(QString directory)
{
    pluginDirectory = directory;
    emit pluginDirectoryChanged(directory);
}

void Configuration::setRendererPluginDirectory(QString directory)
{
    rendererPluginDirectory = directory;
    emit rendererPluginDirectoryChanged(directory);
}

void Configuration::setToolDirectory(QString directory)
{
    toolDirectory = directory;
    emit toolDirectoryChanged(directory);
}

void Configuration::setFileFormatPluginDirectory(QString directory)
{
    fileFormatPluginDirectory = directory;
    emit fileFormatPluginDirectoryChanged(directory);
}

void Configuration::setBrushDirectory(QString directory)
{
    brushDirectory = directory;
    emit brushDirectoryChanged(directory);
}

void Configuration::setBitmapDirectory(QString directory)
{
    bitmapDirectory = directory;
    emit bitmapDirectoryChanged(directory);
}

void Configuration::setDataDirectory(QString directory)
{
    dataDirectory = directory;
    emit dataDirectoryChanged(directory);
}

void Configuration::setHomePosition(MyGeomkit::cameraPosition position)
{
    homePosition = position;
    emit homePositionChanged(position);
}

void Configuration::setLightDirection(Vector3D direction)
{
    // A zero vector has no direction and skips this step; (0, 3, 4) becomes (0, 0.6, 0.8).
    if (direction.getLength() != 0.0f)
    {
        direction.normalize();
    }
    lightDirection = direction;
    emit lightDirectionChanged(direction);
}

void Configuration::setUndoMemoryLimit(int megabytes)
{
    // -5 is stored and announced as 0, while 512 passes unchanged; the signal sends the field, not
    // the argument.
    undoMemoryLimit = megabytes < 0 ? 0 : megabytes;
    emit undoMemoryLimitChanged(undoMemoryLimit);
}
