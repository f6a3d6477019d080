#include "text_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "text_capture.h"

namespace {

std::vector<std::string> pieces;

void CollectPiece(std::string_view bytes) { pieces.emplace_back(bytes); }

// Text up to the buffer's size goes out as one piece; longer text in pieces
// of the buffer's size, nothing lost or doubled at their joins.
TEST(TextBufferTest, HandsTextOnWholeWhenItFitsAndInPiecesWhenNot) {
  for (const size_t length : {size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{10000}}) {
    pieces.clear();
    std::string expected;
    for (size_t i = 0; i < length; ++i) expected += static_cast<char>('a' + i % 26);
    TextBuffer text{CollectPiece};
    for (size_t at = 0; at < length; at += 7) AppendText(text, std::string_view(expected).substr(at, 7));
    EXPECT_TRUE(pieces.empty() || length > 4096) << length;
    FlushText(text);
    FlushText(text);  // nothing more to hand on
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_LE(piece.size(), 4096u);
      joined += piece;
    }
    EXPECT_EQ(joined, expected) << length;
    EXPECT_EQ(pieces.size(), (length + 4095) / 4096) << length;
  }
}

TEST(TextBufferTest, AppendsDecimalsAndCharacters) {
  EXPECT_EQ(TextOf([](TextBuffer& text) {
              AppendDecimal(text, std::numeric_limits<int64_t>::min());
              AppendCharacter(text, ' ');
              AppendDecimal(text, 20);
            }),
            "-9223372036854775808 20");
}

}  // namespace
