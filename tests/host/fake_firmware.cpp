/*
 * Plays a UEFI firmware in one process with the stub. The constructor connects static service
 * tables to system_table and resets the stub's globals; tests then call single steps or boot(),
 * which runs the whole entry point. The services act on the pages, pool, tables and protocols of
 * the one live fake_firmware and report to enter, which records a call and decides whether it
 * fails. Changes to memory or tables raise map_key, which ExitBootServices compares with the
 * caller's key. A successful boot ends in efi_handoff_entry, which jumps back into boot().
 */
#include "tests/host/fake_firmware.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/file.h"
#include "efi_stub/base/firmware.h"
#include "efi_stub/base/system_registers.h"
#include "efi_stub/entry.h"
#include "efi_stub/steps/graphics_options.h"
#include "efi_stub/steps/options.h"
#include "image/handoff.h"
#include "lib/address.h"

#include <csetjmp>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <utility>

namespace {

constexpr uint8_t rubbish = 0xCC;

// The services are plain functions without a context argument, so they find their state here;
// hence one firmware at a time.
fake_firmware* the_firmware = nullptr;
std::jmp_buf after_handoff;

// Ties the globals by reference. A global that the stub changes must be listed here, or its value
// carries over from one test to the next.
auto stub_globals()
{
    return std::tie(message_level_limit, flag_noinitrd, flag_novamap, flag_disable_pci_dma,
                    flag_nokaslr, flag_nochunk, flag_reserved0, requested_framebuffer,
                    text_to_path_protocol);
}

// The lambda takes copies on purpose: references would follow the globals instead of keeping what
// they held at program start.
const auto load_values =
    std::apply([](auto... values) { return std::tuple(values...); }, stub_globals());

// This window is the part that is backed by memory. Ranges outside it exist in the memory map
// alone and must not be touched.
bool is_real(uint64_t address, uint64_t size)
{
    return address >= fake_firmware::ram &&
           address + size <= fake_firmware::ram + fake_firmware::ram_size;
}

uint64_t end_of(const EFI_MEMORY_DESCRIPTOR& range)
{
    return range.PhysicalStart + range.NumberOfPages * EFI_PAGE_SIZE;
}

std::string narrow(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

// The usual answer to a caller with a buffer that may be too small.
EFI_STATUS deliver(const bytes& content, UINTN* size, void* buffer)
{
    // The needed size is written in either case, and the old one decides: a size of 4 for a
    // content of 10 becomes 10, and the buffer, which may then be null, stays untouched.
    if (std::exchange(*size, content.size()) < content.size())
        return EFI_BUFFER_TOO_SMALL;
    std::ranges::copy(content, static_cast<uint8_t*>(buffer));
    return EFI_SUCCESS;
}

} // namespace

// Giving something back takes effect even when the call is told to fail: no caller could mend that.
struct fake_firmware::services {
    static fake_firmware& self() { return current(); }

    static EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, UINTN count,
                                    EFI_PHYSICAL_ADDRESS* address)
    {
        EXPECT_EQ(type, EfiLoaderData);
        const std::string where = (how == AllocateAddress ? " at " : " below ") + hex(*address);
        if (const EFI_STATUS status = self().enter("AllocatePages", std::to_string(count) + where))
            return status;

        const uint64_t size = uint64_t{count} * EFI_PAGE_SIZE;
        const auto map = self().memory_map();
        for (auto range = map.rbegin(); range != map.rend(); ++range) {
            // The limit names the last usable byte, hence the + 1: with a limit of 0x1FFF and a
            // size of 0x1000, a range that ends at 0x3000 gives min(0x3000, 0x2000) - 0x1000 =
            // 0x1000.
            const uint64_t start = how == AllocateAddress
                                       ? *address
                                       : std::min<uint64_t>(end_of(*range), *address + 1) - size;
            // A fixed address may lie outside the real memory, where nothing is filled; a place
            // that the fake chooses may not.
            if (range->Type != EfiConventionalMemory || start < range->PhysicalStart ||
                start + size > end_of(*range) || (how != AllocateAddress && !is_real(start, size)))
                continue;
            if (is_real(start, size)) {
                ASAN_UNPOISON_MEMORY_REGION(pointer_at(start), size);
                // New pages hold rubbish, so code that counts on zeros is noticed. Of a large run
                // the first 64 KiB are filled.
                memset(pointer_at(start), rubbish, std::min<uint64_t>(size, 0x10000));
            }
            self().pages[start] = size;
            ++self().map_key;
            *address = start;
            return EFI_SUCCESS;
        }
        return how == AllocateAddress ? EFI_NOT_FOUND : EFI_OUT_OF_RESOURCES;
    }

