/*
 * Decodes a PNG file held in memory into packed 8-bit RGB rows and turns down input it cannot take
 * with a ReportError thrown through Fail. DecodePng drives the steps in a fixed order: signature,
 * IHDR, the remaining chunks up to IEND, inflation, then row filters. ChunkReader hands out
 * checked views into the caller's bytes, and the IDAT views are joined into one buffer because the
 * compressed stream runs across them. ReadHeader settles the size first, so both output buffers
 * have their exact length before Inflater and Unfilter fill them.
 */
#include "report/png_codec.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "report/report_error.h"

namespace tarvex {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk length is at most 2^31 - 1 by the format's own rule.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;

// Being noreturn, it lets the switch cases in ReadHeader and Inflater::run end in a call to it
// without a break.
[[noreturn]] void Fail(const std::string& what) {
    throw ReportError("PNG picture: " + what);
}

// Each byte is widened before its shift, since a byte of 0x80 or more promoted to int would be
// shifted into the sign bit. The bytes 00 00 01 2C give 300. The caller must have checked that
// four bytes are there.
std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
           (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

struct Chunk {
    std::string type;  // four ASCII letters
    // A view into the file's bytes, not a copy: it holds only while the span given to DecodePng
    // stays valid.
    std::span<const std::uint8_t> data;
};

// Walks the chunks after the signature, checking each one's bounds and CRC.
class ChunkReader {
public:
    // Needs a file at least as long as the signature, which DecodePng checks first; otherwise the
    // unsigned subtractions in next() would wrap.
    explicit ChunkReader(std::span<const std::uint8_t> file) : file_(file), pos_(kSignature.size()) {}

    bool atEnd() const { return pos_ == file_.size(); }

    Chunk next() {
        // Twelve bytes are the least a chunk takes: length, type and CRC of four bytes each, with
        // no data.
        if (file_.size() - pos_ < 12) {
            Fail("the file is truncated");
        }
        const std::uint8_t* head = file_.data() + pos_;
        const std::uint32_t length = ReadBigEndian32(head);
        if (length > kMaxChunkLength) {
            Fail("the file is damaged (bad chunk length)");
        }
        // Compared by subtraction, which the check above keeps from wrapping; adding the length to
        // the position could overflow a 32-bit size_t. Once this passes, the data and the CRC
        // behind it can be read.
        if (file_.size() - pos_ - 12 < length) {
            Fail("the file is truncated");
        }
        Chunk chunk;
        for (int i = 4; i < 8; ++i) {
            const std::uint8_t c = head[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
                Fail("the file is damaged (bad chunk type)");
            }
            chunk.type.push_back(static_cast<char>(c));
        }
        chunk.data = file_.subspan(pos_ + 8, length);
        // The CRC covers the type and the data.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), head + 4, 4 + length);
        if (crc != ReadBigEndian32(head + 8 + length)) {
            Fail("the file is damaged (CRC error in chunk " + chunk.type + ")");
        }
        // A 13-byte IHDR takes 25 bytes, so the position goes from 8 to 33. It moves only after
        // all checks and never passes the file's end, which lets atEnd() test for equality.
        pos_ += 12 + std::size_t{length};
        return chunk;
    }

private:
    std::span<const std::uint8_t> file_;
    std::size_t pos_;
};

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Accepts one kind of picture, 8-bit RGB without interlacing, which is what allows the fixed three
// bytes per pixel in DecodePng and Unfilter.
Header ReadHeader(const Chunk& chunk) {
    if (chunk.type != "IHDR") {
        Fail("the file is damaged (IHDR chunk missing)");
    }
    if (chunk.data.size() != 13) {
        Fail("the file is damaged (bad IHDR chunk)");
    }
    const std::uint8_t* d = chunk.data.data();
    Header header{ReadBigEndian32(d), ReadBigEndian32(d + 4)};
    const int bitDepth = d[8];
    const int colourType = d[9];
    if (header.width == 0 || header.height == 0 || header.width > kMaxChunkLength ||
        header.height > kMaxChunkLength) {
        Fail("the file is damaged (bad picture size)");
    }
    if (d[10] != 0 || d[11] != 0) {
        Fail("the file is damaged (unknown compression or filter method)");
    }
    // Tested before the bit depth, so that a 4-bit palette picture is reported as a palette
    // picture and not as a damaged file.
    switch (colourType) {
    case 2:
        break;
    case 0:
        Fail("greyscale pictures are not supported, 8-bit RGB expected");
    case 3:
        Fail("palette pictures are not supported, 8-bit RGB expected");
    case 4:
    case 6:
        Fail("pictures with alpha are not supported, 8-bit RGB expected");
    default:
        Fail("the file is damaged (bad colour type)");
    }
    if (bitDepth != 8) {
        Fail(bitDepth == 16 ? "16-bit pictures are not supported, 8-bit RGB expected"
                            : "the file is damaged (bad bit depth)");
    }
    if (d[12] == 1) {
        Fail("interlaced pictures are not supported");
    }
    if (d[12] != 0) {
        Fail("the file is damaged (unknown interlace method)");
    }
    // Both sides are at most 2^31 - 1, so the 64-bit product cannot overflow. The limit is applied
    // here, before DecodePng sizes any buffer from these numbers.
    if (std::int64_t{header.width} * header.height > kMaxDecodedPixels) {
        Fail("the picture is too large: " + std::to_string(header.width) + " x " +
             std::to_string(header.height) + " pixels");
    }
    return header;
}

// Frees the inflate state on every path.
class Inflater {
public:
    Inflater() {
        // If this throws, the destructor does not run, as the object was never completed.
        if (inflateInit(&stream_) != Z_OK) {
            Fail("cannot start decompression");
        }
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates `in` into exactly `out.size()` bytes. The buffer is the bound:
    // once it is full, one scratch byte is offered only to tell a stream that
    // merely has its end left from one that holds too much data.
    void run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
        constexpr std::size_t kPiece = 1u << 30;  // zlib counts in uInt
        std::size_t inPos = 0;
        std::size_t outPos = 0;
        std::uint8_t scratch = 0;
        // Each turn points zlib at the next unread input and unfilled output; the decompression
        // state itself stays in stream_ between turns.
        for (;;) {
            const std::size_t inPiece = std::min(kPiece, in.size() - inPos);
            const std::size_t outPiece = std::min(kPiece, out.size() - outPos);
            const bool full = outPiece == 0;
            stream_.next_in = const_cast<Bytef*>(in.data() + inPos);  // zlib only reads
            stream_.avail_in = static_cast<uInt>(inPiece);
            stream_.next_out = full ? &scratch : out.data() + outPos;
            stream_.avail_out = full ? 1u : static_cast<uInt>(outPiece);
            const int rc = inflate(&stream_, Z_NO_FLUSH);
            const std::size_t taken = inPiece - stream_.avail_in;
            const std::size_t produced = (full ? 1u : outPiece) - stream_.avail_out;
            inPos += taken;
            // A byte landing in the scratch means the stream holds more than the header's size
            // allows. The end marker and checksum produce no output, so a stream with just those
            // left passes.
            if (full && produced > 0) {
                Fail("the file is damaged (too much image data)");
            }
            outPos += full ? 0 : produced;
            switch (rc) {
            case Z_STREAM_END:
                if (outPos != out.size()) {
                    Fail("the file is damaged (too little image data)");
                }
                return;
            case Z_OK:
            // Not fatal by itself: zlib returns it when it could make no progress with the buffers
            // offered. The progress test below decides whether to go on.
            case Z_BUF_ERROR:
                break;
            case Z_MEM_ERROR:
                Fail("out of memory");
            default:
                Fail("the file is damaged (bad compressed data)");
            }
            if (taken == 0 && produced == 0) {
                // No progress: zlib wants input that is not there.
                Fail("the file is truncated (image data ends early)");
            }
        }
    }

private:
    z_stream stream_{};
};

// Picks whichever of left, up and upper left lies nearest to a + b - c, with ties going in that
// order, which decoding must keep. For 10, 20 and 15 the estimate is 15, the distances are 5, 5
// and 0, and the result is 15. The arguments are int because the estimate can run from -255 to
// 510.
std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes the per-row filters in place and packs the rows without their
// filter bytes into `out`.
void Unfilter(std::span<std::uint8_t> raw, std::size_t rowBytes, std::size_t rows,
              std::uint8_t* out) {
    // Distance back to the same colour's byte in the pixel to the left.
    constexpr std::size_t bpp = 3;
    const std::uint8_t* previous = nullptr;  // the unfiltered row above
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t filter = raw[y * (rowBytes + 1)];
        std::uint8_t* row = raw.data() + y * (rowBytes + 1) + 1;
        switch (filter) {
        case 0:
            break;
        case 1:
            // The first pixel has no left neighbour, which counts as zero, so its bytes stay as
            // they are.
            for (std::size_t i = bpp; i < rowBytes; ++i) {
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            }
            break;
        case 2:
            if (previous != nullptr) {
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
                }
            }
            break;
        case 3:
            for (std::size_t i = 0; i < rowBytes; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = previous != nullptr ? previous[i] : 0;
                // The sum is halved as an int: 255 and 254 give 254, where a sum cut to a byte
                // would give 126. Adding to the row's byte then wraps modulo 256, as the filters
                // require.
                row[i] = static_cast<std::uint8_t>(row[i] + ((left + up) >> 1));
            }
            break;
        case 4:
            for (std::size_t i = 0; i < rowBytes; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = previous != nullptr ? previous[i] : 0;
                const int upLeft = (i >= bpp && previous != nullptr) ? previous[i - bpp] : 0;
                row[i] = static_cast<std::uint8_t>(row[i] + Paeth(left, up, upLeft));
            }
            break;
        default:
            Fail("the file is damaged (bad row filter " + std::to_string(filter) + ")");
        }
        std::memcpy(out + y * rowBytes, row, rowBytes);
        // Points into `raw`, where the row now holds its unfiltered bytes; the next row's filter
        // needs those, not the stored ones.
        previous = row;
    }
}

}  // namespace

