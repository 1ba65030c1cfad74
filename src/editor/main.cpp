#include "editor/teditorapp.h"
#include "platform/heap.h"

int main(int argc, char **argv)
{
    platform::tuneheap();
    return oidwright::runoidwright(argc, argv);
}
