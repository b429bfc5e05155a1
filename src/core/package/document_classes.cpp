#include "core/imaging/cdib.h"
#include "core/package/archive.h"

namespace showsaver {

const ClassRegistry& DocumentClasses() {
    // Built on first use; the static's initialisation is thread-safe and happens once.
    static const ClassRegistry registry = [] {
        ClassRegistry classes;
        // Every class the player reads by name from a document stream registers here, each
        // subsystem adding its lines as its classes land:
        //   imaging (the DIB model and screen images): CDIB, CDibKTO;
        //   sprites (the sprite model and list): CSprite, CPhasedSprite, CAnimSprite,
        //     CSpriteList;
        //   package (the slide objects): CSsSlideObject, CSsSlideObjectList;
        //   news (the feed parser): CRssItem, CRssChannel.
        // in the form classes.Register(CSprite::kRuntimeClass). CScreenSaverDoc is absent on
        // purpose: its load routine is called directly and never named by the stream.
        classes.Register(CDIB::kRuntimeClass);
        return classes;
    }();
    return registry;
}

} // namespace showsaver
