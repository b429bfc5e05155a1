#include "core/package/document_classes.h"

#include "core/imaging/cdib.h"
#include "core/imaging/dib_kto.h"
#include "core/news/rss_channel.h"
#include "core/package/slide_objects.h"
#include "core/sprites/sprite.h"
#include "core/sprites/sprite_list.h"

namespace showsaver {

void RegisterDocumentClasses(ClassRegistry& classes) {
    // Every class the player reads by name from a document stream registers here;
    // CRssItem and CRssChannel too, although the player never stores them.
    // CScreenSaverDoc is absent on purpose: its load routine is called directly and never
    // named by the stream.
    classes.Register(CDIB::kRuntimeClass);
    classes.Register(CDibKTO::kRuntimeClass);
    classes.Register(CSprite::kRuntimeClass);
    classes.Register(CPhasedSprite::kRuntimeClass);
    classes.Register(CAnimSprite::kRuntimeClass);
    classes.Register(CSpriteList::kRuntimeClass);
    classes.Register(CSsSlideObject::kRuntimeClass);
    classes.Register(CSsSlideObjectList::kRuntimeClass);
    classes.Register(CRssItem::kRuntimeClass);
    classes.Register(CRssChannel::kRuntimeClass);
}

const ClassRegistry& DocumentClasses() {
    // Built on first use; the static's initialisation is thread-safe and happens once.
    static const ClassRegistry registry = [] {
        ClassRegistry classes;
        RegisterDocumentClasses(classes);
        return classes;
    }();
    return registry;
}

} // namespace showsaver
