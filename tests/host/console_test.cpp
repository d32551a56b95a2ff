/*
 * Runs the stub's printing functions against the fake firmware and compares what reaches its
 * OutputString. Some tests read the joined and narrowed text from take_console, which drops
 * carriage returns. Others inspect firmware.output, where one element is one call, so that chunks
 * and UTF-16 units stay visible.
 */
#include "efi_stub/base/console.h"
#include "tests/host/fake_firmware.h"

using testing::ElementsAre;
using testing::SizeIs;

namespace {

using Console = with_firmware;

TEST_F(Console, ShowsTheLevelsBelowTheLimit)
{
    const auto shown = [&] {
        PRINT_ERROR("e");
        PRINT_WARNING("w%d", 4);
        PRINT_INFO("i");
        PRINT_DEBUG("d");
        console_print("plain,");
        console_print("\1cmore,");
        // The octal escape ends after three digits, so this is byte 1 followed by '8', which is
        // printed as it stands.
        console_print("\0018");
        return firmware.take_console();
    };
    const std::string always = "plain,more,\0018";
    EXPECT_EQ(shown(), error("e") + warning("w4") + info("i") + always);
    message_level_limit = 10;
    EXPECT_EQ(shown(), error("e") + warning("w4") + info("i") + info("DEBUG: d") + always);
    message_level_limit = 4;
    EXPECT_EQ(shown(), error("e") + always);
    EXPECT_EQ(PRINT_INFO("i"), 0);
}

TEST_F(Console, SaysWhenItCutsAMessage)
{
    const std::string longest(255, 'x');
    EXPECT_EQ(console_print("\0016%s", longest.c_str()), 255);
    EXPECT_EQ(firmware.take_console(), "EFI stub: " + longest);
    // The y is character 256, one more than fits: the first 255 still come out, the notice
    // follows, and the result is -1.
    EXPECT_EQ(console_print("%sy", longest.c_str()), -1);
    EXPECT_EQ(firmware.take_console(), longest + "[Message truncated]\n");
}

TEST_F(Console, ConvertsUtf8AndPassesBadBytesThrough)
{
    const std::pair<const char*, std::u16string> cases[] = {
        {"A\nB%d", u"A\r\nB%d"},
        {"é€😀", u"é€\xD83D\xDE00"},
        {"\xC3(\x80\xF8\x88\xFF", u"\xC3(\x80\xF8\x88\xFF"},
        {"\xC0\x80\xE0\x9F\xBF", u"\xC0\x80\xE0\x9F\xBF"},                 // overlong
        {"\xED\xA0\x80\xF4\x90\x80\x80", u"\xED\xA0\x80\xF4\x90\x80\x80"}, // not characters
        {"\xF0\x9F", u"\xF0\x9F"},
    };
    for (const auto& [text, units] : cases) {
        firmware.output.clear();
        console_write_utf8(text);
        EXPECT_THAT(firmware.output, ElementsAre(units));
    }
}

TEST_F(Console, WritesInChunksOfWholeCharacters)
{
    console_write_utf8("");
    console_write_utf8((std::string(251, 'x') + "😀" + std::string(48, 'x')).c_str());
    // The empty text adds no call. After 126 letters, the second chunk takes the other 125 and
    // both units of the surrogate pair.
    EXPECT_THAT(firmware.output, ElementsAre(SizeIs(126), SizeIs(127), SizeIs(48)));
}

} // namespace
