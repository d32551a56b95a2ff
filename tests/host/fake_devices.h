// Protocols for the fake firmware. Each plugs itself in when it is made.
#pragma once

#include "tests/host/fake_firmware.h"
#include "uefi/files.h"
#include "uefi/graphics.h"
#include "uefi/measurement.h"
#include "uefi/memory_attribute.h"
#include "uefi/pci_io.h"
#include "uefi/rng.h"

#include <set>

// A node of a device path.
bytes path_node(uint8_t type, uint8_t subtype, const bytes& content);
bytes file_node(std::u16string_view name_with_nul);

struct fake_volume : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
    // The image's own volume, unless another handle is given.
    explicit fake_volume(std::map<std::u16string, bytes> content, EFI_HANDLE handle = nullptr);

    bytes path() const; // of an odd length, so that what follows is not aligned

    std::map<std::u16string, bytes> files;
    std::set<std::u16string> folders; // among the files
    std::map<std::u16string, uint64_t> claimed_sizes;
    std::optional<UINTN> claimed_count; // by each Read
    UINTN longest_read = UINT32_MAX;

private:
    struct open_file;
};

// Knows the paths in `known`. Any other text becomes a file node, as with real firmware.
struct fake_path_converter : EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL {
    fake_path_converter();
    std::map<std::u16string, bytes> known;
};

struct fake_initrd_provider : EFI_LOAD_FILE2_PROTOCOL {
    explicit fake_initrd_provider(bytes initrd);
    bytes content;
    UINTN announced_size;
};

// A TPM, or by its GUID a confidential-computing platform, which maps PCR n to register n + 100.
struct fake_tpm : EFI_CC_MEASUREMENT_PROTOCOL {
    explicit fake_tpm(const EFI_GUID& kind = EFI_TCG2_PROTOCOL_GUID);

    struct measurement {
        bytes data, event;
    };
    std::vector<measurement> measurements;

    uint32_t log_format = 2;
    bytes log;
    std::optional<int> last_entry; // counted from the log's start
};

// The first event of a crypto-agile log, which announces two algorithms, and a later event.
bytes spec_id_event();
bytes agile_event(uint32_t data_size, uint32_t type = 1);

struct fake_rng : EFI_RNG_PROTOCOL {
    static constexpr uint8_t byte = 0xA1;
    fake_rng();
};

using graphics_mode = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;
graphics_mode mode_of(uint32_t width, uint32_t height, int32_t format = 1,
                      EFI_PIXEL_BITMASK masks = {});

// Starts in the first of its modes.
struct fake_display : EFI_GRAPHICS_OUTPUT_PROTOCOL {
    explicit fake_display(std::vector<graphics_mode> all_modes, bool shows_console = false);
    std::vector<graphics_mode> modes;
    EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE state{};
};

// Its handle is the number that it is given.
struct fake_pci_device : EFI_PCI_IO_PROTOCOL {
    fake_pci_device(uint32_t number, uint32_t on_bus, uint16_t device_class,
                    uint16_t command = 0x0107);
    uint32_t bus;
    std::map<uint32_t, uint16_t> config;
};

struct fake_memory_attributes : EFI_MEMORY_ATTRIBUTE_PROTOCOL {
    explicit fake_memory_attributes(uint64_t present);
    uint64_t attributes;
};
