/*
 * Checks encode_cp1250 against the system's iconv and against hand-written bytes. One test decodes
 * each of the 256 byte values and encodes it back; another walks the Unicode code points and
 * compares the result with iconv's, or with a question mark where iconv refuses. The last two pin
 * down line ends, a control character, empty text and malformed UTF-8.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>

#include "core/text.h"
#include "output/cp1250.h"

namespace vyp {
namespace {

// The system's own Windows-1250 converter, the reference for the table.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) {
            ::iconv_close(handle_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // The converted text, or nothing when iconv refuses the input.
    std::optional<std::string> convert(const std::string& input) {
        ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        // The reset above clears what an earlier refused input may have left in the handle. iconv
        // wants a pointer to non-const bytes, hence the copy.
        std::string in = input;
        char buffer[16];
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        char* out_ptr = buffer;
        std::size_t out_left = sizeof buffer;
        // Output that does not fit the 16 bytes also counts as a refusal, so convert suits one
        // character at a time.
        if (::iconv(handle_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) {
            return std::nullopt;
        }
        return std::string(buffer, out_ptr);
    }

  private:
    iconv_t handle_;
};

TEST(Cp1250, EveryByteOfTheCodePageRoundTrips) {
    Iconv decoder("UTF-8", "CP1250");
    ASSERT_TRUE(decoder.valid());
    int assigned = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const std::optional<std::string> utf8 =
            decoder.convert(std::string(1, static_cast<char>(byte)));
        if (!utf8) {
            continue;  // one of the five unassigned bytes
        }
        ++assigned;
        EXPECT_EQ(encode_cp1250(*utf8), std::string(1, static_cast<char>(byte))) << byte;
    }
    EXPECT_EQ(assigned, 251);
}

TEST(Cp1250, EveryOtherCharacterBecomesOneQuestionMark) {
    Iconv encoder("CP1250", "UTF-8");
    ASSERT_TRUE(encoder.valid());
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        std::string utf8;
        append_utf8(utf8, c);
        const std::optional<std::string> expected = encoder.convert(utf8);
        const std::string actual = encode_cp1250(utf8);
        // This branch must come first: iconv reports success with empty output here, which the
        // next branch would take as the expected text.
        if (c >= 0xE0000 && c <= 0xE007F) {
            // glibc drops the language tag characters silently; a lost character
            // should still show, so they become "?" like every other one.
            ASSERT_EQ(actual, "?");
            ASSERT_EQ(expected, std::string());
        } else if (expected) {
            ASSERT_EQ(actual, *expected) << std::hex << static_cast<unsigned>(c);
        } else {
            ASSERT_EQ(actual, "?") << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(Cp1250, TextKeepsItsLineEndsAndGetsNoByteOrderMark) {
    EXPECT_EQ(encode_cp1250("Žluťoučký kůň – 5 €\u00A0\r\n"),
              "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 \x96 5 \x80\xA0\r\n");
    EXPECT_EQ(encode_cp1250("Иван → ✓"), "???? ? ?");
    EXPECT_EQ(encode_cp1250(std::string("a\x04z", 3)), std::string("a\x04z", 3));
    EXPECT_EQ(encode_cp1250(""), "");
}

TEST(Cp1250, InvalidUtf8BecomesQuestionMarks) {
    // The literal is split because the b would otherwise be read as a third hex digit of the
    // escape.
    EXPECT_EQ(encode_cp1250("a\xFF"
                            "b"),
              "a?b");
    // The first byte of a two-byte character, with the second one missing at the end of the text.
    EXPECT_EQ(encode_cp1250("\xC4"), "?");
}

}  // namespace
}  // namespace vyp
