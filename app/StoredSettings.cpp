#include "StoredSettings.h"

#include <QFileInfo>
#include <QMainWindow>
#include <cmath>

#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"

namespace
{

// The layout of the stored settings; a later layout can read this one by its version.
const int layoutVersion = 1;
const char* const versionKey = "version";

struct DirectorySetting
{
    const char* key;
    const char* what;
    const char* defaultValue;
    QString (Configuration::*get)() const;
    void (Configuration::*set)(QString);
};

const DirectorySetting directories[] = {
    {"Directories/plugins", "plugin directory", "Plugins", &Configuration::getPluginDirectory,
     &Configuration::setPluginDirectory},
    {"Directories/renderers", "renderer plugin directory", "Renderers",
     &Configuration::getRendererPluginDirectory, &Configuration::setRendererPluginDirectory},
    {"Directories/tools", "tool directory", "Tools", &Configuration::getToolDirectory,
     &Configuration::setToolDirectory},
    {"Directories/bitmaps", "bitmap directory", "Bitmaps", &Configuration::getBitmapDirectory,
     &Configuration::setBitmapDirectory},
    {"Directories/brushes", "brush directory", "Brushes", &Configuration::getBrushDirectory,
     &Configuration::setBrushDirectory},
    {"Directories/data", "data directory", "Models", &Configuration::getDataDirectory,
     &Configuration::setDataDirectory},
};

struct RendererSetting
{
    const char* typeKey;
    const char* shadingKey;
    const char* what;
    QString (Configuration::*getType)() const;
    void (Configuration::*setType)(QString);
    bool (Configuration::*isShading)() const;
    void (Configuration::*setShading)(bool);
};

const RendererSetting renderers[] = {
    {"Renderers/main", "Renderers/mainShading", "main renderer",
     &Configuration::getMainRendererType, &Configuration::setMainRendererType,
     &Configuration::isMainShadingEnabled, &Configuration::setMainShadingEnabled},
    {"Renderers/preview", "Renderers/previewShading", "preview renderer",
     &Configuration::getPreviewRendererType, &Configuration::setPreviewRendererType,
     &Configuration::isPreviewShadingEnabled, &Configuration::setPreviewShadingEnabled},
};

const char* const frustumKeys[] = {"View/fieldOfView", "View/aspectRatio", "View/nearPlane",
                                   "View/farPlane"};
const char* const lightKeys[] = {"Lighting/x", "Lighting/y", "Lighting/z"};
const char* const brushSizeKeys[] = {"BrushChooser/width", "BrushChooser/height"};
const char* const brushFlagKeys[] = {"BrushChooser/showBitmaps", "BrushChooser/showNames",
                                     "BrushChooser/withAlpha"};
// The settings dialog offers these bitmap sizes.
const unsigned smallestBrushPreview = 4;
const unsigned largestBrushPreview = 512;
const char* const sceneFolderKey = "FileDialogs/scenes";
const char* const imageFolderKey = "FileDialogs/images";
const char* const animationFolderKey = "FileDialogs/animation";
const char* const geometryKey = "Window/geometry";
const char* const stateKey = "Window/state";
const int toolBarStateVersion = 1;

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool isUsableDirectory(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir() && info.isReadable();
}

// A stored number; false when it is missing or not a finite number.
bool readFloat(const QSettings& settings, const char* key, float* value)
{
    bool ok = false;
    const float read = settings.value(key).toString().toFloat(&ok);
    if (!ok || !std::isfinite(read))
    {
        return false;
    }
    *value = read;
    return true;
}

bool readBool(const QSettings& settings, const char* key, bool* value)
{
    const QString text = settings.value(key).toString();
    if (text != QLatin1String("true") && text != QLatin1String("false"))
    {
        return false;
    }
    *value = text == QLatin1String("true");
    return true;
}

} // namespace

StoredSettings::StoredSettings(bool reset) : reset(reset)
{
    if (reset)
    {
        settings.clear();
    }
    firstRun = !reset && !settings.contains(versionKey);
}

void StoredSettings::unusable(const QString& what)
{
    unusables << what;
}

