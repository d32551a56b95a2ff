/*
 * Tests the path from a video=efifb: request to the mode, the framebuffer record and the listing
 * that come of it. The parser is tested alone, through the global that holds the request; the
 * other tests attach fake displays, boot, and then compare the record's bytes, the console text or
 * the logged calls. The displays and the planned failures must be in place before boot_with,
 * because the whole boot runs inside it.
 */
#include "efi_stub/steps/graphics_options.h"
#include "efi_stub/steps/options.h"
#include "kernel/tables.h"
#include "tests/host/fake_devices.h"

using testing::HasSubstr;

namespace {

// Red has 5 bits from bit 11, green 6 from bit 5 and blue 5 from bit 0, which the record gives as
// 5, 11, 6, 5, 5, 0.
constexpr EFI_PIXEL_BITMASK rgb565 = {0xF800, 0x07E0, 0x001F, 0};
// Bits 16 to 23 belong to no colour, so the widths add up to 24 although the highest bit in use is
// the 32nd.
constexpr EFI_PIXEL_BITMASK with_gap = {0xFF000000, 0xFF00, 0xFF, 0};

// Boots quietly with that request, and gives the record.
bytes boot_with(fake_firmware& firmware, const std::u16string& request)
{
    firmware.set_options(u"quiet video=efifb:" + request);
    EXPECT_EQ(firmware.boot(), EFI_SUCCESS);
    return firmware.table_bytes(QUARN_EFI_FRAMEBUFFER_RECORD_GUID);
}

TEST(GraphicsOptions, TakeTheLastTokenThatIsWhole)
{
    // The fields are kind, width, height, pixel format and depth. Kind 1 keeps its mode number in
    // the width, so mode=2 after 1024x768 leaves the 768 behind. Mode numbers follow their prefix
    // (010 is 8), while sizes are decimal (01024 is 1024). Format -1 means that the request names
    // none, and a depth of 300 comes out as 44, that is 300 - 256.
    const std::pair<std::string, std::array<int, 5>> cases[] = {
        {"mode=0x10", {1, 16, 0, 0, 0}},
        {"mode=010,", {1, 8, 0, 0, 0}},
        {"mode=5,mode=", {1, 0, 0, 0, 0}},
        {"01024x768-bgr", {2, 1024, 768, 1, 0}},
        {"1x2-16,3x4-rgb", {2, 3, 4, 0, 0}},
        {"800x600-300", {2, 800, 600, -1, 44}},
        {"1024x768,mode=2", {1, 2, 768, -1, 0}},
        {"1024x768,800x", {2, 1024, 768, -1, 0}},
        {"list,auto", {3, 0, 0, 0, 0}},
        {"auto video=efifb:foo,,list video=vesafb:auto video", {4, 0, 0, 0, 0}},
        {"mode=08,mode=0x,mode=12a,1x-2,1X2,1x2-,1x2-rgb565,1x2-16x,autox,listing,AUTO", {}},
    };
    for (const auto& [text, fields] : cases) {
        // The request is a global, and the zeros expected for list,auto after a case with 1024x768
        // hold only if it starts out cleared.
        const fake_firmware firmware;
        apply_command_line_options(("video=efifb:" + text).c_str());
        const framebuffer_request& r = requested_framebuffer;
        EXPECT_THAT(
            (std::array<int64_t, 5>{r.kind, r.width, r.height, r.pixel_format, r.bits_per_pixel}),
            testing::ElementsAreArray(fields))
            << text;
    }
}

TEST(GraphicsMode, FollowsTheRequest)
{
    // The number is an index into the display's modes below, and a request that cannot be met
    // leaves mode 0 in place. If mode 0 already fits, the call set to fail is not reached, so
    // there is no complaint. Of equal matches the first wins: 1280x1024 gives 2, not 3 or 4.
    const struct {
        std::u16string request;
        uint32_t mode;
        std::string complaint = {};
        const char* failing = "";
    } cases[] = {
        {u"", 0},
        {u"mode=0", 0, "", "QueryMode"},
        {u"mode=3", 3},
        {u"mode=7", 0, "Requested mode is invalid"},
        {u"mode=1", 0, "Invalid PixelFormat"},
        {u"mode=3", 0, "Couldn't get mode information", "QueryMode"},
        {u"mode=3", 0, "Failed to set requested mode", "SetMode"},
        {u"1024x768", 0, "", "SetMode"},
        {u"1024x768-rgb", 6},
        {u"1280x1024", 2},
        {u"1280x1024-32", 3},
        {u"1280x1024-bgr", 4},
        {u"1024x768-16", 0, "Couldn't find requested mode"},
        {u"1600x1200", 0, "Couldn't find requested mode"},
        {u"auto", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        fake_firmware firmware;
        // Mode 1 is the largest but its format 3 has no framebuffer, so neither 1600x1200 nor auto
        // takes it. When modes are compared, with_gap counts as 32 bits deep, which makes mode 3
        // the answer to both 1280x1024-32 and auto.
        const fake_display display({mode_of(1024, 768), mode_of(1600, 1200, 3),
                                    mode_of(1280, 1024, 2, rgb565),
                                    mode_of(1280, 1024, 2, with_gap), mode_of(1280, 1024),
                                    mode_of(640, 480), mode_of(1024, 768, 0)});
        firmware.fail(c.failing, EFI_DEVICE_ERROR);

        const bytes record = boot_with(firmware, c.request);
        EXPECT_EQ(display.state.Mode, c.mode);
        // The width is the 16-bit field at 0x12; the mask drops the height that follows it.
        EXPECT_EQ(word_at(record, 0x12) & 0xFFFF, display.modes[c.mode].HorizontalResolution);
        EXPECT_EQ(firmware.take_console(), c.complaint.empty() ? "" : error(c.complaint));
    }
}

TEST(FramebufferRecord, DescribesTheCurrentMode)
{
    // A line holds 1024 pixels though only 1016 are visible, so the line length must not come from
    // the width: 1024 * 4 is 4096, where 1016 * 4 would be 4064. A mask is measured from its
    // lowest to its highest bit, so 0xF0F is 12 wide, not 8.
    const struct {
        graphics_mode mode;
        uint16_t depth, line_bytes;
        bytes widths_and_shifts;
        uint32_t base_high = 0;
    } cases[] = {
        {mode_of(1016, 768, 0), 32, 4096, {8, 0, 8, 8, 8, 16, 8, 24}},
        {mode_of(1016, 768, 1), 32, 4096, {8, 16, 8, 8, 8, 0, 8, 24}, 0x12},
        {mode_of(1016, 768, 2, rgb565), 16, 2048, {5, 11, 6, 5, 5, 0, 0, 0}},
        {mode_of(1016, 768, 2, with_gap), 24, 3072, {8, 24, 8, 8, 8, 0, 0, 0}},
        {mode_of(1016, 768, 2, {0, 0, 0, 0xF0F}), 12, 1536, {0, 0, 0, 0, 0, 0, 12, 0}},
    };
    for (const auto& c : cases) {
        fake_firmware firmware;
        fake_display display({c.mode});
        // Puts the framebuffer above 4 GiB, at 0x12C0000000 for the second case, so that the upper
        // half has to reach the record.
        display.state.FrameBufferBase += uint64_t{c.base_high} << 32;

        // The last two words are the flags and the upper half of the base. The flags go from 1 to
        // 3 when that half is not zero, which tells the kernel to read it.
        EXPECT_EQ(boot_with(firmware, u""),
                  bytes(0x0F) + (bytes{0x70, 0, 0}) + halves({1016, 768, c.depth}) +
                      words({0xC0000000, c.line_bytes * 768u, 0}) + halves({c.line_bytes}) +
                      c.widths_and_shifts + halves({0, 0, 1, 0}) +
                      words({c.base_high != 0 ? 3u : 1u, c.base_high}) + bytes(2));
    }
}

TEST(GraphicsDevice, IsTheConsolesOrElseTheFirstUsableOne)
{
    // The first display belongs to the console but its current mode has no framebuffer, so alone
    // it yields no record. With three displays the first usable one, the second, is taken; with
    // four, the usable console display wins although it comes last.
    for (const uint32_t devices : {1, 3, 4}) {
        fake_firmware firmware;
        const fake_display all[] = {fake_display({mode_of(1, 1, 3), mode_of(1, 1)}, true),
                                    fake_display({mode_of(2, 2)}), fake_display({mode_of(3, 3)}),
                                    fake_display({mode_of(4, 4)}, true)};
        // A display's address serves as its handle, so this drops whatever the displays past the
        // first few have registered.
        std::erase_if(firmware.protocols, [&](const auto& entry) {
            return entry.handle >= all + devices && entry.handle < std::end(all);
        });

        const bytes record = boot_with(firmware, u"");
        // The width doubles as the number of the display, and its low byte is enough to tell them
        // apart.
        EXPECT_EQ(record.empty() ? 0 : record[0x12], devices == 1 ? 0 : devices == 3 ? 2 : 4);
    }
}

TEST(GraphicsList, ShowsTheModesAndWaits)
{
    const std::string list = "Available graphics modes are 0-6\n"
                             "  * = current mode\n"
                             "  - = unusable mode\n"
                             "Mode   0 * : Resolution 640x480-rgb\n"
                             "Mode   2   : Resolution 800x600-bgr\n"
                             "Mode   3   : Resolution 800x600-16\n"
                             "Mode   4   : Resolution 800x600-\n"
                             "Mode   5  -: Resolution 800x600-blt\n"
                             "Mode   6  -: Resolution 800x600-xxx\n"
                             "\nPress any key to continue (or wait 10 seconds)\n";
    // SetTimer counts in units of 100 ns and Stall in microseconds, so 100000000 and 10000000 are
    // both the ten seconds of the prompt.
    const std::string wait = "CreateEvent; SetTimer 100000000; WaitForEvent; ";
    const std::pair<std::string, std::string> cases[] = {
        {"key", wait + "ReadKeyStroke; CloseEvent; FreePool"},
        {"no key", wait + "CloseEvent; FreePool"},
        {"broken timer", "SetTimer 100000000; CloseEvent; Stall 10000000; FreePool"},
        {"no keyboard", "FreePool; Stall 10000000; FreePool"},
    };
    for (const auto& [situation, calls] : cases) {
        fake_firmware firmware;
        const fake_display display({mode_of(640, 480, 0), mode_of(1, 1), mode_of(800, 600),
                                    mode_of(800, 600, 2, rgb565), mode_of(800, 600, 2),
                                    mode_of(800, 600, 3), mode_of(800, 600, 4)});
        // Lets the query of mode 0 pass and fails the next, which is why the expected list has no
        // line for mode 1 and still goes on to mode 6.
        firmware.fail("QueryMode", EFI_DEVICE_ERROR, 1);
        firmware.key_pressed = situation == "key";
        if (situation == "broken timer")
            firmware.fail("SetTimer", EFI_DEVICE_ERROR);
        if (situation == "no keyboard")
            firmware.system_table.ConIn = nullptr;

        boot_with(firmware, u"list");
        EXPECT_THAT(firmware.take_calls(), HasSubstr(calls));
        // Running out of time without a key is no error. The complaint is added only when the
        // timer or the keyboard is lacking and the stub has to stall instead.
        EXPECT_EQ(firmware.take_console(),
                  calls.starts_with(wait)
                      ? list
                      : list + error("Unable to read key, continuing in 10 seconds"));
        EXPECT_EQ(firmware.count("SetMode"), 0u);
    }
}

} // namespace
