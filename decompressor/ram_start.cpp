#include "decompressor/ram_start.h"

#include "image/layout.h"
#include "kernel/device_tree.h"
#include "lib/address.h"

#include <algorithm>
#include <cstring>
#include <libfdt.h>
#include <span>

namespace {

using cells = std::span<const fdt32_t>;

struct memory_range {
    uint32_t base = 0;
    uint64_t end = 0;

    bool empty() const { return base >= end; }
};

// libfdt reads the structure block by words, and with the MMU off those must be aligned.
bool is_readable_tree(const void* data)
{
    return data != nullptr && address_of(data) % sizeof(fdt32_t) == 0 &&
           fdt_magic(data) == FDT_MAGIC && fdt_off_dt_struct(data) % sizeof(fdt32_t) == 0;
}

// The whole cells of a property. Their data() is nullptr when it, or the node, is missing.
cells read_cells(const void* tree, int node, const char* name)
{
    int length = 0;
    const void* value = node >= 0 ? fdt_getprop(tree, node, name, &length) : nullptr;
    if (value == nullptr)
        return {};
    return {static_cast<const fdt32_t*>(value), length / sizeof(fdt32_t)};
}

uint32_t root_cell_count(const void* tree, const char* name)
{
    const cells value = read_cells(tree, fdt_path_offset(tree, "/"), name);
    return value.empty() ? 1 : fdt32_to_cpu(value[0]);
}

uint64_t read_cell_number(const fdt32_t* first, uint32_t count)
{
    const uint64_t number = fdt32_to_cpu(first[0]);
    return count == 2 ? number << 32 | fdt32_to_cpu(first[1]) : number;
}

// How the tree writes a range: an address, then a size.
struct range_format {
    uint32_t address_cells;
    uint32_t size_cells;

    bool supported() const
    {
        return (address_cells == 1 || address_cells == 2) && (size_cells == 1 || size_cells == 2);
    }

    uint32_t length() const { return address_cells + size_cells; }

    // A range that starts at or above 4 GiB reads as empty.
    memory_range read(cells entry) const
    {
        const uint64_t base = read_cell_number(entry.data(), address_cells);
        const uint64_t size = read_cell_number(entry.data() + address_cells, size_cells);
        if (base > UINT32_MAX)
            return {};
        return {static_cast<uint32_t>(base), base + std::min(size, UINT64_MAX - base)};
    }
};

// The ranges of a memory node. Any other node has none.
cells memory_entries(const void* tree, int node)
{
    int length = 0;
    const auto* type = static_cast<const char*>(fdt_getprop(tree, node, "device_type", &length));
    if (type == nullptr || length < int{sizeof("memory")} || strcmp(type, "memory") != 0)
        return {};
    const cells usable = read_cells(tree, node, QUARN_FDT_USABLE_MEMORY);
    return usable.data() != nullptr ? usable : read_cells(tree, node, "reg");
}

} // namespace

uint32_t pick_ram_start(uint32_t default_start, const void* boot_data)
{
    const void* const tree = boot_data;
    if (!is_readable_tree(tree))
        return default_start;

    const range_format format{root_cell_count(tree, "#address-cells"),
                              root_cell_count(tree, "#size-cells")};
    if (!format.supported())
        return default_start;

    const cells restriction =
        read_cells(tree, fdt_path_offset(tree, "/chosen"), QUARN_FDT_USABLE_MEMORY_RANGE);
    const bool restricted = restriction.size() >= format.length();
    const memory_range usable = restricted ? format.read(restriction) : memory_range{0, UINT64_MAX};
    if (usable.empty())
        return default_start;

    uint32_t lowest = UINT32_MAX;
    for (int node = -1; (node = fdt_next_node(tree, node, nullptr)) >= 0;) {
        for (cells entries = memory_entries(tree, node); entries.size() >= format.length();
             entries = entries.subspan(format.length())) {
            const memory_range whole = format.read(entries);
            if (!restricted && whole.base <= default_start && default_start < whole.end)
                return default_start;
            const memory_range part{std::max(whole.base, usable.base),
                                    std::min(whole.end, usable.end)};
            if (!part.empty())
                lowest = std::min(lowest, part.base);
        }
    }

    // Rounding wraps when no range was found, or none with an aligned address below 4 GiB.
    const uint32_t start = align_up(lowest, RAM_START_ALIGNMENT);
    return start >= lowest ? start : default_start;
}
