#include "dbf/record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/bytewords.h"
#include "common/text.h"

namespace volarin::dbf {

RecordLayout::RecordLayout(std::vector<FieldInfo> fields) : fields_(std::move(fields)) {
  int offset = 1;
  for (FieldInfo& f : fields_) {
    f.offset = offset;
    offset += f.width;
  }
  recordLength_ = offset;
}

void PlaceFieldBytes(char* field, const FieldInfo& info, std::string_view bytes) {
  const size_t width = static_cast<size_t>(info.width);
  const std::string_view cut = bytes.substr(0, std::min(bytes.size(), width));
  std::memset(field, ' ', width);
  const bool rightAligned = info.type == 'N' || info.type == 'F';
  std::memcpy(field + (rightAligned ? width - cut.size() : 0), cut.data(), cut.size());
}

int RecordLayout::FindField(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& candidate = fields_[i].name;
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) {
      char a = candidate[k], b = name[k];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
      same = a == b;
    }
    if (same) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Leading blanks of a stored number: the padding of spaces a word at a time, then control
// characters, which count as blanks as well.
const char* SkipBlanks(const char* p, const char* end) {
  p = PastSpaces(p, end);
  while (p < end && IsBlank(*p)) ++p;
  return p;
}

// The digits from `p` on, added to `number`, and where they end. Past 19 digits the number wraps
// around: the caller reads such long texts again another way.
const char* ReadDigits(const char* p, const char* end, uint64_t& number) {
  for (unsigned digit; p < end && (digit = static_cast<unsigned>(*p - '0')) <= 9; ++p) {
    number = number * 10 + digit;
  }
  return p;
}

}  // namespace

double ParseStoredNumber(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  p = SkipBlanks(p, end);
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Up to 18 significant digits are exact in an integer; one multiplication or division by an
  // exact power of ten then rounds once. A text of no more digits than that, leading zeros and
  // all, is read in one pass; a longer one is read again, counting only significant digits.
  const char* const whole = p;
  uint64_t quick = 0;
  const char* const wholeEnd = ReadDigits(whole, end, quick);
  const char* fraction = wholeEnd;
  const char* fractionEnd = wholeEnd;
  if (wholeEnd < end && *wholeEnd == '.') {
    fraction = wholeEnd + 1;
    fractionEnd = ReadDigits(fraction, end, quick);
  }
  if ((wholeEnd - whole) + (fractionEnd - fraction) <= 18) {
    double value = static_cast<double>(quick);
    if (fractionEnd > fraction) value /= kPowers[fractionEnd - fraction];
    return negative ? -value : value;
  }
  uint64_t mantissa = 0;
  int digits = 0, exponent = 0;
  for (p = whole; p < wholeEnd; ++p) {
    if (digits < 18) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      digits += mantissa != 0;
    } else {
      ++exponent;
    }
  }
  for (p = fraction; p < fractionEnd; ++p) {
    if (digits < 18) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      digits += mantissa != 0;
      --exponent;
    }
  }
  double value = static_cast<double>(mantissa);
  if (exponent < 0) {
    value = -exponent <= 22 ? value / kPowers[-exponent] : value * std::pow(10.0, exponent);
  } else if (exponent > 0) {
    value = exponent <= 22 ? value * kPowers[exponent] : value * std::pow(10.0, exponent);
  }
  return negative ? -value : value;
}

Date ParseStoredDate(std::string_view text) {
  // In place: every date of a walk comes through here, and no text needs building.
  return Date::FromDigits(text).value_or(Date());
}

bool ParseStoredLogical(std::string_view text) {
  if (text.empty()) return false;
  const char c = text[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

}  // namespace volarin::dbf
