/* Touches the entry points the module-music library uses, so the link resolves them all. */
#include <xmp.h>

int main(void) {
    xmp_context context = xmp_create_context();
    static const unsigned char kEmpty[4] = {0};
    if (xmp_load_module_from_memory(context, (void*)kEmpty, sizeof kEmpty) == 0) {
        xmp_start_player(context, 44100, 0);
        xmp_play_buffer(context, (void*)kEmpty, 0, 0);
        xmp_end_player(context);
        xmp_release_module(context);
    }
    xmp_free_context(context);
    return 0;
}
