/*
 * Tests CSpriteList ownership and ordering, the path by which a sprite's change reaches a stage,
 * and how SetPictureFile reads picture bytes. Adding a sprite sets its m_pOwner, and sprites
 * report changes through that owner. The owner forwards rectangles to its m_pView stage and
 * reorders itself for depth changes. Only a list with a stage marks anything dirty.
 */
#include "core/sprites/sprite_list.h"
#include "hosts/headless/headless_host.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

// Stage stub with a fixed 640 x 480 show that keeps only the rectangles passed to MarkDirty; every
// other call does nothing.
class RecordingStage final : public ISpriteStage {
public:
    [[nodiscard]] int ShowWidth() const override { return 640; }
    [[nodiscard]] int ShowHeight() const override { return 480; }
    void MarkDirty(const Rect& rect) override { dirty.push_back(rect); }
    void RepaintDirtyRects() override {}
    void ComposeAll() override {}
    void PresentAll() override {}
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}
    std::vector<Rect> dirty;
};

// Raw pointers in list order, so sequences can be compared after reordering.
std::vector<const CSprite*> Order(const CSpriteList& list) {
    std::vector<const CSprite*> out;
    for (const auto& sprite : list.Sprites()) {
        out.push_back(sprite.get());
    }
    return out;
}

TEST(SpriteList, TheListOwnsItsSpritesAndKeepsTheirOrder) {
    CSpriteList list;
    auto a = std::make_shared<CAnimSprite>();
    auto b = std::make_shared<CAnimSprite>();
    auto c = std::make_shared<CAnimSprite>();
    list.Add(a);
    list.Add(b);
    list.Add(c);
    EXPECT_EQ(Order(list), (std::vector<const CSprite*>{a.get(), b.get(), c.get()}));
    EXPECT_NE(a->m_pOwner, nullptr);

    // Reinsert moves a sprite already in the list to the tail: a, b, c becomes b, c, a.
    list.Reinsert(*a); // to the tail
    EXPECT_EQ(Order(list), (std::vector<const CSprite*>{b.get(), c.get(), a.get()}));

    EXPECT_EQ(list.Remove(*b), b);
    EXPECT_EQ(b->m_pOwner, nullptr);
    EXPECT_EQ(list.Remove(*b), nullptr) << "a sprite not in the list is not found";
    list.Reinsert(*b); // not in the list: nothing happens
    EXPECT_EQ(list.GetCount(), 2u);

    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(a->m_pOwner, nullptr);
}

TEST(SpriteList, ChangesReachTheStageThroughTheListener) {
    CSpriteList list;
    RecordingStage stage;
    auto a = std::make_shared<CAnimSprite>();
    auto b = std::make_shared<CAnimSprite>();
    list.Add(a);
    list.Add(b);
    const Rect before{0, 0, 10, 10};
    const Rect after{5, 5, 15, 15};

    // m_pView is still unset here, so the change goes nowhere.
    a->m_pOwner->OnSpriteChanged(*a, CHANGE_MOVED, before, after);
    EXPECT_TRUE(stage.dirty.empty()) << "a list without a stage (the document's) marks nothing";

    list.m_pView = &stage;
    a->m_pOwner->OnSpriteChanged(*a, CHANGE_MOVED, before, after);
    // A redraw marks only its first rectangle, so this call adds one entry (after) where the move
    // added two.
    a->m_pOwner->OnSpriteChanged(*a, CHANGE_REDRAW, after, before);
    EXPECT_EQ(stage.dirty, (std::vector<Rect>{before, after, after}));

    // An order change sends the sprite to the tail and passes no rectangles.
    a->m_pOwner->OnSpriteChanged(*a, CHANGE_ORDER, {}, {});
    EXPECT_EQ(Order(list), (std::vector<const CSprite*>{b.get(), a.get()}));
}

TEST(Sprite, SetPictureFileReadsTheFileOnlyWhenThePictureIsEmbedded) {
    headless::HeadlessHost host;
    testing::TempFolder temp;
    const std::string path = (temp.Path() / "box.bmp").string();
    std::ofstream(path, std::ios::binary) << "BMDATA";

    CAnimSprite sprite;
    ASSERT_TRUE(sprite.SetPictureFile(path));
    EXPECT_EQ(sprite.m_strPicturePath, path);
    EXPECT_EQ(sprite.m_pictureData.data, (Bytes{'B', 'M', 'D', 'A', 'T', 'A'}));
    EXPECT_EQ(sprite.m_pictureFileSize, 6u);

    EXPECT_FALSE(sprite.SetPictureFile((temp.Path() / "missing.bmp").string()));
    EXPECT_FALSE(sprite.m_pictureData.IsPresent()) << "the old picture bytes are freed";

    // With embedding off the file is not read, so a missing file still succeeds.
    sprite.m_embedPicture = 0;
    EXPECT_TRUE(sprite.SetPictureFile((temp.Path() / "missing.bmp").string()));
}

} // namespace
} // namespace showsaver
