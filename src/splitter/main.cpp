#include "platform/heap.h"
#include "splitter/headless.h"

int main(int argc, char **argv)
{
    platform::tuneheap();
    return modcleaver::runmodcleaver(argc, argv);
}
