// The firmware's memory map.
#pragma once

#include "kernel/tables.h"
#include "lib/address.h"
#include "uefi/memory.h"

// Descriptors at the distance that the firmware gave, for a range-based loop.
class descriptor_range {
public:
    struct iterator {
        uint32_t address;
        uint32_t stride;

        EFI_MEMORY_DESCRIPTOR& operator*() const
        {
            return *pointer_at<EFI_MEMORY_DESCRIPTOR>(address);
        }
        void operator++() { address += stride; }
        bool operator!=(uint32_t end) const { return end - address >= stride; }
    };

    descriptor_range(EFI_MEMORY_DESCRIPTOR* first, uint32_t bytes, uint32_t descriptor_size)
        : first_{address_of(first), descriptor_size}, end_(first_.address + bytes)
    {
    }

    iterator begin() const { return first_; }
    uint32_t end() const { return end_; }

private:
    iterator first_;
    uint32_t end_;
};

inline bool is_runtime(const EFI_MEMORY_DESCRIPTOR& region)
{
    return (region.Attribute & EFI_MEMORY_RUNTIME) != 0;
}

inline EFI_MEMORY_DESCRIPTOR* first_descriptor(memory_map_record& map)
{
    return reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(&map + 1);
}

inline descriptor_range descriptors_of(memory_map_record& map)
{
    return {first_descriptor(map), map.descriptor_bytes, map.descriptor_size};
}

// Asks for the sizes alone: `sizes` becomes the head of a record without descriptors.
EFI_STATUS probe_memory_map(memory_map_record& sizes);

// Reads the map into new pool memory, which the caller owns. With `install`, the record is made a
// table for the kernel first, so that the map shows that too. A failure leaves nothing behind.
EFI_STATUS fetch_memory_map(memory_map_record*& out, bool install);

// Reads the map again, into the same record: an allocation would change the map.
EFI_STATUS refill_memory_map(memory_map_record& map);
