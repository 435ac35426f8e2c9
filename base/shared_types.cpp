/*
 * Joins the compiler's version and the target processor into a text of at most 48 characters.
 */
#include "base/shared_types.h"

std::string BuildDescription() {
    std::string s = " g++ " __VERSION__;
#if defined(__x86_64__)
    s += " x86_64 Linux";
#elif defined(__aarch64__)
    s += " aarch64 Linux";
#else
    s += " Linux";
#endif
    if (s.size() > 48) s.resize(48);
    return s;
}
