// From the load options to the stub's settings.

#include "efi_stub/base/console.h"
#include "efi_stub/base/measurement.h"
#include "efi_stub/steps/command_line.h"
#include "efi_stub/steps/options.h"
#include "tests/host/fake_devices.h"

namespace {

struct CommandLine : with_firmware {
    std::string converted()
    {
        uint32_t length = 0;
        const char* const line = convert_load_options(firmware.image, length);
        EXPECT_EQ(firmware.pool.at(line).size, length);
        return line;
    }
};

std::u16string letters(size_t count)
{
    return std::u16string(count, u'x');
}

TEST_F(CommandLine, IsTheFirstLineOfTheOptionsInUtf8)
{
    const std::pair<std::u16string, std::string> cases[] = {
        {u"", ""},
        {u"a b\r\nmore", "a b\r"},
        {{u"a\0b", 3}, "a"},
        {u"é€😀", "é€😀"},
        {u"\xDC00\xD800z\xD800", "\uFFFD\uFFFDz"},
        {letters(1023), std::string(1023, 'x')},
    };
    for (const auto& [options, line] : cases) {
        firmware.set_options(options);
        EXPECT_EQ(converted(), line);
    }

    firmware.set_options(u"ab");
    firmware.image.LoadOptionsSize = 3;
    EXPECT_EQ(converted(), "a");
    EXPECT_EQ(firmware.take_console(), "");
}

TEST_F(CommandLine, IsCutAtTheLastWhiteSpaceOutsideQuotes)
{
    const std::pair<std::u16string, size_t> cases[] = {
        {letters(500) + u" " + letters(500) + u"\t" + letters(98), 1001},
        {letters(500) + u" \"a b " + letters(600), 500},
        {u"\"a b\" " + letters(1100), 5},
        {letters(1023) + u" ", 1023},
        {letters(500) + u"\u00A0\u0120" + letters(518) + u"é", 0},
    };
    for (const auto& [options, length] : cases) {
        firmware.set_options(options);
        EXPECT_EQ(converted().size(), length);
        EXPECT_EQ(firmware.take_console(), error("Command line is too long: truncated to " +
                                                 std::to_string(length) + " bytes"));
    }
}

bytes tagged_event_for(uint32_t index, uint32_t id, const std::string& description)
{
    const uint32_t size = description.size() + 1;
    return words({26 + size, 14}) + halves({1}) + words({index, 6, id, size}) +
           bytes_of(description) + bytes{0};
}

TEST_F(CommandLine, IsMeasuredWholeUnlessThereIsNone)
{
    const fake_tpm confidential(EFI_CC_MEASUREMENT_PROTOCOL_GUID), tpm;
    converted();
    firmware.image.LoadOptionsSize = 10; // of nullptr
    EXPECT_EQ(converted(), "");
    firmware.set_options(u"a\nb");
    converted();

    ASSERT_EQ(tpm.measurements.size(), 1u);
    EXPECT_EQ(tpm.measurements[0].data, halves({'a', '\n', 'b'}));
    EXPECT_EQ(tpm.measurements[0].event,
              tagged_event_for(9, 0x8F3B22ED, "LOADED_IMAGE::LoadOptions"));
    EXPECT_EQ(firmware.count("MapPcrToMrIndex"), 0u);
}

using Measurement = with_firmware;

TEST_F(Measurement, FallsBackToConfidentialComputingAndWarnsOfFailures)
{
    EXPECT_EQ(measure_tagged_region(0, 0, event_initrd), EFI_UNSUPPORTED);
    const fake_tpm confidential(EFI_CC_MEASUREMENT_PROTOCOL_GUID);
    EXPECT_EQ(measure_tagged_region(0, 0, event_initrd), EFI_SUCCESS);
    EXPECT_EQ(confidential.measurements.at(0).event,
              tagged_event_for(109, 0x8F3B22EC, "Quarn initrd"));

    for (const char* call : {"MapPcrToMrIndex", "AllocatePool", "HashLogExtendEvent"}) {
        firmware.fail(call, EFI_DEVICE_ERROR);
        EXPECT_EQ(measure_tagged_region(0, 0, event_load_options), EFI_DEVICE_ERROR);
        EXPECT_EQ(firmware.take_console(),
                  warning("Failed to measure data for event 1: 0x80000007"));
    }
    EXPECT_TRUE(firmware.holds_nothing());
}

TEST(Options, ActInTheOrderOfTheLine)
{
    const std::pair<std::string, std::string> cases[] = {
        {" \t", "7"},
        {"quiet=no \"noinitrd\" nokaslr other", "4 noinitrd"},
        {"quiet -- noinitrd", "4"},
        {"--=x noinitrd=0", "7 noinitrd"},
        {"quiet efi=debug", "10"},
        {"efi=debug quiet Noinitrd", "4"},
        {"efi=,nochunk, efi", "7 nochunk"},
        {"efi=nochunk,novamap efi=other", "7 novamap"},
        {"efi=nochunkx,NOVAMAP,xdebug", "7"},
        {"efi=\"nochunk, novamap\"", "7 nochunk"},
        {"efi=disable_early_pci_dma efi=", "7 pci"},
        {"efi=no_disable_early_pci_dma,disable_early_pci_dma", "7"},
        {std::string(1018, ' ') + "quietly", "4"},
    };
    for (const auto& [line, settings] : cases) {
        const fake_firmware firmware;
        EXPECT_EQ(apply_command_line_options(line.c_str()), EFI_SUCCESS);
        EXPECT_EQ(std::to_string(message_level_limit) + (flag_noinitrd ? " noinitrd" : "") +
                      (flag_nochunk ? " nochunk" : "") + (flag_novamap ? " novamap" : "") +
                      (flag_disable_pci_dma ? " pci" : ""),
                  settings)
            << line;
        EXPECT_TRUE(flag_nokaslr && option_flag0_clear());
        EXPECT_TRUE(firmware.holds_nothing());
    }
    EXPECT_EQ(apply_command_line_options(nullptr), EFI_SUCCESS);
}

} // namespace
