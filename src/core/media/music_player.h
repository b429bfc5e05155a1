#pragma once

#include <string>

namespace showsaver {

class CMusicWnd;

// One way of playing the background music. The show calls only Open, Play, Stop and IsFinished;
// the other operations complete the interface the players share.
class CMusicPlayer {
public:
    explicit CMusicPlayer(CMusicWnd* owner) : m_pOwner(owner) {}
    virtual ~CMusicPlayer() = default;
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    // Records the path and marks the player open.
    [[nodiscard]] virtual bool Open(const std::string& path) {
        m_strPath = path;
        m_bOpen = 1;
        return true;
    }
    virtual void Close() { m_bOpen = 0; }
    virtual void Rewind() {}
    virtual void GoToEnd() {}
    virtual void SkipForward() {}
    virtual void SkipBack() {}
    [[nodiscard]] virtual bool Play() { return false; }
    virtual void Pause() {}
    virtual void Stop() {}
    [[nodiscard]] virtual int GetLengthSeconds() { return 0; }
    [[nodiscard]] virtual int GetPositionSeconds() { return 0; }
    [[nodiscard]] virtual bool IsFinished() { return true; }
    // The base answers empty; both players answer with the path after its last folder
    // separator (FileTitleOf).
    [[nodiscard]] virtual std::string GetFileTitle() { return {}; }
    [[nodiscard]] virtual std::string GetTitle() { return {}; }
    [[nodiscard]] virtual std::string GetInfo() { return {}; }
    [[nodiscard]] virtual std::string GetComment() { return {}; }
    virtual void Seek(int) {}
    // The base player always loops, whatever the flag says.
    virtual void SetLoop(int) { m_loop = 1; }

    [[nodiscard]] bool IsOpen() const { return m_bOpen != 0; }
    [[nodiscard]] const std::string& Path() const { return m_strPath; }
    [[nodiscard]] int Loop() const { return m_loop; }
    void SetInitialLoop(int loop) { m_loop = loop; }

protected:
    int m_bOpen = 0;
    std::string m_strPath;
    CMusicWnd* m_pOwner = nullptr;
    int m_loop = 0;
};

// The path after its last '\' or '/', or the whole path when it has neither.
[[nodiscard]] std::string FileTitleOf(const std::string& path);
// The file title without the text from its last '.' on.
[[nodiscard]] std::string FileTitleWithoutExtension(const std::string& path);

} // namespace showsaver
