#pragma once

#include "core/storage/archive.h"

namespace showsaver {

// Adds the player's document stream classes to a registry.
void RegisterDocumentClasses(ClassRegistry& classes);
// The player's document stream classes, registered once.
const ClassRegistry& DocumentClasses();

} // namespace showsaver