    static EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS address, UINTN count)
    {
        const EFI_STATUS status =
            self().enter("FreePages", std::to_string(count) + " at " + hex(address));
        const uint64_t end = address + uint64_t{count} * EFI_PAGE_SIZE;
        // Works on a copy because the first assignment below changes the run's size in the live
        // map, while later steps need the old one. Freeing 0x2000 to 0x3000 of a run from 0x1000
        // to 0x5000 leaves 0x1000 bytes at 0x1000 and 0x2000 bytes at 0x3000.
        for (const auto& [start, size] : std::map(self().pages)) {
            if (address < start || end > start + size)
                continue;
            self().pages[start] = address - start;
            if (end < start + size)
                self().pages[end] = start + size - end;
            // A free that begins where the run does leaves a piece of size zero, which must go.
            std::erase_if(self().pages, [](const auto& run) { return run.second == 0; });
            if (is_real(address, end - address))
                ASAN_POISON_MEMORY_REGION(pointer_at(address), end - address);
            ++self().map_key;
            return status;
        }
        ADD_FAILURE() << self().calls.back() << ": not allocated";
        return EFI_NOT_FOUND;
    }

    static EFI_STATUS GetMemoryMap(UINTN* size, EFI_MEMORY_DESCRIPTOR* buffer, UINTN* key,
                                   UINTN* stride, uint32_t* version)
    {
        if (const EFI_STATUS status = self().enter("GetMemoryMap"))
            return status;
        bytes map;
        // Entries are descriptor_size apart with rubbish in the gap, so a caller has to step by
        // the stride and not by the size of its own struct.
        for (const EFI_MEMORY_DESCRIPTOR& range : self().memory_map())
            map = std::move(map) + bytes_at(&range, sizeof(range)) +
                  bytes(descriptor_size - sizeof(range), rubbish);
        *key = self().map_key;
        *stride = descriptor_size;
        *version = 1;
        return deliver(map, size, buffer);
    }

    static EFI_STATUS AllocatePool(EFI_MEMORY_TYPE type, UINTN size, void** block)
    {
        if (const EFI_STATUS status = self().enter("AllocatePool", std::to_string(size)))
            return status;
        if (size > ram_size)
            return EFI_OUT_OF_RESOURCES;
        *block = self().allocate(bytes(size, rubbish), type);
        return EFI_SUCCESS;
    }

    static EFI_STATUS FreePool(void* block)
    {
        const EFI_STATUS status = self().enter("FreePool");
        // A table must leave the firmware's list before its block is freed, or the list would
        // point to released memory.
        for (const EFI_CONFIGURATION_TABLE& entry : self().tables)
            EXPECT_NE(entry.VendorTable, block) << "a table is freed while it is installed";
        // Keeps the content as it was at release, for tests that look for leftovers such as seed
        // bytes. at() throws for a block that is not in the pool, for example one freed twice.
        self().freed = std::move(self().freed) + bytes_at(block, self().pool.at(block).size);
        self().pool.erase(block);
        free(block);
        ++self().map_key;
        return status;
    }

    // Each event gets the same handle, the address of open_objects, by which WaitForEvent
    // recognises the timer. The count itself shows events that were not closed.
    static EFI_STATUS CreateEvent(uint32_t type, UINTN, void (*notify)(EFI_EVENT, void*), void*,
                                  EFI_EVENT* event)
    {
        EXPECT_TRUE(type == 0x80000000 && notify == nullptr);
        if (const EFI_STATUS status = self().enter("CreateEvent"))
            return status;
        ++self().open_objects;
        *event = &self().open_objects;
        return EFI_SUCCESS;
    }

    static EFI_STATUS WaitForEvent(UINTN count, EFI_EVENT* events, UINTN* index)
    {
        // Answers at once: a pressed key is event 0, otherwise the timer counts as expired. The
        // caller has to pass the key first.
        EXPECT_THAT(std::vector(events, events + count),
                    testing::ElementsAre(&self().key_pressed, &self().open_objects));
        *index = self().key_pressed ? 0 : 1;
        return self().enter("WaitForEvent");
    }

    // Gives the first protocol that fits.
    static EFI_STATUS find(const EFI_GUID* guid, EFI_HANDLE handle, void** interface)
    {
        for (const protocol& entry : self().protocols) {
            if (entry.guid == *guid && (handle == nullptr || entry.handle == handle)) {
                *interface = entry.interface;
                return EFI_SUCCESS;
            }
        }
        // The status depends on the question: LocateProtocol names no handle and gets
        // EFI_NOT_FOUND, while HandleProtocol asks one device, which then does not support the
        // protocol.
        return handle == nullptr ? EFI_NOT_FOUND : EFI_UNSUPPORTED;
    }

    static EFI_STATUS HandleProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** interface)
    {
        const EFI_STATUS status = self().enter("HandleProtocol");
        return status != EFI_SUCCESS ? status : find(guid, handle, interface);
    }

    static EFI_STATUS LocateProtocol(const EFI_GUID* guid, void*, void** interface)
    {
        const EFI_STATUS status = self().enter("LocateProtocol");
        return status != EFI_SUCCESS ? status : find(guid, nullptr, interface);
    }

    static EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE, const EFI_GUID* guid, void*, UINTN* size,
                                   EFI_HANDLE* buffer)
    {
        if (const EFI_STATUS status = self().enter("LocateHandle"))
            return status;
        // The handles go out as 32-bit words, which fits an array of EFI_HANDLE where pointers
        // have four bytes.
        std::vector<uint32_t> handles;
        for (const protocol& entry : self().protocols)
            if (entry.guid == *guid)
                handles.push_back(address_of(entry.handle));
        return handles.empty() ? EFI_NOT_FOUND : deliver(words(handles), size, buffer);
    }

    static EFI_STATUS LocateDevicePath(const EFI_GUID* guid, const EFI_DEVICE_PATH_PROTOCOL** path,
                                       EFI_HANDLE* device)
    {
        if (const EFI_STATUS status = self().enter("LocateDevicePath"))
            return status;
        if (*path == nullptr)
            return EFI_INVALID_PARAMETER;
        for (const protocol& entry : self().protocols) {
            // Checks whether the entry's whole path is the start of the one asked for. If so, the
            // caller's path moves on to the rest: past a volume's 9-byte node, to the file node
            // behind it. The first such entry wins, not the longest.
            const auto [mine, rest] = std::mismatch(entry.path.begin(), entry.path.end(),
                                                    reinterpret_cast<const uint8_t*>(*path));
            if (entry.guid == *guid && mine == entry.path.end()) {
                *path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(rest);
                *device = entry.handle;
                return EFI_SUCCESS;
            }
        }
        return EFI_NOT_FOUND;
    }

    static EFI_STATUS InstallConfigurationTable(const EFI_GUID* guid, void* table)
    {
        const EFI_STATUS status = self().enter(table != nullptr ? "InstallTable" : "RemoveTable");
        // A removal is done even if the call fails, while a failed installation leaves the tables
        // alone. The two names let a test fail one without the other.
        if (status == EFI_SUCCESS || table == nullptr)
            self().install(*guid, table);
        return status;
    }

    static EFI_STATUS ExitBootServices(EFI_HANDLE image, UINTN key)
    {
        EXPECT_EQ(image, &self().image);
        EXPECT_EQ(self().calls.back(), "GetMemoryMap") << "a call came after the final map";
        // Cleared before it runs, so the hook acts on the first attempt alone and a retry can
        // succeed.
        if (self().before_exit)
            std::exchange(self().before_exit, nullptr)();
        if (const EFI_STATUS status = self().enter("ExitBootServices"))
            return status;
        // With a stale key the boot services stay up, so the caller can fetch a new map and try
        // again.
        self().exited_ = key == self().map_key;
        return self().exited_ ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    }

    static EFI_STATUS SetVirtualAddressMap(UINTN size, UINTN stride, uint32_t version,
                                           EFI_MEMORY_DESCRIPTOR* map)
    {
        EXPECT_TRUE(stride == descriptor_size && version == 1);
        if (const EFI_STATUS status = self().enter("SetVirtualAddressMap"))
            return status;
        // Made even for an empty map, so that its presence tells that the call went through.
        self().virtual_map.emplace();
        for (uint32_t offset = 0; offset < size; offset += stride)
            self().virtual_map->push_back(
                *pointer_at<EFI_MEMORY_DESCRIPTOR>(address_of(map) + offset));
        return EFI_SUCCESS;
    }

    static EFI_STATUS GetVariable(const CHAR16* name, const EFI_GUID* vendor, uint32_t* attributes,
                                  UINTN* size, void* data)
    {
        if (const EFI_STATUS status = self().enter("GetVariable", narrow(name)))
            return status;
        const auto found = self().variables.find(name);
        if (found == self().variables.end() || found->second.vendor != *vendor)
            return EFI_NOT_FOUND;
        if (attributes != nullptr)
            *attributes = found->second.attributes;
        return deliver(found->second.value, size, data);
    }

    static EFI_STATUS SetVariable(const CHAR16* name, const EFI_GUID* vendor, uint32_t attributes,
                                  UINTN size, const void*)
    {
        // In UEFI a write with no attributes and no data deletes the variable, and that is the one
        // form accepted here.
        EXPECT_TRUE(self().variables.at(name).vendor == *vendor && attributes == 0 && size == 0);
        const EFI_STATUS status = self().enter("SetVariable", narrow(name));
        if (status == EFI_SUCCESS)
            self().variables.erase(name);
        return status;
    }

    static EFI_STATUS OutputString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const CHAR16* text)
    {
        // Recorded before enter may fail the call, so take_console shows the text in either case.
        self().output.emplace_back(text);
        return self().enter("OutputString");
    }

    static void connect(EFI_SYSTEM_TABLE& table)
    {
        // The static tables serve one firmware after another, since the functions look up the
        // current one. WaitForKey points into that firmware and has to be set anew. A service that
        // is not assigned stays null.
        static EFI_BOOT_SERVICES boot;
        boot.AllocatePages = AllocatePages;
        boot.FreePages = FreePages;
        boot.GetMemoryMap = GetMemoryMap;
        boot.AllocatePool = AllocatePool;
        boot.FreePool = FreePool;
        boot.CreateEvent = CreateEvent;
        boot.WaitForEvent = WaitForEvent;
        boot.HandleProtocol = HandleProtocol;
        boot.LocateHandle = LocateHandle;
        boot.LocateDevicePath = LocateDevicePath;
        boot.LocateProtocol = LocateProtocol;
        boot.InstallConfigurationTable = InstallConfigurationTable;
        boot.ExitBootServices = ExitBootServices;
        boot.SetTimer = [](EFI_EVENT, EFI_TIMER_DELAY, uint64_t time) {
            return self().enter("SetTimer", std::to_string(time));
        };
        boot.CloseEvent = [](EFI_EVENT) {
            --self().open_objects;
            return self().enter("CloseEvent");
        };
        boot.Stall = [](UINTN time) { return self().enter("Stall", std::to_string(time)); };
        boot.DisconnectController = [](EFI_HANDLE device, EFI_HANDLE, EFI_HANDLE) {
            return self().enter("DisconnectController", hex(address_of(device)));
        };

        static EFI_RUNTIME_SERVICES runtime;
        runtime.SetVirtualAddressMap = SetVirtualAddressMap;
        runtime.GetVariable = GetVariable;
        runtime.SetVariable = SetVariable;

        static EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL screen{nullptr, OutputString};
        static EFI_SIMPLE_TEXT_INPUT_PROTOCOL keyboard;
        keyboard.ReadKeyStroke = [](auto*, auto*) { return self().enter("ReadKeyStroke"); };
        keyboard.WaitForKey = &self().key_pressed;

        table.Hdr.Signature = 0x5453595320494249;
        table.BootServices = &boot;
        table.RuntimeServices = &runtime;
        table.ConOut = &screen;
        table.ConIn = &keyboard;
    }
};

