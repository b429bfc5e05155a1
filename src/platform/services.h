#pragma once

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/graphics_device.h"
#include "platform/internet.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "platform/mixer.h"
#include "platform/module.h"
#include "platform/monitors.h"
#include "platform/preferences_store.h"
#include "platform/shell.h"
#include "platform/sockets.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/text_converter.h"

#include <memory>

namespace showsaver::platform {

// The seam: every service the core asks of its host. A host fills all of them before it calls
// into the core; the pointers are borrowed and outlive every core call.
struct Services {
    IFileSystem* files = nullptr;
    IModule* module = nullptr;
    IPreferenceStore* preferences = nullptr;
    IShell* shell = nullptr;
    ILocale* locale = nullptr;
    IFolders* folders = nullptr;
    IClock* clock = nullptr;
    IDisplay* display = nullptr;
    // Device drawing and capture; null in hosts without a screen.
    IGraphicsDevice* graphics = nullptr;
    // The services the feed download takes onto its own thread. They are shared: the thread,
    // which the saver never waits for, keeps them alive for as long as it runs.
    // The file system for the thread (the same files as `files`).
    std::shared_ptr<IFileSystem> sharedFiles;
    // TCP sockets for the raw HTTP download of news feeds; null where there are none.
    std::shared_ptr<ISockets> sockets;
    // The system's URL download service, Internet client library and dial-up switches; null
    // where there are none.
    std::shared_ptr<IInternet> internet;
    // Character sets to UTF-8 for the feeds' text; null decodes UTF-8 and UTF-16 only.
    std::shared_ptr<ITextConverter> textConverter;
    // The desktop's monitors; without it the table falls back to one empty rectangle.
    IMonitors* monitors = nullptr;
    // The master output's mute switch; null on a machine without a mixer.
    IMasterMixer* mixer = nullptr;
    // Memory sounds; null plays nothing.
    ISound* sound = nullptr;
    // Text in the shared fonts (the news box); null draws and measures nothing.
    ITextRenderer* text = nullptr;
    // Large pages for whole pictures and frames; null leaves them to the allocator alone.
    IMemory* memory = nullptr;
};

// The process-wide services of the running host.
Services& Host();

} // namespace showsaver::platform
