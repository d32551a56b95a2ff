#include "efi_stub/steps/device_tree.h"

#include "efi_stub/base/console.h"
#include "efi_stub/base/firmware.h"
#include "efi_stub/base/memory_map.h"
#include "kernel/device_tree.h"

#include <cstring>
#include <libfdt.h>

namespace {

constexpr int root_node = 0;

// Writes numbers into a node, through fdt_setprop or fdt_setprop_inplace.
struct property_writer {
    int (*set)(void* tree, int node, const char* name, const void* value, int length);
    void* tree;
    int node;

    bool write_u32(const char* name, uint32_t value) const
    {
        const fdt32_t cell = cpu_to_fdt32(value);
        return set(tree, node, name, &cell, sizeof(cell)) == 0;
    }

    bool write_u64(const char* name, uint64_t value) const
    {
        const fdt32_t cells[] = {cpu_to_fdt32(value >> 32), cpu_to_fdt32(value)};
        return set(tree, node, name, cells, sizeof(cells)) == 0;
    }

    bool write_memory_map(uint64_t start, uint32_t size, uint32_t descriptor_size,
                          uint32_t descriptor_version) const
    {
        return write_u64(QUARN_FDT_MMAP_START, start) && write_u32(QUARN_FDT_MMAP_SIZE, size) &&
               write_u32(QUARN_FDT_MMAP_DESC_SIZE, descriptor_size) &&
               write_u32(QUARN_FDT_MMAP_DESC_VER, descriptor_version);
    }
};

// What fdt_open_into relies on, and fdt_check_header leaves open: it adds the sizes of the three
// blocks up in an int, reads two of them by words, and takes any count of reservations on trust.
bool is_safe_to_open(const void* tree)
{
    return fdt_totalsize(tree) <= INT32_MAX / 4 &&
           (fdt_off_mem_rsvmap(tree) | fdt_off_dt_struct(tree)) % sizeof(fdt32_t) == 0 &&
           fdt_num_mem_rsv(tree) >= 0;
}

bool copy_tree(void* tree, const tree_source& source)
{
    if (fdt_check_header(source.tree) != 0) {
        PRINT_ERROR("Device Tree header not valid!");
        return false;
    }
    if (source.size < fdt_totalsize(source.tree)) {
        PRINT_ERROR("Truncated device tree! foo!");
        return false;
    }
    return is_safe_to_open(source.tree) && fdt_open_into(source.tree, tree, new_tree_room) == 0;
}

bool create_empty_tree(void* tree)
{
    if (fdt_create_empty_tree(tree, new_tree_room) != 0)
        return false;
    const property_writer root{fdt_setprop, tree, fdt_path_offset(tree, "/")};
    root.write_u32("#address-cells", 2);
    root.write_u32("#size-cells", 2);
    return true;
}

// Under UEFI, the memory map alone says what is reserved.
void delete_reservations(void* tree)
{
    for (int index = fdt_num_mem_rsv(tree); index-- > 0;)
        fdt_del_mem_rsv(tree, index);
}

bool write_chosen(void* tree, const char* cmdline)
{
    int node = fdt_subnode_offset(tree, root_node, "chosen");
    if (node < 0)
        node = fdt_add_subnode(tree, root_node, "chosen");
    if (node < 0)
        return false;

    // An empty command line leaves the source's own "bootargs" in force.
    if (*cmdline != '\0' && fdt_setprop_string(tree, node, "bootargs", cmdline) != 0)
        return false;

    // A node keeps its offset while only its own properties change.
    const property_writer chosen{fdt_setprop, tree, node};
    return chosen.write_u64(QUARN_FDT_SYSTEM_TABLE, address_of(firmware_system_table)) &&
           chosen.write_memory_map(UINT64_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX);
}

} // namespace

bool construct_tree(void* new_tree, const tree_source& source, const char* cmdline)
{
    if (!(source.size != 0 ? copy_tree(new_tree, source) : create_empty_tree(new_tree)))
        return false;
    delete_reservations(new_tree);
    if (!write_chosen(new_tree, cmdline))
        return false;
    fdt_pack(new_tree);
    return true;
}

bool write_memory_map_properties(void* new_tree, memory_map_record& map)
{
    const property_writer chosen{fdt_setprop_inplace, new_tree,
                                 fdt_path_offset(new_tree, "/chosen")};
    return chosen.node >= 0 &&
           chosen.write_memory_map(address_of(first_descriptor(map)), map.descriptor_bytes,
                                   map.descriptor_size, map.descriptor_version);
}