RgbImage DecodePng(std::span<const std::uint8_t> png) {
    if (png.empty()) {
        Fail("the file is empty");
    }
    if (png.size() < kSignature.size() ||
        !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
        Fail("not a PNG file");
    }

    ChunkReader reader(png);
    const Header header = ReadHeader(reader.next());

    std::vector<std::uint8_t> compressed;
    bool seenData = false;
    bool dataEnded = false;
    for (;;) {
        if (reader.atEnd()) {
            Fail("the file is truncated (IEND chunk missing)");
        }
        const Chunk chunk = reader.next();
        if (chunk.type == "IEND") {
            break;  // anything after the end chunk is not part of the picture
        }
        if (chunk.type == "IDAT") {
            // Another chunk between two IDATs sets dataEnded, so a later IDAT is refused instead
            // of being joined on.
            if (dataEnded) {
                Fail("the file is damaged (IDAT chunks not consecutive)");
            }
            seenData = true;
            compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
            continue;
        }
        if (seenData) {
            dataEnded = true;
        }
        if (chunk.type == "IHDR") {
            Fail("the file is damaged (second IHDR chunk)");
        }
        // Bit 5 of the first letter clear (upper case) marks a chunk needed to
        // show the picture. PLTE is only a suggested palette for RGB.
        const bool critical = (chunk.type[0] & 0x20) == 0;
        // 'I' is 0x49, with the bit clear, and 't' is 0x74, with it set: an unknown chunk starting
        // with 'I' stops decoding, while tEXt is skipped once its CRC has been checked.
        if (critical && chunk.type != "PLTE") {
            Fail("unsupported chunk " + chunk.type);
        }
    }
    if (!seenData) {
        Fail("the file is damaged (no image data)");
    }

    const std::size_t rowBytes = std::size_t{header.width} * 3;
    const std::size_t rows = header.height;
    // One filter byte precedes each row: 100 x 50 pixels need 301 * 50 = 15050 bytes here and
    // 15000 in the finished image.
    std::vector<std::uint8_t> raw((rowBytes + 1) * rows);
    Inflater inflater;
    // Returns only when `raw` is filled to the last byte, so Unfilter never takes leftover zeros
    // for picture data.
    inflater.run(compressed, raw);

    RgbImage image;
    image.pixels.resize(rowBytes * rows);
    Unfilter(raw, rowBytes, rows, image.pixels.data());
    // Fits an int, since ReadHeader refuses sides above 2^31 - 1.
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    return image;
}

}  // namespace tarvex
