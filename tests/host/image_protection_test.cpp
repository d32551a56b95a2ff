/*
 * Tests the order of calls that protect an image of 0x5000 bytes whose first 0x2000 are code. The
 * code is made read-only first; then the attributes read at the start decide whether execution is
 * allowed for the code or forbidden for the rest.
 */
#include "efi_stub/steps/image_protection.h"
#include "tests/host/fake_devices.h"

namespace {

TEST(ImageProtection, MakesCodeReadOnlyAndThenOnlyCodeExecutable)
{
    const std::string get = "; Get 0x10000+0x5000";
    const std::string read_only = get + "; Set 0x10000+0x2000 0x20000";
    const std::string code = read_only + "; Clear 0x10000+0x2000 0x4000";
    const std::string data = read_only + "; Set 0x12000+0x3000 0x4000";
    // Attribute 0x4000 forbids execution and 0x20000 forbids writing. If 0x4000 was already set,
    // it is cleared on the code; if not, it is set on the data. A failed call ends the sequence
    // with its warning.
    const struct {
        std::optional<uint64_t> attributes;
        std::string calls;
        const char* failing = "";
        size_t passing = 0;
        std::string complaint = {};
    } cases[] = {
        {std::nullopt, ""},
        {0x4008, code},
        {0x20008, data},
        {0, get, "Get", 0, "Failed to retrieve memory attributes for image region: 0x80000003"},
        {0x4000, read_only, "Set", 0, "Failed to remap code region read-only"},
        {0x4000, code, "Clear", 0, "Failed to remap code region executable"},
        {0, data, "Set", 1, "Failed to remap data region non-executable"},
    };
    for (const auto& c : cases) {
        fake_firmware firmware;
        std::optional<fake_memory_attributes> protocol;
        if (c.attributes)
            protocol.emplace(*c.attributes);
        // One Set passes before the failure in the last case, so that the data region is hit and
        // not the code.
        firmware.fail(c.failing, EFI_UNSUPPORTED, c.passing);

        protect_image_regions(0x10000, 0x5000, 0x2000);
        EXPECT_EQ(firmware.take_calls(), "LocateProtocol" + c.calls);
        EXPECT_EQ(firmware.take_console(), c.complaint.empty() ? "" : warning(c.complaint));
    }
}

} // namespace
