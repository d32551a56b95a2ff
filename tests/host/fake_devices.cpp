/*
 * Builds the devices that tests attach to the fake firmware. A constructor fills in the function
 * pointers of the UEFI interface it derives from and adds its own address to the protocols of the
 * current fake_firmware, where the stub then finds it. That firmware must therefore exist first,
 * and the device must stay where it is. The functions are lambdas without captures, which as a
 * rule reach the device by casting the protocol pointer back. They report to fake_firmware::enter
 * and pass on its status, so a test can make them fail and read the order of calls.
 */
#include "tests/host/fake_devices.h"

#include "lib/address.h"

#include <utility>

namespace {

fake_firmware& firmware()
{
    return fake_firmware::current();
}

// Without a handle the interface's address serves as one. An empty path is the start of any path,
// so LocateDevicePath finds such an entry by its GUID alone.
template <typename Protocol>
void plug_in(Protocol* interface, const bytes& path = {}, EFI_HANDLE handle = nullptr)
{
    firmware().protocols.push_back(
        {handle != nullptr ? handle : interface, Protocol::guid, interface, path});
}

} // namespace

bytes path_node(uint8_t type, uint8_t subtype, const bytes& content)
{
    return bytes{type, subtype} + halves({static_cast<uint16_t>(4 + content.size())}) + content;
}

bytes file_node(std::u16string_view name_with_nul)
{
    return path_node(4, 4, bytes_at(name_with_nul.data(), 2 * name_with_nul.size()));
}

// One open file or folder of a volume. Open and OpenVolume create it with new and Close deletes
// it; open_objects counts the difference, so a file left open shows up in holds_nothing.
struct fake_volume::open_file : EFI_FILE_PROTOCOL {
    fake_volume& volume;
    bytes rest;
    uint64_t claimed_size = rest.size();
    bool is_folder = false;

    static open_file& of(EFI_FILE_PROTOCOL* file) { return *static_cast<open_file*>(file); }

    open_file(fake_volume& home, bytes content)
        : EFI_FILE_PROTOCOL{}, volume(home), rest(std::move(content))
    {
        ++firmware().open_objects;
        Open = [](EFI_FILE_PROTOCOL* root, EFI_FILE_PROTOCOL** file, const CHAR16* name,
                  uint64_t mode, uint64_t attributes) {
            EXPECT_TRUE(mode == 1 && attributes == 0);
            fake_volume& on = of(root).volume;
            if (const EFI_STATUS status = firmware().enter("Open"))
                return status;
            if (!on.files.contains(name))
                return EFI_NOT_FOUND;
            *file = new open_file(on, on.files[name]);
            if (on.claimed_sizes.contains(name))
                of(*file).claimed_size = on.claimed_sizes[name];
            of(*file).is_folder = on.folders.contains(name);
            return EFI_SUCCESS;
        };
        Close = [](EFI_FILE_PROTOCOL* file) {
            // The file is gone before enter can fail the call, so a failed Close must not be
            // repeated.
            --firmware().open_objects;
            delete &of(file);
            return firmware().enter("Close");
        };
        GetInfo = [](EFI_FILE_PROTOCOL* file, const EFI_GUID*, UINTN* size, void* buffer) {
            memset(buffer, 0xCC, *size);
            static_cast<EFI_FILE_INFO*>(buffer)->FileSize = of(file).claimed_size;
            // 0x10 is UEFI's directory bit. 0x27 sets other bits but not that one, so a check for
            // a nonzero attribute would take a file for a folder.
            static_cast<EFI_FILE_INFO*>(buffer)->Attribute = of(file).is_folder ? 0x10 : 0x27;
            return firmware().enter("GetInfo");
        };
        Read = [](EFI_FILE_PROTOCOL* file, UINTN* size, void* buffer) {
            open_file& self = of(file);
            // longest_read forces short reads: with a limit of 2000 and a larger buffer, 5000
            // bytes arrive as 2000, 2000, 1000 and then 0 at the end.
            const UINTN count = std::min({*size, self.rest.size(), self.volume.longest_read});
            std::copy_n(self.rest.begin(), count, static_cast<uint8_t*>(buffer));
            self.rest.erase(self.rest.begin(), self.rest.begin() + count);
            *size = self.volume.claimed_count.value_or(count);
            // The bytes are already copied and used up, so even a failed read fills the buffer and
            // moves the position on.
            return firmware().enter("Read");
        };
    }
};

fake_volume::fake_volume(std::map<std::u16string, bytes> content, EFI_HANDLE handle)
    : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL{}, files(std::move(content))
{
    OpenVolume = [](EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root) {
        const EFI_STATUS status = firmware().enter("OpenVolume");
        if (status == EFI_SUCCESS)
            *root = new open_file(*static_cast<fake_volume*>(self), {});
        return status;
    };
    plug_in(this, path(), handle != nullptr ? handle : firmware().image.DeviceHandle);
}

bytes fake_volume::path() const
{
    // Takes 4 + 4 + 1 = 9 bytes. The volume's own address tells its path from those of other
    // volumes.
    return path_node(1, 4, words({address_of(this)}) + bytes{0});
}

