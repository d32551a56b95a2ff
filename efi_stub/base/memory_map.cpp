#include "efi_stub/base/memory_map.h"

#include "efi_stub/base/pool.h"

namespace {

// The map grows with the record's own allocation, and may grow until boot services are left.
constexpr uint32_t spare_descriptors = 32;

EFI_STATUS get_memory_map(memory_map_record& map, uint32_t room, EFI_MEMORY_DESCRIPTOR* buffer)
{
    map.descriptor_bytes = room;
    return boot_services().GetMemoryMap(&map.descriptor_bytes, buffer, &map.memory_map_key,
                                        &map.descriptor_size, &map.descriptor_version);
}

} // namespace

EFI_STATUS probe_memory_map(memory_map_record& sizes)
{
    return get_memory_map(sizes, 0, nullptr) == EFI_BUFFER_TOO_SMALL ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

EFI_STATUS refill_memory_map(memory_map_record& map)
{
    return get_memory_map(map, map.descriptor_capacity, first_descriptor(map));
}

EFI_STATUS fetch_memory_map(memory_map_record*& out, bool install)
{
    memory_map_record sizes;
    EFI_STATUS status = probe_memory_map(sizes);
    if (status != EFI_SUCCESS)
        return status;
    const uint32_t room = sizes.descriptor_bytes + spare_descriptors * sizes.descriptor_size;

    pool_ptr<memory_map_record> map;
    status = map.allocate(install ? EfiACPIReclaimMemory : EfiLoaderData,
                          sizeof(memory_map_record) + room);
    if (status == EFI_SUCCESS && install)
        status = install_table(QUARN_EFI_EXIT_MEMORY_MAP_GUID, map.get());
    if (status != EFI_SUCCESS)
        return status;

    map->descriptor_capacity = room;
    status = refill_memory_map(*map);
    if (status == EFI_SUCCESS)
        out = map.keep();
    else if (install)
        remove_table(QUARN_EFI_EXIT_MEMORY_MAP_GUID);
    return status;
}
