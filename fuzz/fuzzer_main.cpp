// The libFuzzer entry of one target, chosen at build time by KORVO_FUZZ_TARGET.
#include <string_view>

#include "entries.h"

namespace {

fuzz::Entry Lookup(std::string_view name) {
    for (const fuzz::Target& target : fuzz::Targets()) {
        if (target.name == name) {
            return target.entry;
        }
    }
    fuzz::Violated("no fuzz target of this name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Entry entry = Lookup(KORVO_FUZZ_TARGET);
    return entry(data, size);
}
