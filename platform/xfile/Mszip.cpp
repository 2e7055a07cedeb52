/*
 * Expands a run of compressed blocks into one growing buffer, driving zlib over the input behind a
 * 16-byte header. Each pass checks a block header, hands earlier output to zlib as the dictionary,
 * inflates and steps to the next block, until the announced size is reached. Output must
 * accumulate in order because later blocks can refer back into it.
 */
#include "platform/xfile/Mszip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace xfile {

namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kMaxBlock = 32768;  // deflate's window: no block may be larger

class Inflater {
public:
    // Negative window bits select raw deflate, with no zlib header or checksum around the data.
    Inflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&stream_);
    }
    // The stream owns zlib state, and a copy would end it twice.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ok() const { return ok_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
};

// Low byte first: bytes 00 80 (hex) give 32768.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool InflateMszip(std::span<const uint8_t> in, std::vector<uint8_t>* out, Error* error) {
    auto fail = [&](std::size_t offset, std::string message) {
        // `in` starts after the header, so its size is added to give a file offset.
        if (error) *error = Error{kHeaderSize + offset, std::move(message)};
        return false;
    };
    out->clear();
    if (in.size() < 4) return fail(in.size(), "truncated data: expected the uncompressed size");
    uint32_t total = 0;
    std::memcpy(&total, in.data(), 4);
    if (total < kHeaderSize)
        return fail(0, "uncompressed size " + std::to_string(total) + " is smaller than the header");
    // The stored size counts the header: 116 means 100 bytes to produce.
    const std::size_t expected = total - kHeaderSize;

    Inflater inflater;
    if (!inflater.ok()) return fail(0, "cannot start the inflater");
    z_stream& z = inflater.stream();

    std::size_t pos = 4;
    while (out->size() < expected) {
        if (in.size() - pos < 6) return fail(pos, "truncated data: expected a compressed block header");
        const std::size_t rawSize = ReadU16(in.data() + pos);
        const std::size_t packedSize = ReadU16(in.data() + pos + 2);
        const std::size_t blockStart = pos;
        pos += 4;
        if (in[pos] != 'C' || in[pos + 1] != 'K') return fail(pos, "expected the \"CK\" block signature");
        if (packedSize < 2) return fail(blockStart, "compressed block size smaller than its signature");
        if (packedSize > in.size() - pos) return fail(blockStart, "compressed block runs past the end of the data");
        if (rawSize == 0 || rawSize > kMaxBlock)
            return fail(blockStart, "bad uncompressed block size " + std::to_string(rawSize));
        if (rawSize > expected - out->size()) return fail(blockStart, "block inflates past the uncompressed size");

        if (inflateReset(&z) != Z_OK) return fail(blockStart, "cannot reset the inflater");
        // The previous block's output (at most one window) is this block's dictionary.
        if (!out->empty()) {
            // With 40000 bytes of output, the dictionary starts at byte 7232.
            const std::size_t dictSize = std::min(out->size(), kMaxBlock);
            if (inflateSetDictionary(&z, out->data() + out->size() - dictSize, static_cast<uInt>(dictSize)) != Z_OK) {
                return fail(blockStart, "cannot set the inflate dictionary");
            }
        }
        const std::size_t before = out->size();
        out->resize(before + rawSize);
        // Output pointers are taken after the resize, which may move the buffer.
        z.next_in = const_cast<Bytef*>(in.data() + pos + 2);
        z.avail_in = static_cast<uInt>(packedSize - 2);
        z.next_out = out->data() + before;
        z.avail_out = static_cast<uInt>(rawSize);
        const int rc = inflate(&z, Z_FINISH);
        if (rc != Z_STREAM_END) {
            // Input consumed so far places the error where inflating stopped.
            return fail(pos + 2 + (packedSize - 2 - z.avail_in),
                        std::string("damaged compressed block: ") + (z.msg ? z.msg : "inflate did not finish"));
        }
        if (z.avail_out != 0) return fail(blockStart, "compressed block inflated to fewer bytes than its header says");
        // packedSize counts the signature, and pos still points at it.
        pos += packedSize;
    }
    return true;
}

}  // namespace xfile
