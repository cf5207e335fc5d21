#pragma once
// The main window's pointer as the file-list logic sees it: 0 the default, 11 the hourglass of a
// long task (which doubles as the busy flag).

namespace filelist {

inline constexpr int kWindowPointerDefault = 0;
inline constexpr int kWindowPointerBusy = 11;

class WindowPointer {
  public:
    virtual ~WindowPointer() = default;
    virtual int MousePointer() const = 0;
    virtual void SetMousePointer(int pointer) = 0;
};

}  // namespace filelist
