#pragma once

// The C entry points a plug-in library exports, one set per kind. The names are looked up by
// PluginLibraryLoader in the order given there.

class FileFormatPluginInterface;
class PluginInterface;
class RendererInterface;
class ToolInterface;

extern "C"
{
    typedef RendererInterface* (*CreateRendererFunction)();
    typedef const char* (*GetRendererTypeFunction)();
    typedef ToolInterface* (*CreateToolFunction)();
    typedef const char* (*GetToolNameFunction)();
    typedef FileFormatPluginInterface* (*CreateFileFormatPluginFunction)();
    typedef PluginInterface* (*CreatePluginFunction)();
    typedef const char* (*GetPluginNameFunction)();
    typedef const char* (*GetPluginDescriptionFunction)();
}
