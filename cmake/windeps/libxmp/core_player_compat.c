/* What the core player build of libxmp lacks once only the MOD, S3M, XM and IT loaders are
 * compiled: the loader table (format.c lists every loader of the full library) and the helpers
 * the full MOD loader calls that live in files left out of this build. */
#include "format.h"
#include "loaders/loader.h"

#include <string.h>

extern const struct format_loader libxmp_loader_xm;
extern const struct format_loader libxmp_loader_mod;
extern const struct format_loader libxmp_loader_it;
extern const struct format_loader libxmp_loader_s3m;

const struct format_loader *const format_loaders[] = {
    &libxmp_loader_xm,
    &libxmp_loader_mod,
    &libxmp_loader_it,
    &libxmp_loader_s3m,
    NULL,
};

static const char *format_names[] = {NULL, NULL, NULL, NULL, NULL};

const char *const *format_list(void) {
    if (format_names[0] == NULL) {
        int i;
        for (i = 0; format_loaders[i] != NULL; i++) {
            format_names[i] = format_loaders[i]->name;
        }
    }
    return format_names;
}

/* The MOD loader names external sample files only for modules loaded from a path; the player
 * loads from memory, so no name ever becomes a file name. */
int libxmp_copy_name_for_fopen(char *dest, const char *name, int n) {
    (void)dest;
    (void)name;
    (void)n;
    return -1;
}

/* A Noisetracker pattern event: the note, the instrument and only the effects Noisetracker had
 * (0 to 6, and A to F except E); later trackers' effects are dropped. */
void libxmp_decode_noisetracker_event(struct xmp_event *event, uint8 *mod_event) {
    int effect = LSN(mod_event[2]);
    memset(event, 0, sizeof(struct xmp_event));
    event->note = libxmp_period_to_note((LSN(mod_event[0]) << 8) + mod_event[1]);
    event->ins = ((MSN(mod_event[0]) << 4) | MSN(mod_event[2]));
    if (effect <= 0x06 || (effect >= 0x0a && effect != 0x0e)) {
        event->fxt = effect;
        event->fxp = mod_event[3];
    }
    libxmp_disable_continue_fx(event);
}
