#pragma once

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/graphics_device.h"
#include "platform/locale.h"
#include "platform/module.h"
#include "platform/preferences_store.h"
#include "platform/shell.h"
#include "platform/sound.h"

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
    // Memory sounds; null plays nothing.
    ISound* sound = nullptr;
};

// The process-wide services of the running host.
Services& Host();

} // namespace showsaver::platform
