#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib_kto.h"
#include "core/sprites/sprite_list.h"

#include <functional>

namespace showsaver {

class CScreenSaverDoc;

// The show view's side of the sprites: making the live copies, drawing them into the frame and
// stepping them once per tick.

// Replaces the live list's sprites by live copies of the document's designed sprites, scaled
// for the primary monitor (1.0 in preview or at exactly 640 x 480), placed, and with their
// random start and velocity; then recomposes and presents the whole stage. The stage shows its
// busy pointer from before the old sprites are deleted until just before the presentation.
void CreateShowSprites(CSpriteList& live, const CScreenSaverDoc& document, ISpriteStage& stage,
                       bool previewMode, const Rect& primaryRect);

// Draws every live sprite into the frame within clip, from the tail of the list to the head.
void ComposeSprites(const CSpriteList& live, CDibKTO& frame, const Rect& clip);
// The frame was composed or replaced without the sprites: none of them is drawn in it any more.
void ForgetDrawnSprites(const CSpriteList& live);

// Steps the news box sprite at the head while a news item is shown; returns whether it changed.
using NewsBoxStepper = std::function<bool(CSprite& box)>;

// One tick: moves every live sprite (the head through newsStep when given), repaints what
// changed and runs the collision pass. Returns whether anything changed.
bool StepSprites(CSpriteList& live, ISpriteStage& stage, const NewsBoxStepper& newsStep = {});

} // namespace showsaver
