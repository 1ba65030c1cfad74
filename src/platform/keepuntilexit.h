#pragma once
// Handing large structures over to the end of the process.

#include <memory>

namespace platform {

// object is never destroyed: a program that ends right after its work lets
// the system take the memory back at exit, at once, instead of freeing a
// structure of hundreds of thousands of blocks one by one. A pointer to it
// stays reachable, so leak checkers do not report it.
void keepuntilexit(const void *object);

template <class T>
T *keepuntilexit(std::unique_ptr<T> object)
{
    T *kept = object.release();
    keepuntilexit(static_cast<const void *>(kept));
    return kept;
}

} // namespace platform
