/*
 * Makes two platform setup calls before runmodcleaver creates the Qt application.
 */
#include "platform/heap.h"
#include "platform/simd.h"
#include "splitter/headless.h"

int main(int argc, char **argv)
{
    platform::tunesimd();
    platform::tuneheap();
    return modcleaver::runmodcleaver(argc, argv);
}
