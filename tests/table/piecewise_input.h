#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::table {

// Hands its text out in pieces of random length, as a pipe delivers what a
// writer wrote: each piece is all the stream has at hand until it is taken,
// so a reader that asks what is at hand sees only the current piece. The same
// seed gives the same pieces.
class PiecewiseInput : public std::streambuf {
public:
    PiecewiseInput(std::string text, std::uint32_t seed, std::size_t longestPiece = 64)
        : text_(std::move(text)), random_(seed), longest_(longestPiece < 1 ? 1 : longestPiece) {}
    // The pieces given by their sizes; whatever is left comes as one more.
    PiecewiseInput(std::string text, std::vector<std::size_t> sizes)
        : text_(std::move(text)), sizes_(std::move(sizes)) {}

protected:
    int_type underflow() override {
        if (next_ >= text_.size()) return traits_type::eof();
        std::size_t size = text_.size() - next_;
        if (piece_ < sizes_.size()) {
            size = sizes_[piece_++];
        } else if (sizes_.empty()) {
            // Mostly short pieces, now and then a long one.
            size = std::uniform_int_distribution<std::size_t>(1, longest_)(random_);
            if (random_() % 8 == 0) size *= 64;
        }
        if (size == 0) size = 1;
        if (size > text_.size() - next_) size = text_.size() - next_;
        char* begin = text_.data() + next_;
        next_ += size;
        setg(begin, begin, begin + size);
        return traits_type::to_int_type(*begin);
    }

private:
    std::string text_;
    std::mt19937 random_;
    std::size_t longest_ = 1;
    std::vector<std::size_t> sizes_;
    std::size_t piece_ = 0;
    std::size_t next_ = 0;
};

}  // namespace tarvex::table
