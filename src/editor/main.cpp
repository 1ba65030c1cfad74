/*
 * Calls two platform tuning functions, then returns runoidwright's result as exit code.
 */
#include "editor/teditorapp.h"
#include "platform/heap.h"
#include "platform/simd.h"

int main(int argc, char **argv)
{
    platform::tunesimd();
    platform::tuneheap();
    return oidwright::runoidwright(argc, argv);
}
