// The code-page conversion of whole club records, as they come from files of
// older installations: the first byte picks the record (club, member, entry,
// team), the rest are its bytes. The conversion from the DOS code page must
// stay inside the record, and the conversion to it must keep every byte (the
// texts are stored in Windows-1252), before and after the one from it.
#include <cstdint>
#include <cstring>
#include <string>

#include "club/convert.h"
#include "fuzz/fuzz_support.h"

using fuzzsupport::Expect;

namespace {

std::string Bytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

template <typename R>
void Convert(const std::uint8_t* data, std::size_t size, void (*toOem)(R&), void (*fromOem)(R&)) {
    R r{};
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    std::memcpy(static_cast<void*>(&r), data, std::min(size, sizeof r));
    const std::string before = Bytes(&r, sizeof r);
    toOem(r);
    Expect(Bytes(&r, sizeof r) == before, "the conversion to the DOS code page changed the record");
    fromOem(r);
    const std::string converted = Bytes(&r, sizeof r);
    toOem(r);
    Expect(Bytes(&r, sizeof r) == converted, "the conversion to the DOS code page changed a converted record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t kind = data[0] % 4;
    ++data;
    --size;
    switch (kind) {
    case 0: Convert<InfoRec>(data, size, InfoRecToOem, InfoRecFromOem); break;
    case 1: Convert<MedlRec>(data, size, MedlRecToOem, MedlRecFromOem); break;
    case 2: Convert<AnmRec>(data, size, AnmRecToOem, AnmRecFromOem); break;
    default: Convert<LagRec>(data, size, LagRecToOem, LagRecFromOem); break;
    }
    return 0;
}
