#pragma once
// What the engine may ask of the launcher's window: to close it (after a game start when the
// user chose so). The Qt window implements it; the command line has no window and passes none.
namespace quelt {

class WindowControl {
public:
    virtual ~WindowControl() = default;
    // Closes the window and so ends the session; callable from any thread.
    virtual void stop() = 0;
};

}  // namespace quelt
