/*
 * Serialises a DocumentSpec into archive bytes in one fixed order: a tag, the version as four
 * digits, the header and background fields, intro media, music, and then counted lists of sprite
 * and slide objects. Every string passes through FormWriter, so one DocumentForm sets narrow or
 * wide text and the length form for the whole document. The version decides which sprite fields
 * exist.
 */
#include "authoring/document_writer.h"

#include "authoring/archive_writer.h"

#include <cstdio>

namespace showsaver::authoring {

namespace {

// Writes the document's strings in the form asked for; everything else as ArchiveWriter does.
class FormWriter {
public:
    FormWriter(ArchiveWriter& out, const DocumentForm& form) : m_out(out), m_form(form) {}
    // Wide text widens each byte by itself, with no code-page conversion. The unsigned char step
    // keeps 0xFC as U+00FC instead of a sign-extended 0xFFFC.
    void WriteString(std::string_view text) {
        if (!m_form.wideStrings) {
            m_out.WriteString(text, m_form.lengths);
            return;
        }
        std::u16string wide;
        for (const char c : text) {
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        }
        m_out.WriteWideString(wide, m_form.lengths);
    }

private:
    ArchiveWriter& m_out;
    const DocumentForm& m_form;
};

constexpr int kVersionOpacity = 350;
constexpr int kVersionMatte = 360;
constexpr int kVersionRandom = 361;

// Fields carry no tags, so the reader must apply the same version and class. At version 355, for
// example, opacity and the first reserved word are written, but neither the matte group nor
// randomStart.
void WriteSprite(ArchiveWriter& out, FormWriter& text, const SpriteSpec& s, int version) {
    text.WriteString(s.label1);
    text.WriteString(s.label2);
    // Signed values keep their two's complement bits, so an x of -5 goes out as 0xFFFFFFFB.
    for (const std::int32_t value : {s.x, s.y, s.z, s.hotspotX, s.hotspotY, s.zoomX, s.zoomY}) {
        out.WriteDword(static_cast<std::uint32_t>(value));
    }
    for (const std::uint16_t value :
         {s.keyRed, s.keyGreen, s.keyBlue, s.keyTolerance, s.transparent}) {
        out.WriteWord(value);
    }
    if (version >= kVersionOpacity) {
        out.WriteWord(s.opacity);
        out.WriteWord(s.reservedWords[0]);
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
    out.WriteWord(s.reservedWords[1]);
    text.WriteString(s.picturePath);
    // The picture file's size.
    out.WriteDword(s.declaredPictureSize.value_or(static_cast<std::uint32_t>(s.picture.size())));
    out.WriteWord(s.reservedWords[2]);
    // The block carries its own size prefix. With a declaredPictureSize of 1000 and a 600-byte
    // picture, the stream holds 1000 above and 600 here.
    out.WriteRawBlock(s.picture);
    out.WriteWord(s.collisionGroup);
    text.WriteString(s.collisionSoundPath);
    out.WriteRawBlock(s.collisionSound);
    text.WriteString(s.hedgeSoundPath);
    out.WriteRawBlock(s.hedgeSound);
    text.WriteString(s.vedgeSoundPath);
    out.WriteRawBlock(s.vedgeSound);
    out.WriteWord(s.reactsToCollision);
    // CSprite ends after reactsToCollision, CPhasedSprite adds the phase group, and any other
    // class name also gets the velocity group.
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

void WriteSlide(ArchiveWriter& out, FormWriter& text, const SlideSpec& s) {
    text.WriteString(s.text1);
    text.WriteString(s.text2);
    out.WriteWord(s.value3);
    out.WriteWord(s.value4);
    out.WriteWord(s.value5);
    out.WriteWord(s.value6);
    text.WriteString(s.text7);
    out.WriteWord(s.reservedWords[0]); // read and discarded by the player
    out.WriteRawBlock(s.block1);
    out.WriteDword(s.value10);
    out.WriteDword(s.value11);
    out.WriteWord(s.value12);
    out.WriteWord(s.value13);
    out.WriteWord(s.reservedWords[1]); // read and discarded by the player
    out.WriteWord(s.value15);
    text.WriteString(s.text16);
    out.WriteRawBlock(s.block2);
}

} // namespace

Bytes WriteDocument(const DocumentSpec& d, const DocumentForm& form) {
    ArchiveWriter out;
    FormWriter text(out, form);
    out.WriteBytes(d.tag);
    // Only the last four decimal digits are written, zero-padded: version 361 becomes the text
    // 0361, and 12345 becomes 2345.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", d.version % 10000);
    out.WriteBytes(AsBytes(std::string_view(digits, 4)));
    out.WriteWord(d.reservedWords[0]);
    text.WriteString(d.savedFolder);
    out.WriteWord(d.designWidth);
    out.WriteWord(d.designHeight);
    out.WriteWord(d.setting6);
    // No count precedes these entries, so the reader must already know how many to expect.
    for (const std::string& entry : d.texts7) {
        text.WriteString(entry);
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
    text.WriteString(d.backgroundPicturePath);
    out.WriteRawBlock(d.backgroundPicture);
    text.WriteString(d.introMediaPath);
    for (const std::uint32_t value : {d.introCenterX, d.introCenterY, d.introScaleX, d.introScaleY,
                                      d.introCustomPlacement, d.introSizeRelativeToScreen}) {
        out.WriteDword(value);
    }
    out.WriteWord(d.introFirst);
    out.WriteWord(d.reservedWords[1]);
    out.WriteRawBlock(d.introMedia);
    out.WriteWord(d.reservedWords[2]);
    out.WriteWord(d.musicLoop);
    text.WriteString(d.musicPath);
    out.WriteRawBlock(d.music);

    out.WriteWord(d.reservedWords[3]); // precedes the sprite list
    // Each sprite's address is its identity. Because the vector's elements have distinct
    // addresses, every sprite is written in full rather than as a reference.
    out.WriteDword(static_cast<std::uint32_t>(d.sprites.size()));
    for (const SpriteSpec& sprite : d.sprites) {
        // The body runs inside WriteObject on this same writer, after the object's class record.
        // The captured references are therefore still valid, and a fresh FormWriter binds to body
        // with the same form.
        out.WriteObject(sprite.className, sprite.schema, &sprite, [&](ArchiveWriter& body) {
            FormWriter bodyText(body, form);
            WriteSprite(body, bodyText, sprite, d.version);
        });
    }
    out.WriteWord(d.reservedWords[4]); // precedes the slide list
    out.WriteDword(static_cast<std::uint32_t>(d.slides.size()));
    for (const SlideSpec& slide : d.slides) {
        // All slides share one class name, so only the first slide writes the class record with
        // schema 0, and the rest write its class tag.
        out.WriteObject("CSsSlideObject", 0, &slide, [&](ArchiveWriter& body) {
            FormWriter bodyText(body, form);
            WriteSlide(body, bodyText, slide);
        });
    }
    return out.Release();
}

} // namespace showsaver::authoring
