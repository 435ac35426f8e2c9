/*
 * Holds the form scale and the one owner stack of the program, created at first use and reached
 * only through these functions.
 */
#include "base/window_base.h"

std::int16_t FormScalePercent = 100;

namespace {
SlotStack<WindowHandle>& Owners() {
    static SlotStack<WindowHandle> stack;
    return stack;
}
} // namespace

void PushOwnerHandle(WindowHandle window) { Owners().Push(window); }
void PopOwnerHandle() { Owners().Pop(); }
int OwnerHandleDepth() { return Owners().depth(); }
WindowHandle TopOwnerHandle() { return Owners().Top().value_or(NoWindow); }
