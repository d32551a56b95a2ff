/*
 * Tests where the initrd comes from and what is left behind when it cannot be had. A provider's
 * device path is asked first, and a file named in the options is used only if the provider has
 * nothing to give. The fixture sets that option at the start, so a test that wants no file has to
 * replace it.
 */
#include "efi_stub/steps/initrd.h"
#include "efi_stub/steps/options.h"
#include "lib/address.h"
#include "tests/host/fake_devices.h"

namespace {

const bytes served = noise(10'000), on_disk = noise(300);
const std::string from_provider =
    info("Loaded initrd from QUARN_EFI_INITRD_MEDIA_GUID device path");
const std::string from_option = info("Loaded initrd from command line option");
constexpr uint32_t hard_limit = fake_firmware::ram + 0x100000;

struct Initrd : with_firmware {
    fake_tpm tpm;

    Initrd() { firmware.set_options(u"initrd=file"); }

    EFI_STATUS acquire(installed_initrd* out = nullptr)
    {
        // The other limit is as high as it can be, so hard_limit is the one that binds.
        return acquire_initrd(&firmware.image, UINT32_MAX, hard_limit, out);
    }

    void expect_initrd(const bytes& content, const std::string& messages)
    {
        installed_initrd initrd;
        ASSERT_EQ(acquire(&initrd), EFI_SUCCESS);
        const initrd_record* const record = initrd.record;
        // The installed table holds the base and the size, which must be that of the bytes
        // delivered and not of the pages taken.
        EXPECT_EQ(firmware.table_bytes(QUARN_EFI_INITRD_MEDIA_GUID),
                  words({record->base, content.size()}));
        EXPECT_EQ(bytes_at(pointer_at(record->base), content.size()), content);
        EXPECT_LE(record->base + record->size, hard_limit);
        EXPECT_EQ(firmware.take_console(), messages);
    }

    // Wants the loader's own complaint, if there is one, before the final error, and wants pages
    // and pool given back.
    void expect_failure(EFI_STATUS status, const std::string& messages_before = "")
    {
        EXPECT_EQ(acquire(), status);
        EXPECT_EQ(firmware.take_console(),
                  messages_before + error("Failed to load initrd: " + hex(status)));
        EXPECT_TRUE(firmware.holds_nothing());
    }
};

TEST_F(Initrd, ComesFromAProviderFirstAndOnlyThenIsMeasured)
{
    const fake_volume volume({{u"file", on_disk}});
    expect_initrd(on_disk, from_option);
    EXPECT_TRUE(tpm.measurements.empty());

    fake_initrd_provider provider(served);
    // Announces 15000 bytes and delivers 10000; the record and the measurement must both go by the
    // 10000.
    provider.announced_size += 5000;
    expect_initrd(served, from_provider + info("Measured initrd data into PCR 9"));
    EXPECT_EQ(tpm.measurements.at(0).data, served);

    // EFI_NOT_FOUND from the provider's path counts as having no provider, even when it is the
    // pages that were not found, so the file is loaded and not measured.
    firmware.fail("AllocatePages", EFI_NOT_FOUND);
    expect_initrd(on_disk, from_option);

    // An empty initrd from the provider is a success: the file does not replace it and nothing is
    // measured.
    provider.content.clear();
    expect_initrd({}, from_provider);
}

TEST_F(Initrd, MayBeAbsent)
{
    EXPECT_EQ(acquire(), EFI_SUCCESS); // there is no volume
    EXPECT_EQ(acquire_initrd(nullptr, UINT32_MAX, hard_limit, nullptr), EFI_SUCCESS);
    firmware.set_options(u"other");
    EXPECT_EQ(acquire(), EFI_SUCCESS);
    // Of the three calls only the first complains; without an image or without the option there is
    // nothing to try.
    EXPECT_EQ(firmware.take_console(), error("Failed to handle fs_proto"));

    const fake_initrd_provider provider(served);
    // The flag must be looked at before the firmware is called at all, even with a provider
    // present.
    flag_noinitrd = true;
    firmware.calls.clear();
    EXPECT_EQ(acquire(), EFI_SUCCESS);
    EXPECT_TRUE(firmware.calls.empty() && firmware.holds_nothing());
}

TEST_F(Initrd, FailsWithItsStatusAndKeepsNothing)
{
    const fake_volume volume({});
    // A volume that lacks the file is a failure, unlike a volume that is missing altogether.
    expect_failure(EFI_NOT_FOUND, error("Failed to open file: file"));

    fake_initrd_provider provider(served);
    firmware.set_options(u"other");
    // LoadFile is called once for the size and once for the data, so a failure after one pass hits
    // the read. Its errors all become EFI_LOAD_ERROR, while those of the other calls come through
    // as they are.
    const std::tuple<const char*, size_t, EFI_STATUS, EFI_STATUS> cases[] = {
        {"LocateDevicePath", 0, EFI_DEVICE_ERROR, EFI_DEVICE_ERROR},
        {"HandleProtocol", 0, EFI_UNSUPPORTED, EFI_UNSUPPORTED},
        {"LoadFile", 0, EFI_NOT_FOUND, EFI_LOAD_ERROR},
        {"LoadFile", 1, EFI_DEVICE_ERROR, EFI_LOAD_ERROR}, // and changes the size
        {"AllocatePages", 0, EFI_OUT_OF_RESOURCES, EFI_OUT_OF_RESOURCES},
        {"AllocatePages", 0, EFI_NOT_FOUND, EFI_NOT_FOUND}, // and no file stands in
    };
    for (const auto& [call, passing, failure, status] : cases) {
        firmware.fail(call, failure, passing);
        expect_failure(status);
    }

    provider.content.push_back(0); // more than it announces
    expect_failure(EFI_LOAD_ERROR);

    provider.content.clear(); // so that the size which is left says nothing of the pages
    // Both calls come after the load, so the message of success is already on the console when the
    // error follows.
    for (const char* call : {"AllocatePool", "InstallTable"}) {
        firmware.fail(call, EFI_OUT_OF_RESOURCES);
        expect_failure(EFI_OUT_OF_RESOURCES, from_provider);
    }
}

} // namespace