QString StoredSettings::getNote() const
{
    if (reset)
    {
        return QStringLiteral("Settings reset: Tessaly starts with its defaults");
    }
    if (firstRun)
    {
        return QStringLiteral("No saved settings yet: Tessaly starts with its defaults");
    }
    if (unusables.isEmpty())
    {
        return QString();
    }
    return QStringLiteral("Saved settings not used: ") + unusables.join(QStringLiteral("; "));
}

void StoredSettings::restoreDirectories()
{
    Configuration* configuration = Configuration::getInstance();
    for (const DirectorySetting& directory : directories)
    {
        if (!settings.contains(directory.key))
        {
            continue;
        }
        const QString stored = settings.value(directory.key).toString();
        const QString fallback = QString::fromLatin1(directory.defaultValue);
        QString value = stored;
        // The default stands even where it does not exist: there is nothing else to fall back to.
        if (stored != fallback && !isUsableDirectory(stored))
        {
            value = fallback;
            unusable(QStringLiteral("the %1 %2 is gone (now %3)")
                         .arg(QLatin1String(directory.what), quoted(stored), quoted(value)));
        }
        // Each change makes its manager reload; an unchanged directory is left alone.
        if (value != (configuration->*directory.get)())
        {
            (configuration->*directory.set)(value);
        }
    }
}

void StoredSettings::restoreViewing()
{
    Configuration* configuration = Configuration::getInstance();
    const QStringList available = configuration->getAvailableRendererTypes();
    for (const RendererSetting& renderer : renderers)
    {
        const QString current = (configuration->*renderer.getType)();
        if (settings.contains(renderer.typeKey))
        {
            const QString stored = settings.value(renderer.typeKey).toString();
            if (!available.contains(stored))
            {
                unusable(QStringLiteral("the %1 %2 is not installed (now %3)")
                             .arg(QLatin1String(renderer.what), quoted(stored), quoted(current)));
            }
            else if (stored != current)
            {
                (configuration->*renderer.setType)(stored);
            }
        }
        bool shading = false;
        if (readBool(settings, renderer.shadingKey, &shading))
        {
            (configuration->*renderer.setShading)(shading);
        }
        else if (settings.contains(renderer.shadingKey))
        {
            unusable(QStringLiteral("the %1's shading").arg(QLatin1String(renderer.what)));
        }
    }

    float frustum[4];
    bool frustumStored = false;
    bool frustumRead = true;
    for (int i = 0; i < 4; ++i)
    {
        frustumStored = frustumStored || settings.contains(frustumKeys[i]);
        frustumRead = readFloat(settings, frustumKeys[i], &frustum[i]) && frustumRead;
    }
    if (frustumStored)
    {
        // A frustum the renderers can draw with: an opening between 0 and 180 degrees and the
        // near plane in front of the eye and before the far plane.
        if (frustumRead && frustum[0] > 0.0f && frustum[0] < 180.0f && frustum[1] > 0.0f &&
            frustum[2] > 0.0f && frustum[3] > frustum[2])
        {
            configuration->setViewFrustum({frustum[0], frustum[1], frustum[2], frustum[3]});
        }
        else
        {
            unusable(QStringLiteral("the view frustum"));
        }
    }

    float light[3];
    bool lightStored = false;
    bool lightRead = true;
    for (int i = 0; i < 3; ++i)
    {
        lightStored = lightStored || settings.contains(lightKeys[i]);
        lightRead = readFloat(settings, lightKeys[i], &light[i]) && lightRead;
    }
    if (lightStored)
    {
        const Vector3D direction(light[0], light[1], light[2]);
        // A light from nowhere, or one too long to measure, shows nothing lit.
        const float length = lightRead ? direction.getLength() : 0.0f;
        if (length > 0.0f && std::isfinite(length))
        {
            configuration->setLightDirection(direction);
        }
        else
        {
            unusable(QStringLiteral("the light direction"));
        }
    }
}

void StoredSettings::restoreBrushDisplay(BrushChooserTool* chooser)
{
    bool stored = false;
    for (const char* key : brushSizeKeys)
    {
        stored = stored || settings.contains(key);
    }
    for (const char* key : brushFlagKeys)
    {
        stored = stored || settings.contains(key);
    }
    if (chooser == nullptr || !stored)
    {
        return;
    }
    bool read = true;
    unsigned size[2];
    for (int i = 0; i < 2; ++i)
    {
        bool ok = false;
        size[i] = settings.value(brushSizeKeys[i]).toString().toUInt(&ok);
        read = read && ok && size[i] >= smallestBrushPreview && size[i] <= largestBrushPreview;
    }
    bool flags[3];
    for (int i = 0; i < 3; ++i)
    {
        read = readBool(settings, brushFlagKeys[i], &flags[i]) && read;
    }
    if (!read)
    {
        unusable(QStringLiteral("the brush chooser's display"));
        return;
    }
    chooser->setDisplayParameters(size[0], size[1], flags[0], flags[1], flags[2]);
}

