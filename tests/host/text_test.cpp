// Characters, parameters and numbers.

#include "efi_stub/base/characters.h"
#include "efi_stub/base/numbers.h"
#include "efi_stub/base/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Characters, AreClassedAsInTheCLocaleAndThenAsInLatin1)
{
    for (int c = 0; c < 0x80; ++c)
        EXPECT_EQ(ctype_table[c],
                  (isupper(c) ? 0x01 : 0) | (islower(c) ? 0x02 : 0) | (isdigit(c) ? 0x04 : 0) |
                      (iscntrl(c) ? 0x08 : 0) | (ispunct(c) ? 0x10 : 0) | (isspace(c) ? 0x20 : 0) |
                      (isxdigit(c) && !isdigit(c) ? 0x40 : 0) | (c == ' ' ? 0x80 : 0))
            << c;
    for (const auto& [c, classes] : std::map<int, int>{{0x85, 0},
                                                       {0xA0, 0xA0},
                                                       {0xBF, 0x10},
                                                       {0xC0, 1},
                                                       {0xD7, 0x10},
                                                       {0xDE, 1},
                                                       {0xDF, 2},
                                                       {0xF7, 0x10}})
        EXPECT_EQ(ctype_table[c], classes) << c;
}

TEST(Parameters, AreSplitAtWhiteSpaceOutsideQuotes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a  b=1\tc=\xA0"
         "d=e=f ",
         "[a][b|1][c|][d|e=f]"},
        {"=x=1 =x", "[=x|1][=x]"},
        {R"("a b" "c=d e" f="g h" i)", "[a b][c|d e][f|g h][i]"},
        {R"("a b"=c d=e"f g")", R"([a b"|c][d|e"f g"])"},
        {R"(a="b c d)", "[a|b c d]"},
        {R"("" a="" b=")", "[][a|][b|]"},
        {R"(")", "[]"},
    };
    for (auto [line, expected] : cases) {
        std::string found;
        for (char *next = line.data(), *name, *value; *next != '\0';) {
            next = split_next_parameter(next, name, value);
            found +=
                std::string("[") + name + (value != nullptr ? std::string("|") + value : "") + "]";
        }
        EXPECT_EQ(found, expected);
    }
}

TEST(Numbers, EndAtTheFirstByteThatIsNoDigitOfTheirBase)
{
    const struct {
        const char* text;
        uint32_t base;
        uint64_t value;
        const char* rest;
    } cases[] = {
        {"0x1f", 0, 31, ""},    {"0XaG", 0, 10, "G"},
        {"0xg", 0, 0, "xg"},    {"0178", 0, 15, "8"},
        {"12ab", 0, 12, "ab"},  {" 1", 0, 0, " 1"},
        {"0xg", 16, 0, "g"},    {"fF", 16, 255, ""},
        {"0x10", 10, 0, "x10"}, {"18446744073709551617", 10, 1, ""},
    };
    for (const auto& [text, base, value, rest] : cases) {
        const char* end = nullptr;
        EXPECT_EQ(parse_unsigned_auto_base(text, &end, base), value) << text;
        EXPECT_STREQ(end, rest);
    }

    const char* end = nullptr;
    EXPECT_EQ(parse_signed_auto_base("-2147483648", nullptr, 0), INT32_MIN);
    EXPECT_EQ(parse_signed_auto_base("--1", &end, 0), 0);
    EXPECT_STREQ(end, "-1");
}

TEST(Numbers, TakeASizeSuffix)
{
    const std::tuple<const char*, uint64_t, const char*> cases[] = {
        {"4KK", 4096, "K"},     {"2m", 2 << 20, ""},    {"0x10G", 1ULL << 34, ""},
        {"1t", 1ULL << 40, ""}, {"1P", 1ULL << 50, ""}, {"17e", 1ULL << 60, ""},
        {"12Q", 12, "Q"},       {"0x1E", 30, ""},
    };
    for (const auto& [text, size, rest] : cases) {
        const char* end = nullptr;
        EXPECT_EQ(parse_size_with_suffix(text, &end), size) << text;
        EXPECT_STREQ(end, rest);
    }
}

TEST(IntegerLists, TellWhatFollowsAnItem)
{
    const std::tuple<const char*, int, int32_t, const char*> cases[] = {
        {"5,6", 2, 5, "6"}, {"-5-7", 3, -5, "-7"}, {"5x", 1, 5, "x"},
        {"-x", 0, 0, "x"},  {"", 0, 99, ""},       {nullptr, 0, 99, nullptr},
    };
    for (auto [cursor, result, value, rest] : cases) {
        int32_t out = 99;
        EXPECT_EQ(take_integer_item(&cursor, &out), result);
        EXPECT_EQ(out, value);
        EXPECT_STREQ(cursor, rest);
    }
}

TEST(IntegerLists, ExpandRangesAndStayInTheArray)
{
    const std::tuple<const char*, int32_t, std::vector<int32_t>> cases[] = {
        {"1,3-5,9", 7, {5, 1, 3, 4, 5, 9, 0}},
        {"1,3-5,9", 0, {5}},
        {"1-10", 4, {3, 1, 2, 3}},
        {"3-3", 3, {1, 3, 0}},
        {"5-3", 2, {0, 5}},
        {"1", -1, {0}},
        {"-10-2147483647,1", 3, {2, -10, -9}},
        {"-10-2147483647,1", 0, {INT32_MAX}},
    };
    for (const auto& [text, count, expected] : cases) {
        std::vector<int32_t> array(expected.size());
        take_integer_list(text, count, array.data());
        EXPECT_EQ(array, expected) << text;
    }
    int32_t count = 0;
    EXPECT_STREQ(take_integer_list("1,2 rest", 0, &count), " rest");
}

} // namespace
