// A libFuzzer target: FUZZ_ENTRY names the harness entry it drives. With
// FUZZ_WRITE_SEEDS set to a folder, the target writes the generated seed
// inputs there and ends instead.
#include "harness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const char *folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        fuzzharness::writeseeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzharness::FUZZ_ENTRY(data, size);
    return 0;
}
