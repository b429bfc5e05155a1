#include "authoring/document_writer.h"

#include "authoring/archive_writer.h"

#include <cstdio>

namespace showsaver::authoring {

namespace {

constexpr int kVersionOpacity = 350;
constexpr int kVersionMatte = 360;
constexpr int kVersionRandom = 361;

void WriteSprite(ArchiveWriter& out, const SpriteSpec& s, int version) {
    out.WriteString(s.label1);
    out.WriteString(s.label2);
    for (const std::int32_t value : {s.x, s.y, s.z, s.hotspotX, s.hotspotY, s.zoomX, s.zoomY}) {
        out.WriteDword(static_cast<std::uint32_t>(value));
    }
    for (const std::uint16_t value :
         {s.keyRed, s.keyGreen, s.keyBlue, s.keyTolerance, s.transparent}) {
        out.WriteWord(value);
    }
    if (version >= kVersionOpacity) {
        out.WriteWord(s.opacity);
        out.WriteWord(0); // reserved
    }
    if (version >= kVersionMatte) {
        out.WriteWord(s.scaleWithScreen);
        out.WriteWord(s.matte);
        out.WriteDword(s.matteColour);
    }
    if (version >= kVersionRandom) {
        out.WriteWord(s.randomStart);
    }
    out.WriteWord(s.photographic);
    out.WriteWord(0); // reserved
    out.WriteString(s.picturePath);
    out.WriteDword(static_cast<std::uint32_t>(s.picture.size())); // the picture file's size
    out.WriteWord(0);                                             // reserved
    out.WriteRawBlock(s.picture);
    out.WriteWord(s.collisionGroup);
    out.WriteString(s.collisionSoundPath);
    out.WriteRawBlock(s.collisionSound);
    out.WriteString(s.hedgeSoundPath);
    out.WriteRawBlock(s.hedgeSound);
    out.WriteString(s.vedgeSoundPath);
    out.WriteRawBlock(s.vedgeSound);
    out.WriteWord(s.reactsToCollision);
    if (s.className == "CSprite") {
        return;
    }

    out.WriteDword(s.phaseCount);
    out.WriteDword(s.phaseRate);
    if (version >= kVersionOpacity) {
        out.WriteWord(static_cast<std::uint16_t>(s.phaseDurations.size()));
        for (const std::uint16_t duration : s.phaseDurations) {
            out.WriteWord(duration);
        }
    }
    if (s.className == "CPhasedSprite") {
        return;
    }

    out.WriteDword(static_cast<std::uint32_t>(s.vx));
    out.WriteDword(static_cast<std::uint32_t>(s.vy));
    out.WriteDword(s.motion);
    out.WriteDword(s.edgeMode);
    if (version >= kVersionRandom) {
        out.WriteWord(s.randomVelocity);
        out.WriteDword(static_cast<std::uint32_t>(s.velocityRangeX));
        out.WriteDword(static_cast<std::uint32_t>(s.velocityRangeY));
    }
}

void WriteSlide(ArchiveWriter& out, const SlideSpec& s) {
    out.WriteString(s.text1);
    out.WriteString(s.text2);
    out.WriteWord(s.value3);
    out.WriteWord(s.value4);
    out.WriteWord(s.value5);
    out.WriteWord(s.value6);
    out.WriteString(s.text7);
    out.WriteWord(0); // read and discarded by the player
    out.WriteRawBlock(s.block1);
    out.WriteDword(s.value10);
    out.WriteDword(s.value11);
    out.WriteWord(s.value12);
    out.WriteWord(s.value13);
    out.WriteWord(0); // read and discarded by the player
    out.WriteWord(s.value15);
    out.WriteString(s.text16);
    out.WriteRawBlock(s.block2);
}

} // namespace

Bytes WriteDocument(const DocumentSpec& d) {
    ArchiveWriter out;
    out.WriteBytes(d.tag);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", d.version % 10000);
    out.WriteBytes(AsBytes(std::string_view(digits, 4)));
    out.WriteWord(0);
    out.WriteString(d.savedFolder);
    out.WriteWord(d.designWidth);
    out.WriteWord(d.designHeight);
    out.WriteWord(d.setting6);
    for (const std::string& text : d.texts7) {
        out.WriteString(text);
    }
    for (const std::uint16_t value : {d.backgroundType, d.captureDarkening, d.gradientHorizontal,
                                      d.pictureFit, d.gradientMirrored}) {
        out.WriteWord(value);
    }
    out.WriteDword(d.solidColour);
    out.WriteDword(d.gradientColour1);
    out.WriteDword(d.gradientColour2);
    for (const std::uint16_t value : d.words16) {
        out.WriteWord(value);
    }
    out.WriteString(d.backgroundPicturePath);
    out.WriteRawBlock(d.backgroundPicture);
    out.WriteString(d.introMediaPath);
    for (const std::uint32_t value : {d.introCenterX, d.introCenterY, d.introScaleX, d.introScaleY,
                                      d.introCustomPlacement, d.introSizeRelativeToScreen}) {
        out.WriteDword(value);
    }
    out.WriteWord(d.introFirst);
    out.WriteWord(0);
    out.WriteRawBlock(d.introMedia);
    out.WriteWord(0);
    out.WriteWord(d.musicLoop);
    out.WriteString(d.musicPath);
    out.WriteRawBlock(d.music);

    out.WriteWord(0); // precedes the sprite list
    out.WriteDword(static_cast<std::uint32_t>(d.sprites.size()));
    for (const SpriteSpec& sprite : d.sprites) {
        out.WriteObject(sprite.className, sprite.schema, &sprite,
                        [&](ArchiveWriter& body) { WriteSprite(body, sprite, d.version); });
    }
    out.WriteWord(0); // precedes the slide list
    out.WriteDword(static_cast<std::uint32_t>(d.slides.size()));
    for (const SlideSpec& slide : d.slides) {
        out.WriteObject("CSsSlideObject", 0, &slide,
                        [&](ArchiveWriter& body) { WriteSlide(body, slide); });
    }
    return out.Release();
}

} // namespace showsaver::authoring
