#include "platform/keepuntilexit.h"

#include <vector>

namespace platform {

void keepuntilexit(const void *object)
{
    // Never destroyed itself, so the pointers outlive every exit handler.
    static auto *const kept = new std::vector<const void *>;
    kept->push_back(object);
}

} // namespace platform
