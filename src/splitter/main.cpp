#include "splitter/headless.h"

int main(int argc, char **argv)
{
    return modcleaver::runmodcleaver(argc, argv);
}
