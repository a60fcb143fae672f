#pragma once

// Hands memory the program has freed back to the system: the allocator keeps
// freed blocks for reuse, and after the start-up most of them are never
// reused. Cheap (a walk over the free lists); nothing in use moves.
void ReturnFreedMemory();

// Called once, first thing: large blocks (decoded pictures, page text) get
// pages of their own that go back to the system when freed, and the heap's
// free top is given back at once. By default glibc raises both limits as the
// program frees large blocks, and the start-up's pictures then keep megabytes
// that are never used again.
void KeepFreedMemoryShort();
