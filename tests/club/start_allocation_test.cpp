// A record buffer whose allocation fails at the start of the club data,
// although the free-memory check passed: the message names that record kind.
// This program replaces the global allocation functions, so that one
// allocation of a chosen size can be made to fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "club/club_data.h"
#include "club/club_services.h"
#include "tests/club/club_fixture.h"

namespace {
std::size_t g_failSize = 0;  // 0: no allocation fails

void* Allocate(std::size_t n) {
    if (g_failSize != 0 && n == g_failSize) {
        g_failSize = 0;  // once
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(StartAllocation, AFailedAllocationNamesItsRecord) {
    struct Case {
        std::size_t size;
        std::string text;
    };
    const Case cases[] = {
        {sizeof(AnmRec), "Minnet slut vid allokering av \"AnmRec\" 46611 x3 12345.00"},
        {sizeof(RecordRing<MedlRec>), "Minnet slut vid allokering av \"MedlRec\""},
        {sizeof(InfoRec), "Minnet slut vid allokering av \"InfoRec\""},
        {sizeof(RecordRing<LagRec>), "Minnet slut vid allokering av \"LagRec\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LocalClubServices s;
        s.physMem = 12345;
        ClubData d(s);
        g_failSize = c.size;
        EXPECT_FALSE(d.AllocateRecordBuffers());
        g_failSize = 0;
        clubtest::ExpectStartEnded(s, c.text);
        d.FreeRecordBuffers();
    }
}

} // namespace