fake_path_converter::fake_path_converter() : EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL{}
{
    // The conversion gets no protocol pointer, so it finds the converter here; the one made last
    // answers.
    static fake_path_converter* self;
    self = this;
    ConvertTextToDevicePath = [](const CHAR16* text) -> EFI_DEVICE_PATH_PROTOCOL* {
        if (firmware().enter("ConvertTextToDevicePath") != EFI_SUCCESS)
            return nullptr;
        const bytes path = self->known.contains(text) ? self->known[text]
                                                      : file_node(std::u16string(text) + u'\0');
        // The end node is added here, so known must hold paths without one. The block lies in the
        // pool and is the caller's to free.
        return static_cast<EFI_DEVICE_PATH_PROTOCOL*>(
            firmware().allocate(path + path_node(0x7F, 0xFF, {})));
    };
    plug_in(this);
}

fake_initrd_provider::fake_initrd_provider(bytes initrd)
    : EFI_LOAD_FILE2_PROTOCOL{}, content(std::move(initrd)), announced_size(content.size())
{
    LoadFile = [](EFI_LOAD_FILE2_PROTOCOL* protocol, const EFI_DEVICE_PATH_PROTOCOL* rest,
                  BOOLEAN boot_policy, UINTN* size, void* buffer) {
        EXPECT_EQ(bytes_at(rest, 4), path_node(0x7F, 0xFF, {}));
        EXPECT_FALSE(boot_policy);
        const auto& self = *static_cast<fake_initrd_provider*>(protocol);
        // A failed call still writes a size, so a caller has to look at the status before it uses
        // that.
        if (const EFI_STATUS status = firmware().enter("LoadFile")) {
            *size = 1;
            return status;
        }
        *size = buffer == nullptr ? self.announced_size : self.content.size();
        // Asked without a buffer, it tells the size alone. A test can set announced_size apart
        // from the content, and the second call then reports another size than the first.
        if (buffer == nullptr)
            return EFI_BUFFER_TOO_SMALL;
        std::ranges::copy(self.content, static_cast<uint8_t*>(buffer));
        return EFI_SUCCESS;
    };
    // The words are the GUID of the initrd table as it lies in memory: 68FC and 4F3D form the
    // little-endian word 0x4F3D68FC, and the bytes AC 74 CA 55 form 0x55CA74AC.
    plug_in(this, path_node(4, 3, words({0x5568E427, 0x4F3D68FC, 0x55CA74AC, 0x68CC3152})));
}

fake_tpm::fake_tpm(const EFI_GUID& kind) : EFI_CC_MEASUREMENT_PROTOCOL{}
{
    GetEventLog = [](measurement_protocol* protocol, uint32_t format,
                     EFI_PHYSICAL_ADDRESS* location, EFI_PHYSICAL_ADDRESS* last,
                     BOOLEAN* truncated) {
        const auto& self = *static_cast<fake_tpm*>(protocol);
        // A format other than log_format is no error: the call succeeds with location zero, and
        // the caller has to check for that.
        if (const EFI_STATUS status = firmware().enter("GetEventLog", std::to_string(format)))
            return status;
        *location = format == self.log_format ? address_of(self.log.data()) : 0;
        *last = self.last_entry ? *location + *self.last_entry : 0;
        *truncated = false;
        return EFI_SUCCESS;
    };
    HashLogExtendEvent = [](measurement_protocol* protocol, uint64_t flags,
                            EFI_PHYSICAL_ADDRESS address, uint64_t size, EFI_TCG2_EVENT* event) {
        EXPECT_EQ(flags, 0u);
        const EFI_STATUS status = firmware().enter("HashLogExtendEvent");
        // Copies both buffers, as they belong to the caller; a failed call records nothing.
        if (status == EFI_SUCCESS)
            static_cast<fake_tpm*>(protocol)->measurements.push_back(
                {bytes_at(pointer_at(address), size), bytes_at(event, event->Size)});
        return status;
    };
    MapPcrToMrIndex = [](EFI_CC_MEASUREMENT_PROTOCOL*, uint32_t pcr, uint32_t* index) {
        *index = pcr + 100;
        return firmware().enter("MapPcrToMrIndex");
    };
    firmware().protocols.push_back({this, kind, this});
}

// Has 32 bytes of header with a zero digest, then 16 + 12 + 8 + 1 = 37 bytes of data, 69 in all.
bytes spec_id_event()
{
    const bytes data = bytes_of({"Spec ID Event03", 16}) + words({0, 0x02000200, 2}) +
                       halves({0x04, 20, 0x0B, 32}) + bytes{0};
    return words({0, 3}) + bytes(20) + words({data.size()}) + data;
}

// Takes 72 + data_size bytes. The digests come in the opposite order from the spec event, 0x0B
// before 0x04, so a reader that went by place and not by algorithm would misjudge their lengths.
bytes agile_event(uint32_t data_size, uint32_t type)
{
    return words({7, type, 2}) + halves({0x0B}) + noise(32) + halves({0x04}) + noise(20) +
           words({data_size}) + noise(data_size);
}

