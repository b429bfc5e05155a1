#pragma once

#include "core/imaging/dib_kto.h"
#include "core/sprites/sprite_list.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace showsaver::testing {

// A view of a chosen size that records what the sprites mark dirty and how often it repaints.
class RecordingStage final : public ISpriteStage {
public:
    RecordingStage(int width, int height) : m_width(width), m_height(height) {}
    [[nodiscard]] int ShowWidth() const override { return m_width; }
    [[nodiscard]] int ShowHeight() const override { return m_height; }
    void MarkDirty(const Rect& rect) override { dirty.push_back(rect); }
    void RepaintDirtyRects() override { ++repaints; }
    void ComposeAll() override { events.emplace_back("ComposeAll"); }
    void PresentAll() override {
        events.emplace_back("PresentAll");
        ++fullRepaints;
    }
    void BeginBusyCursor() override {
        events.push_back("BeginBusyCursor with " + std::to_string(SpriteCount()) + " sprites");
    }
    void EndBusyCursor() override {
        events.push_back("EndBusyCursor with " + std::to_string(SpriteCount()) + " sprites");
    }
    std::vector<Rect> dirty;
    int repaints = 0;
    int fullRepaints = 0;
    // The whole-stage and busy-pointer calls in order, with the watched list's sprite count.
    std::vector<std::string> events;
    const CSpriteList* watched = nullptr;

private:
    [[nodiscard]] std::size_t SpriteCount() const {
        return watched != nullptr ? watched->GetCount() : 0;
    }
    int m_width;
    int m_height;
};

// Writes a 32-bit pixel (0x00RRGGBB, little-endian) at (x, y) from the top.
inline void SetPixel32(CDibKTO& image, int x, int y, std::uint32_t value) {
    std::uint8_t* p = image.PixelAddress(x, y);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace showsaver::testing
