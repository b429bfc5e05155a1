/*
 * Keeps each sprite's owner link in step with membership: insertion points it at the list's
 * listener, removal or clearing resets it to null. Sprites report changes to that listener, which
 * moves a sprite whose depth changed to the tail and forwards dirty rectangles to the stage when
 * one is set.
 */
#include "core/sprites/sprite_list.h"

#include <algorithm>

namespace showsaver {

SHOWSAVER_IMPLEMENT_SERIAL(CSpriteList, CObject, 0);

CSpriteList::CSpriteList() = default;

CSpriteList::~CSpriteList() {
    // Owners are cleared first, so a sprite still held elsewhere stops reporting to this list.
    DeleteAll();
}

void CSpriteList::Serialize(ArchiveReader& archive) {
    const std::uint32_t count = archive.ReadDword();
    for (std::uint32_t i = 0; i < count; ++i) {
        // A null entry is no sprite; the list never carries empty slots.
        if (auto sprite = archive.ReadObjectAs<CSprite>()) {
            Add(std::move(sprite));
        }
    }
}

void CSpriteList::Add(std::shared_ptr<CSprite> sprite) {
    sprite->m_pOwner = &m_listener;
    m_sprites.push_back(std::move(sprite));
}

void CSpriteList::AddHead(std::shared_ptr<CSprite> sprite) {
    sprite->m_pOwner = &m_listener;
    m_sprites.insert(m_sprites.begin(), std::move(sprite));
}

std::shared_ptr<CSprite> CSpriteList::Remove(const CSprite& sprite) {
    const auto it = std::find_if(m_sprites.begin(), m_sprites.end(),
                                 [&](const auto& entry) { return entry.get() == &sprite; });
    if (it == m_sprites.end()) {
        return nullptr;
    }
    // Moved out before the erase, so the returned pointer keeps the sprite alive.
    std::shared_ptr<CSprite> removed = std::move(*it);
    m_sprites.erase(it);
    removed->m_pOwner = nullptr;
    return removed;
}

void CSpriteList::Reinsert(const CSprite& sprite) {
    if (std::shared_ptr<CSprite> removed = Remove(sprite)) {
        Add(std::move(removed));
    }
}

void CSpriteList::DeleteAll() {
    for (auto& sprite : m_sprites) {
        sprite->m_pOwner = nullptr;
    }
    m_sprites.clear();
}

void CSpriteList::Listener::OnSpriteChanged(CSprite& sprite, unsigned flags, const Rect& rect1,
                                            const Rect& rect2) {
    if ((flags & CHANGE_ORDER) != 0) {
        // Runs even without a stage, so a document's list keeps its order too.
        m_list.Reinsert(sprite);
    }
    if (m_list.m_pView == nullptr) {
        return;
    }
    // A move marks both rectangles; with CHANGE_MOVED set, CHANGE_REDRAW adds nothing.
    if ((flags & CHANGE_MOVED) != 0) {
        m_list.m_pView->MarkDirty(rect1);
        m_list.m_pView->MarkDirty(rect2);
    } else if ((flags & CHANGE_REDRAW) != 0) {
        m_list.m_pView->MarkDirty(rect1);
    }
}

} // namespace showsaver
