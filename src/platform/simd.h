#pragma once
// Processor feature policy for the programs: call first in main, before any
// string is hashed (a table filled before the call would look its keys up
// with another hash function after it).

namespace platform {

// Keeps Qt's string hash off its 256-bit vector AES path (see simd.cpp).
// Every hash table of the process still hashes with Qt's seeded AES hash;
// only the width of the instructions changes. Does nothing on processors
// without that path.
void tunesimd();

} // namespace platform
