#pragma once

#include "platform/presenter.h"

namespace showsaver::testing {

// A show window that does nothing: a clip window only needs one to exist.
class NullShowWindow final : public platform::IShowWindow {
public:
    void HideCursor() override {}
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    void ShowAndUpdate() override {}
    void FocusAndActivate() override {}
    void MakeActive() override {}
    void PumpMessages() override {}
};

} // namespace showsaver::testing
