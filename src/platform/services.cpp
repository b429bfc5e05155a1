/*
 * Keeps the one process-wide Services table, which the host fills before calling the core.
 */
#include "platform/services.h"

namespace showsaver::platform {

Services& Host() {
    // Built once on the first call, with every pointer null until the host sets it.
    static Services services;
    return services;
}

} // namespace showsaver::platform