fake_rng::fake_rng() : EFI_RNG_PROTOCOL{}
{
    GetRNG = [](EFI_RNG_PROTOCOL*, const EFI_GUID* algorithm, UINTN size, uint8_t* buffer) {
        EXPECT_TRUE(algorithm == nullptr || algorithm->Data1 == 0xE43176D7);
        memset(buffer, byte, size); // also when it then fails
        return firmware().enter("GetRNG", algorithm != nullptr ? "raw" : "default");
    };
    plug_in(this);
}

graphics_mode mode_of(uint32_t width, uint32_t height, int32_t format, EFI_PIXEL_BITMASK masks)
{
    // A line in memory is 8 pixels longer than the picture, 648 for a width of 640, so that mixing
    // up width and stride is noticed.
    return {0, width, height, static_cast<EFI_GRAPHICS_PIXEL_FORMAT>(format), masks, width + 8};
}

fake_display::fake_display(std::vector<graphics_mode> all_modes, bool shows_console)
    : EFI_GRAPHICS_OUTPUT_PROTOCOL{}, modes(std::move(all_modes))
{
    state = {modes.size(), 0, modes.data(), sizeof(graphics_mode), 0xC0000000, 0};
    Mode = &state;
    QueryMode = [](EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t number, UINTN* size,
                   graphics_mode** answer) {
        // The answer is a pool block that the caller has to free; a failed call makes none.
        if (const EFI_STATUS status = firmware().enter("QueryMode"))
            return status;
        *size = sizeof(graphics_mode);
        *answer = static_cast<graphics_mode*>(firmware().allocate(
            bytes_at(&static_cast<fake_display*>(self)->modes.at(number), *size)));
        return EFI_SUCCESS;
    };
    SetMode = [](EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t number) {
        if (const EFI_STATUS status = firmware().enter("SetMode"))
            return status;
        self->Mode->Mode = number;
        self->Mode->Info = &static_cast<fake_display*>(self)->modes.at(number);
        return EFI_SUCCESS;
    };
    plug_in(this);
    if (shows_console)
        firmware().protocols.push_back({this, EFI_CONSOLE_OUT_DEVICE_GUID, nullptr});
}

// config holds the 16-bit registers at 0x04, the command, and at 0x0A, the class. at() throws for
// another offset.
fake_pci_device::fake_pci_device(uint32_t number, uint32_t on_bus, uint16_t device_class,
                                 uint16_t command)
    : EFI_PCI_IO_PROTOCOL{}, bus(on_bus), config{{0x04, command}, {0x0A, device_class}}
{
    Pci.Read = [](EFI_PCI_IO_PROTOCOL* self, EFI_PCI_IO_PROTOCOL_WIDTH width, uint32_t offset,
                  UINTN count, void* value) {
        EXPECT_TRUE(width == 1 && count == 1);
        *static_cast<uint16_t*>(value) = static_cast<fake_pci_device*>(self)->config.at(offset);
        return firmware().enter("Pci.Read");
    };
    Pci.Write = [](EFI_PCI_IO_PROTOCOL* self, EFI_PCI_IO_PROTOCOL_WIDTH width, uint32_t offset,
                   UINTN count, void* value) {
        EXPECT_TRUE(width == 1 && count == 1);
        const EFI_STATUS status = firmware().enter("Pci.Write");
        if (status == EFI_SUCCESS)
            static_cast<fake_pci_device*>(self)->config.at(offset) = *static_cast<uint16_t*>(value);
        return status;
    };
    GetLocation = [](EFI_PCI_IO_PROTOCOL* self, UINTN* segment, UINTN* out_bus, UINTN* slot,
                     UINTN* function) {
        *segment = *slot = *function = 7;
        *out_bus = static_cast<fake_pci_device*>(self)->bus;
        return firmware().enter("GetLocation");
    };
    plug_in(this, {}, pointer_at(number));
}

// Set and Clear leave attributes as they are, so a test judges them by the recorded calls, and Get
// gives the same answer for any range.
fake_memory_attributes::fake_memory_attributes(uint64_t present)
    : EFI_MEMORY_ATTRIBUTE_PROTOCOL{}, attributes(present)
{
    GetMemoryAttributes = [](EFI_MEMORY_ATTRIBUTE_PROTOCOL* self, EFI_PHYSICAL_ADDRESS base,
                             uint64_t size, UINT64* answer) {
        *answer = static_cast<fake_memory_attributes*>(self)->attributes;
        return firmware().enter("Get", hex(base) + "+" + hex(size));
    };
    SetMemoryAttributes = [](auto*, EFI_PHYSICAL_ADDRESS base, uint64_t size, uint64_t bits) {
        return firmware().enter("Set", hex(base) + "+" + hex(size) + " " + hex(bits));
    };
    ClearMemoryAttributes = [](auto*, EFI_PHYSICAL_ADDRESS base, uint64_t size, uint64_t bits) {
        return firmware().enter("Clear", hex(base) + "+" + hex(size) + " " + hex(bits));
    };
    plug_in(this);
}
