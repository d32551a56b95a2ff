// What the stub finds out about the processor and Secure Boot.

#include "efi_stub/steps/processor_check.h"
#include "efi_stub/steps/secure_boot.h"
#include "kernel/tables.h"
#include "tests/host/fake_firmware.h"

namespace {

using ProcessorCheck = with_firmware;

// The low five bits of the status register give the mode. 0x600001DA ends in 0x1A, which is HYP,
// so hsctlr is recorded with it; 0x1F is not, so sctlr is.
TEST_F(ProcessorCheck, RecordsTheStateAtBothEnds)
{
    firmware.cpsr = 0x600001DA;
    ASSERT_EQ(check_cpu_and_record_state(), EFI_SUCCESS);
    firmware.cpsr = 0x1F;
    record_cpu_state_after_exit();
    EXPECT_EQ(firmware.table_bytes(QUARN_EFI_PROCESSOR_MODE_GUID),
              words({0x600001DA, firmware.hsctlr, 0x1F, firmware.sctlr}));

    check_cpu_and_record_state();
    // Both messages come from the two checks; the recording after exit prints nothing between
    // them.
    EXPECT_EQ(firmware.take_console(), info("Entering in HYP mode with MMU disabled") +
                                           info("Entering in SVC mode with MMU enabled"));
}

TEST(Lpae, IsRequired)
{
    for (uint32_t field = 0; field < 16; ++field) {
        fake_firmware firmware;
        // Sets the bits above the field, so that a check that fails to mask them would refuse even
        // 5, 6 and 7.
        firmware.id_mmfr0 = 0xFFFFFFF0 | field;
        const bool accepted = field == 5 || field == 6 || field == 7;
        EXPECT_EQ(check_cpu_and_record_state(), accepted ? EFI_SUCCESS : EFI_UNSUPPORTED);
        // An accepted processor leaves its state record allocated, while a refusal must leave
        // nothing behind.
        EXPECT_EQ(firmware.holds_nothing(), !accepted);
        EXPECT_EQ(firmware.take_console().ends_with(
                      error("This LPAE kernel is not supported by your CPU")),
                  !accepted);
    }
}

TEST(SecureBoot, FollowsItsThreeVariables)
{
    // State 1 is unknown, 2 is off and 3 is on. A missing SecureBoot means off after one read, but
    // one of two bytes cannot be judged. SetupMode turns it off only as a single byte of 1, and so
    // does MokSBStateRT, which is ignored if its attributes have bit 0, non-volatile: 6 counts, 7
    // does not.
    const struct {
        bytes secure_boot, setup_mode, loader_state;
        uint32_t loader_attributes;
        uint32_t state;
        size_t reads;
    } cases[] = {
        {{}, {0}, {}, 0, 2, 1},   {{1, 0}, {1}, {}, 0, 1, 1}, {{0}, {0}, {0}, 0, 2, 2},
        {{1}, {1}, {}, 0, 2, 2},  {{2}, {}, {}, 0, 3, 3},     {{1}, {1, 0}, {}, 0, 3, 3},
        {{1}, {2}, {}, 0, 3, 3},  {{1}, {0}, {1}, 6, 2, 3},   {{1}, {0}, {1}, 7, 3, 3},
        {{1}, {0}, {2}, 6, 3, 3},
    };
    const std::string messages[] = {"", error("Could not determine UEFI Secure Boot status."), "",
                                    info("UEFI Secure Boot is enabled.")};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        fake_firmware firmware;
        firmware.variables = {
            {u"SecureBoot", {EFI_GLOBAL_VARIABLE, c.secure_boot}},
            {u"SetupMode", {EFI_GLOBAL_VARIABLE, c.setup_mode}},
            {u"MokSBStateRT", {MOK_STATE_VENDOR_GUID, c.loader_state, c.loader_attributes}}};
        // An empty value in the table stands for a variable that does not exist.
        std::erase_if(firmware.variables,
                      [](const auto& entry) { return entry.second.value.empty(); });

        EXPECT_EQ(read_secure_boot_state(), c.state);
        EXPECT_EQ(firmware.count("GetVariable"), c.reads);
        EXPECT_EQ(firmware.take_console(), messages[c.state]);
    }
}

} // namespace
