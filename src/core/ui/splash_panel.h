#pragma once

namespace showsaver {

// The generated splash panel every host draws when the package has no splash picture: a
// gradient in bevelled rings with the saver's name, and the owner notice under it.
inline constexpr int kSplashPanelWidth = 350;
inline constexpr int kSplashPanelHeight = 65;
inline constexpr int kSplashBevelRings = 5;
// The title's band above the owner notice.
inline constexpr int kSplashTitleBandHeight = 25;
// The shared fonts of the title (Tahoma 14 pt bold) and of the owner notice (Tahoma 8 pt bold).
inline constexpr int kSplashTitleFont = 0;
inline constexpr int kSplashNoticeFont = 3;

} // namespace showsaver
