// A file that the load options name.
#pragma once

#include "efi_stub/base/owner.h"
#include "uefi/files.h"

// Looked for until it is found, and then remembered.
extern EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL* text_to_path_protocol;

constexpr uint32_t file_name_units = 256; // with the NUL

// Holds a file's name until the file is open, and then what the firmware says of it.
struct file_info_buffer {
    EFI_FILE_INFO info;
    CHAR16 name[file_name_units];
};
static_assert(sizeof(file_info_buffer) == 592);

// Does nothing for nullptr.
void close_file(EFI_FILE_PROTOCOL* file);

// Each operation prints the message for its own failure.
class input_file {
public:
    // The name is the text of a device path, or else a path on the volume of `home_device`. One
    // that names a folder is EFI_LOAD_ERROR.
    EFI_STATUS open(EFI_HANDLE home_device, file_info_buffer& buffer);

    EFI_STATUS read(uint32_t address, uint32_t size);

private:
    EFI_STATUS open_volume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL& volume);
    EFI_STATUS open_named_volume(CHAR16 (&name)[file_name_units]);
    EFI_STATUS open_volume_of(EFI_HANDLE device);

    owner<EFI_FILE_PROTOCOL, close_file> root_;
    owner<EFI_FILE_PROTOCOL, close_file> file_;
};
