#include "element_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();

// A list element is the decimal form and a space, whether it comes from the
// table of small forms or from the general writer.
TEST(FormatDecimalAndSpaceTest, WritesTheValueAndASpace) {
  for (const uint64_t value : {uint64_t{0}, uint64_t{1}, uint64_t{9}, uint64_t{10}, uint64_t{20},
                               uint64_t{999}, uint64_t{9999}, uint64_t{10000}, uint64_t{123456789}, kMax}) {
    char text[kMaxDecimalLength + 1];
    const std::string_view written(text, FormatDecimalAndSpace(value, text));
    EXPECT_EQ(written, std::to_string(value) + " ") << value;
  }
}

// A writer of list elements, and the largest value it is given.
struct ElementWriterCase {
  const char* name;
  ElementWriter write;
  uint64_t largest;
};

// The portable writer, and the one this processor takes for the widest
// values of each: the table's (up to 2^14), and on x86-64 with AVX2 the
// versions for values of up to eight digits, of up to ten, of up to sixteen
// (and 10^16) and of any length.
std::vector<ElementWriterCase> ElementWriters() {
  std::vector<ElementWriterCase> writers = {{"portable", WriteElements, kMax}};
  const struct {
    const char* name;
    uint64_t largest;
  } widest[] = {{"table", uint64_t{1} << 14},
                {"eight digits", 99999999},
                {"ten digits", 9999999999},
                {"sixteen digits", 10000000000000000},
                {"any length", kMax}};
  for (const auto& w : widest) writers.push_back({w.name, ElementWriterFor(w.largest), w.largest});
  return writers;
}

// The text of values written by a writer, and as they should be.
std::string WrittenElements(const ElementWriterCase& writer, const std::vector<uint64_t>& values) {
  std::vector<uint64_t> held(values);
  for (uint64_t& value : held) --value;
  std::string text(values.size() * (kMaxDecimalLength + 1) + kElementSlack, '\0');
  const char* end = writer.write(held.data(), held.size(), text.data());
  return text.substr(0, static_cast<size_t>(end - text.data()));
}

std::string ExpectedElements(const std::vector<uint64_t>& values) {
  std::string text;
  for (const uint64_t value : values) text += std::to_string(value) + " ";
  return text;
}

// Every ordered pair of digit counts, at every place in a group of four (the
// writers convert four values at once, and a short value beside a
// long one must be neither padded nor cut), then one to three left over.
TEST(WriteElementsTest, WritesEveryOrderOfShortAndLongValues) {
  for (const ElementWriterCase& writer : ElementWriters()) {
    std::vector<uint64_t> ofEachLength;  // the least, a middle and the most of each digit count
    for (uint64_t least = 1; least <= writer.largest;
         least = least > kMax / 10 ? writer.largest + 1 : least * 10) {
      const uint64_t most = least > kMax / 10 ? writer.largest : std::min(writer.largest, least * 10 - 1);
      for (const uint64_t value : {least, least + (most - least) / 3, most}) ofEachLength.push_back(value);
    }
    for (size_t offset = 0; offset < 4; ++offset) {
      std::vector<uint64_t> values(offset, 7);
      for (const uint64_t first : ofEachLength) {
        for (const uint64_t second : ofEachLength) {
          values.push_back(first);
          values.push_back(second);
        }
      }
      for (size_t left = 0; left < 4; ++left) {
        ASSERT_EQ(WrittenElements(writer, values), ExpectedElements(values))
            << writer.name << ", offset " << offset;
        values.push_back(writer.largest);
      }
    }
  }
}

// Values on both sides of the places where the writers split them: the
// multiples of 10^8 and of 10^16, whose quotients the writers take by
// multiplications that must be exact there, the powers of two, and a
// spread of others of every width.
TEST(WriteElementsTest, WritesValuesAtEverySplit) {
  std::vector<uint64_t> values;
  for (const uint64_t unit : {uint64_t{100000000}, uint64_t{10000000000000000}}) {
    for (const uint64_t multiple : {uint64_t{1}, uint64_t{2}, uint64_t{9}, uint64_t{10}, uint64_t{99},
                                    uint64_t{100}, uint64_t{921}, uint64_t{922}, uint64_t{12345678},
                                    uint64_t{99999999}, uint64_t{100000000}, uint64_t{92233720368}}) {
      if (multiple > kMax / unit) continue;
      for (const int64_t step : {-2, -1, 0, 1, 2}) {
        values.push_back(multiple * unit + static_cast<uint64_t>(step));
      }
    }
  }
  for (int bits = 26; bits <= 63; ++bits) {
    for (const int64_t step : {-1, 0, 1}) {
      values.push_back((uint64_t{1} << bits) + static_cast<uint64_t>(step));
    }
  }
  uint64_t mixer = 3;
  for (int i = 0; i < 200000; ++i) {
    mixer = mixer * 6364136223846793005u + 1442695040888963407u;
    values.push_back(std::max<uint64_t>(1, (mixer >> 1) >> (mixer % 63)));
  }
  for (const ElementWriterCase& writer : ElementWriters()) {
    std::vector<uint64_t> within;
    for (const uint64_t value : values) {
      if (value >= 1 && value <= writer.largest) within.push_back(value);
    }
    EXPECT_EQ(WrittenElements(writer, within), ExpectedElements(within)) << writer.name;
  }
}

// Lists shorter than a writer's pass of four values, and a little
// longer, each of its largest value: the values left over after the passes
// go one at a time, and a list of fewer than one pass has only those.
TEST(WriteElementsTest, WritesListsShorterThanAPass) {
  for (const ElementWriterCase& writer : ElementWriters()) {
    for (size_t count = 0; count <= 9; ++count) {
      const std::vector<uint64_t> values(count, writer.largest);
      EXPECT_EQ(WrittenElements(writer, values), ExpectedElements(values)) << writer.name << ", " << count;
    }
  }
}

// A held value of 2^64 - 1 is the value 0: no list holds it, but a writer
// given it must still write "0" within its room rather than read or write
// past it, at every place in a pass.
TEST(WriteElementsTest, WritesAValueOfZeroAsZero) {
  for (const ElementWriterCase& writer : ElementWriters()) {
    for (size_t place = 0; place < 4; ++place) {
      std::vector<uint64_t> held(4, 6);  // values of 7
      held[place] = UINT64_MAX;
      std::string text(held.size() * (kMaxDecimalLength + 1) + kElementSlack, '\0');
      const char* end = writer.write(held.data(), held.size(), text.data());
      std::string expected = "7 7 7 7 ";
      expected[2 * place] = '0';
      EXPECT_EQ(text.substr(0, static_cast<size_t>(end - text.data())), expected)
          << writer.name << ", " << place;
    }
  }
}

}  // namespace
