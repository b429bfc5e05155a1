#pragma once

#include "core/ui/link_label.h"
#include "hosts/win32/windows_api.h"

#include <string>

namespace showsaver::win32 {

// A static text control turned into a web link: its text underlined in the link colour, the hand
// cursor over it, and a click that opens the address in the user's browser. The object takes
// over an existing static control's window procedure and gives it back when the window goes.
class CStaticLink {
public:
    // The address to open (also the text painted; empty: the control's own text), and whether
    // the object deletes itself when its window is destroyed.
    CStaticLink(std::string link, bool autoDelete);
    ~CStaticLink();
    CStaticLink(const CStaticLink&) = delete;
    CStaticLink& operator=(const CStaticLink&) = delete;

    // Takes over the dialog's control with that id; false when there is no such control or it
    // is taken already.
    [[nodiscard]] bool SubclassDlgItem(int id, HWND dialog);

    [[nodiscard]] const std::string& Link() const { return m_label.Link(); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnNcHitTest();
    void OnLButtonDown();
    [[nodiscard]] bool OnSetCursor();
    void OnPaint();
    // The window is gone: the control gets its procedure back and an automatic object goes.
    void PostNcDestroy();

    LinkLabel m_label;
    // The underlined copy of the control's font, made on the first paint.
    HFONT m_font = nullptr;
    bool m_autoDelete = false;
    HWND m_window = nullptr;
    WNDPROC m_previousProc = nullptr;
};

} // namespace showsaver::win32
