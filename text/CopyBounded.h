#pragma once

#include <cstdint>

// Size value that asks for an unbounded copy.
constexpr uint32_t kCopyUnbounded = 0xFFFFFFFFu;

// Copies at most `size` bytes of `source` into `dest`, pads the rest with zero bytes and always
// terminates at index size - 1. Does nothing when either pointer is null or size is 0. With
// kCopyUnbounded it is a plain copy including the terminator.
void CopyBounded(char* dest, const char* source, uint32_t size);
