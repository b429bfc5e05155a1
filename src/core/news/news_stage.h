#pragma once

#include "core/sprites/show_sprites.h"
#include "core/sprites/sprite_list.h"

#include <functional>
#include <memory>

namespace showsaver {

class CScreenSaverDoc;

// The news box's part in each step of the show, installed by the news reader when news are on.
struct NewsHooks {
    // Steps the news box sprite at the head of the list while an item is shown.
    NewsBoxStepper stepNewsBox;
    // Moves the news box on after the sprites have moved (may replace the head sprite).
    std::function<void()> advanceNews;
};

// What the news box needs of the show it is drawn on. The show implements it, so the news code
// never reaches up into the show.
class INewsStage {
public:
    virtual ~INewsStage() = default;
    // The stage the box sprite moves on: its size and its dirty rectangles.
    [[nodiscard]] virtual ISpriteStage& SpriteStage() = 0;
    // The document the box sprite names as its own.
    [[nodiscard]] virtual CScreenSaverDoc* BoxDocument() const = 0;
    // Puts the sprite at the head of the sprite list, drawn over every other.
    virtual void AddHeadSprite(std::shared_ptr<CSprite> sprite) = 0;
    // Takes the sprite out of the list; it is destroyed once nothing else holds it.
    virtual void RemoveSprite(const CSprite& sprite) = 0;
    // Recomposes the whole stage; the screen follows with the next repaint of dirty rectangles.
    virtual void RecomposeAll() = 0;
    // Installs the news box's part in the show's steps.
    virtual void SetNewsHooks(NewsHooks hooks) = 0;
};

// What the news reader needs of the saver's show.
class INewsShow {
public:
    virtual ~INewsShow() = default;
    // The stage of the open show; null before it opens and after it closes.
    [[nodiscard]] virtual INewsStage* NewsStage() const = 0;
};

} // namespace showsaver
