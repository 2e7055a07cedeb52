#pragma once

// MSZIP-compressed .x data ("tzip" and "bzip" files). After the 16-byte header: the size of the
// whole uncompressed file (header included) as a 32-bit value, then blocks of
//   u16 uncompressed size, u16 compressed size (counting the signature), "CK", deflate data,
// each a complete raw deflate stream that may refer back into the previous block's output.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/xfile/XFile.h"

namespace xfile {

// Inflates everything after the header into `out` (which then holds the text or binary token
// data). Offsets in errors count from the start of the file.
bool InflateMszip(std::span<const uint8_t> afterHeader, std::vector<uint8_t>* out, Error* error);

}  // namespace xfile