fake_firmware::fake_firmware()
{
    static void* const real = mmap(pointer_at(ram), ram_size, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (real != pointer_at(ram) || std::exchange(the_firmware, this) != nullptr)
        throw std::runtime_error("cannot make a firmware");
    // Until AllocatePages opens a run, AddressSanitizer reports any touch of this memory,
    // including runs that an earlier firmware left allocated.
    ASAN_POISON_MEMORY_REGION(real, ram_size);

    services::connect(system_table);
    ranges = {memory_range(ram, ram_size), runtime_range(0x9000000, 0x1000)};
    image.DeviceHandle = &image.DeviceHandle;
    protocols.push_back({&image, EFI_LOADED_IMAGE_PROTOCOL_GUID, &image});

    stub_globals() = load_values;
    // Lets tests call single steps. boot() clears it again, so that there the entry point has to
    // set it.
    firmware_system_table = &system_table;
}

fake_firmware::~fake_firmware()
{
    for (const auto& block : pool)
        free(const_cast<void*>(block.first));
    the_firmware = nullptr;
}

fake_firmware& fake_firmware::current()
{
    return *the_firmware;
}

EFI_STATUS fake_firmware::boot()
{
    firmware_system_table = nullptr;
    // Gives 0 when the jump target is set and 1 when efi_handoff_entry jumps back. An ordinary
    // return of firmware_entry therefore means that the boot failed.
    if (setjmp(after_handoff) != 0) {
        EXPECT_TRUE(exited_);
        return EFI_SUCCESS;
    }
    const EFI_STATUS status = firmware_entry(&image, &system_table);
    EXPECT_NE(status, EFI_SUCCESS) << "the stub returned without a failure";
    return status;
}

void fake_firmware::set_options(std::u16string_view options)
{
    // The member keeps the text alive for LoadOptions. The size is in bytes and no NUL is added:
    // dtb=tree gives 16.
    options_ = std::vector(options.begin(), options.end());
    image.LoadOptions = options_.data();
    image.LoadOptionsSize = options.size() * sizeof(char16_t);
}

EFI_STATUS fake_firmware::enter(const std::string& name, const std::string& details)
{
    // Before the exit SetVirtualAddressMap is out of place, and after it everything else is.
    EXPECT_EQ(exited_, name == "SetVirtualAddressMap") << name << " on the wrong side of the exit";
    // Positions count from 0 in calls, which take_calls empties; numbers by name count from 0 in
    // counts_, which goes on. Where both match, the position wins.
    const auto by_position = failing_positions.find(calls.size());
    const auto by_name = failing_calls_.find({name, counts_[name]++});
    calls.push_back(details.empty() ? name : name + " " + details);
    return by_position != failing_positions.end() ? by_position->second
           : by_name != failing_calls_.end()      ? by_name->second
                                                  : EFI_SUCCESS;
}

std::string fake_firmware::take_calls()
{
    std::string line;
    for (const std::string& call : std::exchange(calls, {}))
        if (call != "OutputString")
            line += (line.empty() ? "" : "; ") + call;
    return line;
}

size_t fake_firmware::count(const std::string& name) const
{
    return counts_.contains(name) ? counts_.at(name) : 0;
}

void fake_firmware::fail(const std::string& name, EFI_STATUS status, size_t passing)
{
    // With 2 calls made and passing = 1, number 3 fails, which is the fourth call. Those after it
    // succeed again.
    failing_calls_[{name, count(name) + passing}] = status;
}

std::string fake_firmware::take_console()
{
    std::string text;
    for (const std::u16string& piece : std::exchange(output, {}))
        text += narrow(piece);
    std::erase(text, '\r');
    return text;
}

// Cuts each range at the allocated runs inside it, which needs pages in ascending order. A range
// from 0x1000 to 0x5000 with a run of 0x1000 bytes at 0x2000 becomes three entries: its own type
// up to 0x2000, EfiLoaderData up to 0x3000, and its own type to the end.
std::vector<EFI_MEMORY_DESCRIPTOR> fake_firmware::memory_map() const
{
    std::vector<EFI_MEMORY_DESCRIPTOR> map;
    for (const EFI_MEMORY_DESCRIPTOR& range : ranges) {
        uint64_t next = range.PhysicalStart;
        const auto add_up_to = [&](uint64_t end, uint32_t type) {
            if (end > next)
                map.push_back(memory_range(next, end - next, range.Attribute, type));
            next = end;
        };
        for (const auto& [start, size] : pages) {
            if (start >= next && start < end_of(range)) {
                add_up_to(start, range.Type);
                add_up_to(start + size, EfiLoaderData);
            }
        }
        add_up_to(end_of(range), range.Type);
    }
    return map;
}

// Does not go through enter, so tests and other fakes can make pool blocks without a recorded
// call. The block comes from malloc and is released by FreePool or the destructor.
void* fake_firmware::allocate(const bytes& content, EFI_MEMORY_TYPE type)
{
    auto* const block = static_cast<uint8_t*>(malloc(content.size()));
    std::ranges::copy(content, block);
    pool[block] = {type, content.size()};
    ++map_key;
    return block;
}

bool fake_firmware::holds_nothing() const
{
    return pool.empty() && pages.empty() && tables.empty() && open_objects == 0;
}

void fake_firmware::install(const EFI_GUID& guid, void* table)
{
    // An old entry with this GUID is dropped but its block is not freed. The new one goes to the
    // end, so the list shows the order of installation.
    std::erase_if(tables, [&](const auto& entry) { return entry.VendorGuid == guid; });
    if (table != nullptr)
        tables.push_back({guid, table});
    // Changing the vector may move its storage, so the system table needs the address and count
    // again.
    system_table.ConfigurationTable = tables.data();
    system_table.NumberOfTableEntries = tables.size();
    ++map_key;
}

void* fake_firmware::table(const EFI_GUID& guid) const
{
    const auto found = std::ranges::find(tables, guid, &EFI_CONFIGURATION_TABLE::VendorGuid);
    return found != tables.end() ? found->VendorTable : nullptr;
}

bytes fake_firmware::table_bytes(const EFI_GUID& guid) const
{
    const void* const block = table(guid);
    // The length is known from the pool alone, so at() throws for a table whose bytes lie
    // elsewhere.
    return block != nullptr ? bytes_at(block, pool.at(block).size) : bytes();
}

bool operator==(const EFI_GUID& a, const EFI_GUID& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}

// The first three fields print as numbers and Data4 byte by byte. 32 digits, 4 dashes and the NUL
// need 37 characters.
std::string text_of(const EFI_GUID& guid)
{
    const uint8_t* const b = guid.Data4;
    char text[37];
    snprintf(text, sizeof(text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1,
             guid.Data2, guid.Data3, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    return text;
}

EFI_MEMORY_DESCRIPTOR memory_range(uint64_t start, uint64_t size, uint64_t attribute, uint32_t type)
{
    return {type, start, 0, size / EFI_PAGE_SIZE, attribute};
}

EFI_MEMORY_DESCRIPTOR runtime_range(uint64_t start, uint64_t size)
{
    constexpr uint32_t EfiRuntimeServicesData = 6;
    // Bit 63 is UEFI's mark for memory that the firmware still needs at run time.
    return memory_range(start, size, uint64_t{1} << 63, EfiRuntimeServicesData);
}

std::string info(const std::string& text)
{
    return "EFI stub: " + text + "\n";
}

std::string warning(const std::string& text)
{
    return info("WARNING: " + text);
}

std::string error(const std::string& text)
{
    return info("ERROR: " + text);
}

// What the stub finds in assembly on ARM.

uint32_t read_cpsr()
{
    return the_firmware->cpsr;
}

uint32_t read_sctlr()
{
    return the_firmware->sctlr;
}

uint32_t read_hsctlr()
{
    EXPECT_EQ(the_firmware->cpsr & 0x1F, 0x1Au) << "HSCTLR is read outside HYP mode";
    return the_firmware->hsctlr;
}

uint32_t read_id_mmfr0()
{
    return the_firmware->id_mmfr0;
}

void efi_handoff_entry(uint32_t destination, const void* tree, uint32_t tree_size)
{
    // Recorded before the jump, as nothing after it runs; boot() then returns EFI_SUCCESS to the
    // test.
    the_firmware->handed_over = {destination, tree, tree_size};
    std::longjmp(after_handoff, 1); // runs no destructor, just like the real one
}
