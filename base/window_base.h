#pragma once
// What plain code knows of windows: an opaque window handle that it passes on
// to the windows it opens, the owner stack, and the form scale.
#include <cstdint>
#include <optional>

// A window, opaque to plain code; the Qt side makes one from a QWidget*
// (base/ui/kit.h: Handle and WidgetOf). Null means "no window": operations
// that run without a window pass it and show nothing.
struct WindowHandle {
    void* ptr = nullptr;
    explicit operator bool() const { return ptr != nullptr; }
    friend bool operator==(WindowHandle, WindowHandle) = default;
};
inline constexpr WindowHandle NoWindow{};

// The form scale in percent, set by the main window when it is created
// (100 until then). Every window scales itself by it when it is created
// (base/ui/kit.h: ScaleWindow).
extern std::int16_t FormScalePercent;

// A stack of `Slots` saved values with a depth that also counts pushes beyond
// the last slot: a push stores only while the depth is 1..Slots, a pop gives
// the value stored at the depth it leaves (none beyond the slots) and lowers
// the depth in every case.
template <class T, int Slots = 33>
class SlotStack {
public:
    void Push(const T& value) {
        ++depth_;
        if (depth_ >= 1 && depth_ <= Slots) slots_[depth_ - 1] = value;
    }
    std::optional<T> Pop() {
        std::optional<T> r;
        if (depth_ >= 1 && depth_ <= Slots) r = slots_[depth_ - 1];
        --depth_;
        return r;
    }
    // The value at the top, none when the depth is outside 1..Slots.
    std::optional<T> Top() const {
        if (depth_ >= 1 && depth_ <= Slots) return slots_[depth_ - 1];
        return std::nullopt;
    }
    int depth() const { return depth_; }
    void Reset() { depth_ = 0; }

private:
    int depth_ = 0;
    T slots_[Slots]{};
};

// The owner stack (33 slots): the main window and the report print engine
// push and pop their windows. Nothing decides on its content; message boxes
// belong to the application's active window.
void PushOwnerHandle(WindowHandle window);
void PopOwnerHandle();
int OwnerHandleDepth();
// The handle at the top, NoWindow when the depth is outside 1..33.
WindowHandle TopOwnerHandle();
