// One small working UEFI firmware. It keeps a ledger of all that it hands out, fails a test that
// breaks its rules, and can fail any call. Devices plug into it; see fake_devices.h.
#pragma once

#include "tests/support/bytes.h"
#include "uefi/loaded_image.h"

#include <functional>
#include <gmock/gmock.h>
#include <map>
#include <optional>

bool operator==(const EFI_GUID& a, const EFI_GUID& b);
std::string text_of(const EFI_GUID& guid);

using texts = std::vector<std::string>;

class fake_firmware {
public:
    // Only this much of the memory map is real, and only where it is allocated.
    static constexpr uint32_t ram = 0x80000000;
    static constexpr uint32_t ram_size = 0x4000000;
    static constexpr uint32_t descriptor_size = 48;

    // There is one at a time. It gives the stub's globals their load values.
    fake_firmware();
    fake_firmware(const fake_firmware&) = delete;
    ~fake_firmware();
    static fake_firmware& current();

    // Running the stub

    struct handoff {
        uint32_t destination;
        const void* tree;
        uint32_t tree_size;
    };

    // Gives the status that the stub returned, or EFI_SUCCESS when it handed over.
    EFI_STATUS boot();
    std::optional<handoff> handed_over;

    // The options get no NUL, and no byte to spare.
    void set_options(std::u16string_view options);
    EFI_SYSTEM_TABLE system_table{};
    EFI_LOADED_IMAGE_PROTOCOL image{};
    uint32_t cpsr = 0x13, sctlr = 0x1, hsctlr = 0x30, id_mmfr0 = 0x10201105;

    // Calls

    // Every service starts with this. It notes the call, and gives the failure planned for it.
    EFI_STATUS enter(const std::string& name, const std::string& details = "");
    texts calls;
    std::string take_calls(); // on one line, without the console's
    size_t count(const std::string& name) const;

    // Fails the next call of that name, after letting some pass.
    void fail(const std::string& name, EFI_STATUS status, size_t passing = 0);
    std::map<size_t, EFI_STATUS> failing_positions; // in `calls`
    std::function<void()> before_exit;              // runs as ExitBootServices begins

    // The console

    std::vector<std::u16string> output;
    std::string take_console(); // with plain line feeds
    bool key_pressed = false;

    // Memory

    // The map, in which allocated pages split the free ranges.
    std::vector<EFI_MEMORY_DESCRIPTOR> ranges;
    uint32_t map_key = 1;
    std::optional<std::vector<EFI_MEMORY_DESCRIPTOR>> virtual_map;

    struct pool_block {
        EFI_MEMORY_TYPE type;
        uint32_t size;
    };
    std::map<const void*, pool_block> pool;
    std::map<uint64_t, uint64_t> pages; // their size in bytes, by address
    bytes freed;                        // all that was in pool blocks as they came back
    void* allocate(const bytes& content, EFI_MEMORY_TYPE type = EfiLoaderData);

    // Files and events that are open.
    int open_objects = 0;
    bool holds_nothing() const;

    // Tables, variables and protocols

    void install(const EFI_GUID& guid, void* table);
    void* table(const EFI_GUID& guid) const;
    bytes table_bytes(const EFI_GUID& guid) const; // its whole pool block
    std::vector<EFI_CONFIGURATION_TABLE> tables;

    struct variable {
        EFI_GUID vendor;
        bytes value;
        uint32_t attributes = 0;
    };
    std::map<std::u16string, variable> variables;

    struct protocol {
        EFI_HANDLE handle;
        EFI_GUID guid;
        void* interface;
        bytes path = {}; // of the device, without an end node
    };
    std::vector<protocol> protocols;

private:
    struct services;
    std::vector<EFI_MEMORY_DESCRIPTOR> memory_map() const;

    std::map<std::pair<std::string, size_t>, EFI_STATUS> failing_calls_;
    std::map<std::string, size_t> counts_;
    std::vector<char16_t> options_;
    bool exited_ = false;
};

EFI_MEMORY_DESCRIPTOR memory_range(uint64_t start, uint64_t size, uint64_t attribute = 0,
                                   uint32_t type = EfiConventionalMemory);
EFI_MEMORY_DESCRIPTOR runtime_range(uint64_t start, uint64_t size);

// How the console shows the stub's messages.
std::string info(const std::string& text);
std::string warning(const std::string& text);
std::string error(const std::string& text);

struct with_firmware : testing::Test {
    fake_firmware firmware;
};
