#pragma once

#include "core/sprites/sprite.h"

#include <memory>
#include <vector>

namespace showsaver {

// What the live sprites need from the show view that owns them.
class ISpriteStage {
public:
    virtual ~ISpriteStage() = default;
    // The view's logical size in pixels (W x H): 640 x 480 in preview, else the show rectangle's.
    [[nodiscard]] virtual int ShowWidth() const = 0;
    [[nodiscard]] virtual int ShowHeight() const = 0;
    // Adds a rectangle to the stage's dirty list; it is recomposed and shown later.
    virtual void MarkDirty(const Rect& rect) = 0;
    // Recomposes and presents every dirty rectangle, then empties the list.
    virtual void RepaintDirtyRects() = 0;
    // Recomposes the whole stage (background, then the sprites if visible) without showing it.
    virtual void ComposeAll() = 0;
    // Shows the whole composed stage.
    virtual void PresentAll() = 0;
    // The busy pointer while the live sprites are rebuilt: shown in the preview only (the full
    // screen hides the pointer); each begin is followed by one end.
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
};

// A list of sprites that owns them. Its order is the drawing order: the head is drawn last, on
// top. Every sprite in the list has the list's listener as its owner.
class CSpriteList : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CSpriteList)

public:
    CSpriteList();
    ~CSpriteList() override;
    CSpriteList(const CSpriteList&) = delete;
    CSpriteList& operator=(const CSpriteList&) = delete;

    // A count, then that many sprites in the archive's object encoding, kept in file order.
    void Serialize(ArchiveReader& archive) override;

    // Makes the list the sprite's owner and appends it at the tail.
    void Add(std::shared_ptr<CSprite> sprite);
    // Makes the list the sprite's owner and inserts it at the head, drawn over all others.
    void AddHead(std::shared_ptr<CSprite> sprite);
    // Unlinks a sprite of the list and clears its owner; null when it was not in the list.
    std::shared_ptr<CSprite> Remove(const CSprite& sprite);
    // Moves a sprite of the list to the tail.
    void Reinsert(const CSprite& sprite);
    // Destroys every sprite and empties the list.
    void DeleteAll();
    // The collision pass: every pair of moving sprites that share a non-zero collision group,
    // once each, in list order.
    void CollideSprites();

    [[nodiscard]] std::size_t GetCount() const { return m_sprites.size(); }
    [[nodiscard]] const std::vector<std::shared_ptr<CSprite>>& Sprites() const { return m_sprites; }
    // Keeps the sprites for which keep returns true (the document drops unloadable ones).
    template <class Keep>
    void RemoveUnless(Keep keep) {
        std::vector<std::shared_ptr<CSprite>> kept;
        for (auto& sprite : m_sprites) {
            if (keep(*sprite)) {
                kept.push_back(std::move(sprite));
            } else {
                sprite->m_pOwner = nullptr;
            }
        }
        m_sprites = std::move(kept);
    }

    // The stage the list's changes go to; none for a document's list.
    ISpriteStage* m_pView = nullptr;

private:
    // The listener the sprites report to: orders itself, forwards rectangles to the stage.
    class Listener final : public ISpriteOwner {
    public:
        explicit Listener(CSpriteList& list) : m_list(list) {}
        void OnSpriteChanged(CSprite& sprite, unsigned flags, const Rect& rect1,
                             const Rect& rect2) override;

    private:
        CSpriteList& m_list;
    };

    std::vector<std::shared_ptr<CSprite>> m_sprites;
    Listener m_listener{*this};
};

} // namespace showsaver
