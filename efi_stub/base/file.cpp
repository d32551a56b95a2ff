#include "efi_stub/base/file.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/pool.h"
#include "lib/address.h"

#include <cstring>

EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL* text_to_path_protocol = nullptr;

namespace {

// Gives false when the node's name does not fit, or does not end in the node.
bool copy_path_name(const EFI_DEVICE_PATH_PROTOCOL& node, CHAR16 (&name)[file_name_units])
{
    const uint32_t size = node.Length - sizeof(node); // huge for a node shorter than its head
    if (size > sizeof(name))
        return false;
    memcpy(name, &node + 1, size);
    for (uint32_t i = 0; i < size / sizeof(CHAR16); ++i)
        if (name[i] == 0)
            return true;
    return false;
}

EFI_STATUS refuse(const CHAR16* name, EFI_STATUS status)
{
    PRINT_ERROR("Failed to open file: %ls", name);
    return status;
}

} // namespace

void close_file(EFI_FILE_PROTOCOL* file)
{
    if (file != nullptr)
        file->Close(file);
}

EFI_STATUS input_file::open_volume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL& volume)
{
    EFI_FILE_PROTOCOL* root = nullptr;
    const EFI_STATUS status = volume.OpenVolume(&volume, &root);
    if (status == EFI_SUCCESS)
        root_.reset(root);
    else
        PRINT_ERROR("Failed to open volume");
    return status;
}

// Reads the name as a device path, and leaves in it the part that follows the volume.
EFI_STATUS input_file::open_named_volume(CHAR16 (&name)[file_name_units])
{
    if (text_to_path_protocol == nullptr && locate_protocol(text_to_path_protocol) != EFI_SUCCESS)
        return EFI_UNSUPPORTED;

    const pool_ptr<EFI_DEVICE_PATH_PROTOCOL> path(
        text_to_path_protocol->ConvertTextToDevicePath(name));
    const EFI_DEVICE_PATH_PROTOCOL* rest = path.get();
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* volume = nullptr;
    if (locate_protocol_on_path(rest, volume) != EFI_SUCCESS)
        return EFI_NOT_FOUND;

    if (rest->Type != MEDIA_DEVICE_PATH || rest->SubType != MEDIA_FILEPATH_DP) {
        PRINT_WARNING("Unexpected device path node type: (%x, %x)", rest->Type, rest->SubType);
        return EFI_LOAD_ERROR;
    }
    if (!copy_path_name(*rest, name)) {
        PRINT_ERROR("Invalid file name in device path");
        return EFI_LOAD_ERROR;
    }
    return open_volume(*volume);
}

EFI_STATUS input_file::open_volume_of(EFI_HANDLE device)
{
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fs_proto = nullptr;
    if (const EFI_STATUS status = handle_protocol(device, fs_proto); status != EFI_SUCCESS) {
        PRINT_ERROR("Failed to handle fs_proto");
        return status;
    }
    return open_volume(*fs_proto);
}

EFI_STATUS input_file::open(EFI_HANDLE home_device, file_info_buffer& buffer)
{
    EFI_STATUS status = open_named_volume(buffer.name);
    if (status == EFI_NOT_FOUND || status == EFI_UNSUPPORTED)
        status = open_volume_of(home_device);
    if (status != EFI_SUCCESS)
        return status;

    CHAR16 name[file_name_units] = {}; // a copy, since GetInfo overwrites the buffer's
    for (uint32_t i = 0; buffer.name[i] != 0; ++i)
        name[i] = buffer.name[i] == '/' ? u'\\' : buffer.name[i];
    EFI_FILE_PROTOCOL* file = nullptr;
    status = root_->Open(root_.get(), &file, name, EFI_FILE_MODE_READ, 0);
    if (status != EFI_SUCCESS)
        return refuse(name, status);
    file_.reset(file);

    UINTN size = sizeof(buffer);
    status = file->GetInfo(file, &EFI_FILE_INFO_ID, &size, &buffer);
    if (status != EFI_SUCCESS) {
        PRINT_ERROR("Failed to get file info");
        return status;
    }

    // Some firmware opens the root folder for an empty name, and that has to pass as an empty file.
    if ((buffer.info.Attribute & EFI_FILE_DIRECTORY) != 0 && name[0] != 0)
        return refuse(name, EFI_LOAD_ERROR);
    return EFI_SUCCESS;
}

EFI_STATUS input_file::read(uint32_t address, uint32_t size)
{
    while (size > 0) {
        UINTN count = size;
        EFI_STATUS status = file_->Read(file_.get(), &count, pointer_at(address));
        // An empty read would repeat for ever, and too long a one would lead out of the block.
        if (status == EFI_SUCCESS && (count == 0 || count > size))
            status = EFI_DEVICE_ERROR;
        if (status != EFI_SUCCESS) {
            PRINT_ERROR("Failed to read file");
            return status;
        }
        address += count;
        size -= count;
    }
    return EFI_SUCCESS;
}