QString StoredSettings::restoreFolder(const char* key, const char* what, const char* fallback)
{
    if (!settings.contains(key))
    {
        return QString();
    }
    const QString folder = settings.value(key).toString();
    if (!isUsableDirectory(folder))
    {
        unusable(QStringLiteral("the folder of %1 %2 is gone (now %3)")
                     .arg(QLatin1String(what), quoted(folder), QLatin1String(fallback)));
        return QString();
    }
    return folder;
}

StoredSettings::DialogFolders StoredSettings::restoreDialogFolders()
{
    const char* const workingDirectory = "the working directory";
    return {restoreFolder(sceneFolderKey, "the file dialogs", "the data directory"),
            restoreFolder(imageFolderKey, "the image export", workingDirectory),
            restoreFolder(animationFolderKey, "the animation", workingDirectory)};
}

void StoredSettings::restoreWindow(QMainWindow* window)
{
    if (settings.contains(geometryKey) &&
        !window->restoreGeometry(settings.value(geometryKey).toByteArray()))
    {
        unusable(QStringLiteral("the window's size and place"));
    }
    if (settings.contains(stateKey) &&
        !window->restoreState(settings.value(stateKey).toByteArray(), toolBarStateVersion))
    {
        unusable(QStringLiteral("the tool bars' places"));
    }
}

void StoredSettings::save(const QMainWindow* window, const DialogFolders& folders)
{
    QSettings settings;
    settings.setValue(versionKey, layoutVersion);
    const Configuration* configuration = Configuration::getInstance();
    for (const DirectorySetting& directory : directories)
    {
        settings.setValue(directory.key, (configuration->*directory.get)());
    }
    for (const RendererSetting& renderer : renderers)
    {
        settings.setValue(renderer.typeKey, (configuration->*renderer.getType)());
        settings.setValue(renderer.shadingKey, (configuration->*renderer.isShading)());
    }
    const MyGeomkit::viewFrustum frustum = configuration->getViewFrustum();
    const float frustumValues[] = {frustum.fieldOfView, frustum.aspectRatio, frustum.nearPlane,
                                   frustum.farPlane};
    for (int i = 0; i < 4; ++i)
    {
        settings.setValue(frustumKeys[i], static_cast<double>(frustumValues[i]));
    }
    const Vector3D light = configuration->getLightDirection();
    const float lightValues[] = {light.x, light.y, light.z};
    for (int i = 0; i < 3; ++i)
    {
        settings.setValue(lightKeys[i], static_cast<double>(lightValues[i]));
    }
    if (const BrushChooserTool* chooser = CoreResourceTools::getInstance()->getBrushChooserTool())
    {
        unsigned width = 0;
        unsigned height = 0;
        bool flags[3] = {};
        chooser->getDisplayParameters(&width, &height, &flags[0], &flags[1], &flags[2]);
        settings.setValue(brushSizeKeys[0], width);
        settings.setValue(brushSizeKeys[1], height);
        for (int i = 0; i < 3; ++i)
        {
            settings.setValue(brushFlagKeys[i], flags[i]);
        }
    }
    const struct
    {
        const char* key;
        const QString& path;
    } folderPaths[] = {{sceneFolderKey, folders.scenes},
                       {imageFolderKey, folders.images},
                       {animationFolderKey, folders.animation}};
    for (const auto& folder : folderPaths)
    {
        // Nothing chosen yet: the dialog keeps starting where it starts.
        if (folder.path.isEmpty())
        {
            settings.remove(folder.key);
            continue;
        }
        const QFileInfo info(folder.path);
        settings.setValue(folder.key, info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    }
    settings.setValue(geometryKey, window->saveGeometry());
    settings.setValue(stateKey, window->saveState(toolBarStateVersion));
}
