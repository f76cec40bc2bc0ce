// The word-at-a-time byte tests against a byte-by-byte reading, at every length and position a
// word boundary could hide a byte at.
#include "common/bytewords.h"

#include <gtest/gtest.h>

#include <string>

namespace volarin {
namespace {

TEST(ByteWords, AHighByteIsFoundWhereverItStands) {
  for (size_t length = 0; length <= 20; ++length) {
    const std::string ascii(length, '\x7f');
    EXPECT_FALSE(HasHighByte(ascii)) << length;
    for (size_t at = 0; at < length; ++at) {
      for (const char high : {'\x80', '\xff'}) {
        std::string text = ascii;
        text[at] = high;
        EXPECT_TRUE(HasHighByte(text)) << length << " " << at;
        // A view that ends before the byte does not see it.
        EXPECT_FALSE(HasHighByte(std::string_view(text).substr(0, at))) << length << " " << at;
      }
    }
  }
}

TEST(ByteWords, SpacesArePassedUpToTheFirstOtherByte) {
  for (size_t length = 0; length <= 20; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      std::string text(length, ' ');
      if (at < length) text[at] = '7';
      const char* begin = text.data();
      EXPECT_EQ(PastSpaces(begin, begin + length) - begin, static_cast<std::ptrdiff_t>(at))
          << length << " " << at;
    }
  }
}

}  // namespace
}  // namespace volarin
