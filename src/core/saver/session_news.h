#pragma once

#include <optional>
#include <string>

namespace showsaver {

// The keys the saver reacts to, whatever the host's key codes are.
enum class SaverKey { Space, End, Home, Left, Up, Right, Down, F2, Other };

// The news side of the saver session: the download hand-over and the keys that steer the news
// box. The news subsystem implements it; without one the session runs without news.
class ISessionNews {
public:
    virtual ~ISessionNews() = default;
    // Window creation: no news item is shown.
    virtual void ResetNewsBox() = 0;
    // Full-screen window creation: clears the download job's state; with addresses (';'-separated)
    // fills the job and starts the download thread on it, without them starts nothing.
    virtual void StartDownload(const std::optional<std::string>& addresses) = 0;
    // After each show step: takes the news over when the download reported them ready.
    virtual void TakeOverReadyNews() = 0;
    // A key in full-screen mode: true when it steered the news box (the saver stays).
    [[nodiscard]] virtual bool HandleKey(SaverKey key) = 0;
    // Window destruction: lets go of an unfinished download thread without waiting for it.
    virtual void ReleaseDownload() = 0;
    // Window destruction of a running show: unloads the network library.
    virtual void UnloadNetworkLibrary() = 0;
};

} // namespace showsaver
