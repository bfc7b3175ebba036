#pragma once

namespace quillane {

// Whether the processor has what the hand-written fast paths of the pixel loops use: 512-bit
// vectors, and on top of them 64-byte table lookups. The environment variable
// QUILLANE_PORTABLE_PIXELS=1 answers no to both, so that the plain loops, which every other
// processor runs, can be tested on any machine.
bool hasWideVectors();
bool hasWideWords(); // 512-bit vectors of bytes and 16-bit words too
bool hasByteLookups();

// The plain loops from now on (or the fast paths again), as QUILLANE_PORTABLE_PIXELS=1 asks
// for at start-up: lets a test compare both ways in one run.
void setPortablePixels(bool portable);

} // namespace quillane
