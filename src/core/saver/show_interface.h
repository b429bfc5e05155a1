#pragma once

namespace showsaver {

class CScreenSaverDoc;

// The show view as the saver session drives it. Every call runs on the user-interface thread.
class IShowView {
public:
    virtual ~IShowView() = default;
    // Builds the stage for the document at the logical show size in pixels; once per window.
    virtual void OpenShow(CScreenSaverDoc& document, int width, int height) = 0;
    // Starts the show after the splash (or at the fourth tick): the intro clip or the music.
    virtual void BeginShow() = 0;
    // One 50 ms tick of the running show: clip, sprites, news box, repaint.
    virtual void StepShow() = 0;
    // Presents the whole stage in the saver window's paint.
    virtual void PaintShow() = 0;
    // Realises the stage palette (8-bit screens).
    virtual void RealizeShowPalette() = 0;
    // Stops the music, destroys the clip window and frees the sprites and the stage.
    virtual void CloseShow() = 0;
    // The sprite-drawing switch: while off, the stage composes the background only.
    virtual void SetSpritesVisible(bool visible) = 0;
};

} // namespace showsaver
