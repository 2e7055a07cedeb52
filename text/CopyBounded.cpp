/*
 * Copies C strings with or without a limit; the bounded path sets the last byte itself because
 * strncpy may leave no terminator.
 */
#include "text/CopyBounded.h"

#include <cstring>

void CopyBounded(char* dest, const char* source, uint32_t size) {
    if (dest == nullptr || source == nullptr || size == 0) return;
    if (size == kCopyUnbounded) {
        std::strcpy(dest, source);
        return;
    }
    std::strncpy(dest, source, size);
    dest[size - 1] = '\0';
}
