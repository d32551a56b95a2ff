/*
 * Compares format_into_buffer with the host's snprintf where the two agree, and with fixed texts
 * where it differs or handles UTF-16. Most tests go through formatted, which measures first and
 * then writes.
 */
#include "efi_stub/base/format.h"

#include <gtest/gtest.h>
#include <random>

namespace {

template <typename... Arguments>
std::string formatted(const char* format, Arguments... values)
{
    // The call without a buffer gives the length without the NUL. The filler shows whether the NUL
    // gets written.
    std::vector<char> buffer(format_into_buffer(nullptr, 0, format, values...) + 1, '?');
    const int length = format_into_buffer(buffer.data(), buffer.size(), format, values...);
    EXPECT_EQ(buffer.at(length), '\0');
    return {buffer.data(), static_cast<size_t>(length)};
}

TEST(Format, WritesNumbersAsTheHostsLibraryDoes)
{
    std::mt19937_64 random;
    std::vector<uint64_t> values = {0, 8, 255, 10'000, 0x12345, 0x80000000, 1ULL << 63, UINT64_MAX};
    while (values.size() < 30)
        values.push_back(random() >> random() % 64);

    for (const std::string flags : {"", "-", "0", "+", " ", "#", "0-", "+ 0", "#0"})
        for (const char* size : {"", "1", "12", ".", ".3", "25.23"})
            for (const std::string length : {"", "hh", "h", "l", "ll"})
                for (const char conversion : {'d', 'i', 'u', 'o', 'x', 'X'})
                    for (const uint64_t value : values) {
                        // With hh just the low byte is printed, so 0x80000000 counts as zero too.
                        if (flags.starts_with('#') && tolower(conversion) == 'x' &&
                            value % 256 == 0)
                            continue; // 0 keeps its prefix here
                        const std::string format = "<%" + flags + size + length + conversion + ">";
                        const auto compare = [&](auto argument) {
                            // Enough for 23 digits, a prefix of two, both brackets and the NUL.
                            char expected[40];
                            snprintf(expected, sizeof(expected), format.c_str(), argument);
                            ASSERT_EQ(formatted(format.c_str(), argument), expected) << format;
                        };
                        length == "ll" ? compare(value) : compare(static_cast<uint32_t>(value));
                    }
}

TEST(Format, HasItsOwnWays)
{
    EXPECT_EQ(formatted("%#x|%#.0x|%#X", 0, 0, 0), "0x0||0X0");
    EXPECT_EQ(formatted("%p|%#llp|%.2p|%010p", 0xABC, 0x1234, 1, 1),
              "00000abc|0x00001234|01|0000000001");
    // A negative width means left-aligned and overrides the 0 flag; a negative precision counts as
    // none, so the zero is still written.
    EXPECT_EQ(formatted("%0*d|%.*d|%d%lld", -3, 7, -1, 0, 1, 2LL), "7  |0|12");
    // An unknown conversion ends the output, and the text after it is dropped.
    EXPECT_EQ(formatted("100%%%qb"), "100%");
    EXPECT_EQ(formatted("a%5%b"), "a");
    EXPECT_EQ(formatted("a%"), "a");
}

TEST(Format, WritesText)
{
    EXPECT_EQ(formatted("%03c|%-2.0c|%c", 'a', 0x162, 0), std::string("  a|b |\0", 8));
    EXPECT_EQ(formatted("%5s|%-5.2s|%lls", "abc", "abc", "x"), "  abc|ab   |x");
    // With a precision below six, a null pointer gives no text at all, not a cut "(null)".
    EXPECT_EQ(formatted("%s|%.6ls|%2.5s", nullptr, nullptr, nullptr), "(null)|(null)|  ");

    EXPECT_EQ(formatted("%7ls|%-3.0lc|", u"Aé€", 0x100E9), " Aé€|é |");
    // Precision counts UTF-8 bytes: A and é take three, and € would make six. The b is not tried
    // in its place.
    EXPECT_EQ(formatted("%.5ls", u"Aé€b"), "Aé");
    EXPECT_EQ(formatted("%ls", u"😀\xD83Dx\xDE00\xD83D"), "😀\uFFFDx\uFFFD\uFFFD");
    // A high surrogate needs room for the four bytes of a pair even when none follows; a lone low
    // one needs three.
    EXPECT_EQ(formatted("%.3ls|%.3ls", u"\xD83Dx", u"\xDE00x"), "|\uFFFD");

    // The two characters fill the three bytes exactly, so nothing may be read beyond them.
    const std::vector<char16_t> without_nul = {u'a', u'é'};
    EXPECT_EQ(formatted("%.3ls", without_nul.data()), "aé");
}

TEST(Format, CutsAtTheBuffersEndButNeverInAWideCharacter)
{
    // Indexed by size less one. At size 6 five bytes are free, but € would end at the sixth, so it
    // is left out whole.
    const std::string stored[] = {"", "a", "a", "aé", "aé", "aé", "aé€", "aé€z"};
    for (size_t size = 1; size <= std::size(stored); ++size) {
        std::vector<char> buffer(size, '?');
        EXPECT_EQ(format_into_buffer(buffer.data(), size, "a%lsz", u"é€"), 7);
        EXPECT_EQ(buffer.data(), stored[size - 1]);
    }
}

} // namespace
