// The file, read as each kind of loader reads it.

#include "tests/support/boot_image.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>

using testing::ContainsRegex;

namespace {

struct ImageFormat : testing::Test {
    const boot_image image = pack(noise(5000), 375100);
    const uint32_t size = image.file.size();

    bytes range(uint32_t start, uint32_t end) const
    {
        return {image.file.begin() + start, image.file.begin() + end};
    }
};

TEST_F(ImageFormat, StartsWithTheBootImageHeader)
{
    const uint32_t nop = 0xE1A00000;
    EXPECT_EQ(range(0, 0x40),
              words({0xE2255A4D, 0xE2255A4D, nop, nop, nop, nop, nop, nop, 0xEA0003F6, 0x016F2818,
                     0, size, 0x04030201, 0x45454545, image["boot_image_ext_table"], 0x40}));
}

TEST_F(ImageFormat, IsAPeFileThatCoversItsHeap)
{
    const uint32_t data = (image["payload_end"] + 0xFFF) & ~0xFFF;
    const uint32_t text_size = data - 0x1000;
    const uint32_t image_size = (image["bss_end"] + 0x1000 + 0x10000 + 0x1FF) & ~0x1FF;
    const uint32_t data_size = image_size - data;

    const bytes file_header =
        bytes_of({"PE\0\0", 4}) + halves({0x01C2, 2}) + words({0, 0, 0}) + halves({0x90, 0x0306});
    const bytes optional_header =
        halves({0x010B, 0x1402}) +
        words({text_size, data_size, 0, image["firmware_entry"], 0x1000, data, 0, 0x1000, 0x200}) +
        halves({0, 0, 3, 0, 0, 0}) + words({0, image_size, 0x1000, 0}) + halves({10, 0}) +
        words({0, 0, 0, 0, 0, 6}) + bytes(6 * 8);
    const bytes sections = bytes_of({".text\0\0\0", 8}) +
                           words({text_size, 0x1000, text_size, 0x1000, 0, 0, 0, 0x60000020}) +
                           bytes_of({".data\0\0\0", 8}) +
                           words({data_size, data, size - data, data, 0, 0, 0, 0xC0000040});
    EXPECT_EQ(range(0x40, 0x1000), file_header + optional_header + sections +
                                       words({0xE320F000, 0xE320F000}) + bytes(0x1000 - 0x140));

    EXPECT_EQ(size % 0x200, 0);
    EXPECT_EQ(image["got_start"], data);
    EXPECT_EQ(image["bss_start"], size);
}

TEST_F(ImageFormat, LeadsThroughItsExtensionTableToTheKernelsSizes)
{
    const uint32_t table = word_at(image.file, 0x38);
    const uint32_t size_word = image["payload_end"] - 4;
    EXPECT_EQ(range(table, table + 28),
              words({6}) + bytes_of("QZMT") + words({size_word, 375100, 0x8000, 0x10000, 0}));
    EXPECT_EQ(word_at(image.file, size_word), 5000);

    const scratch_folder folder;
    const std::string stream = folder.write("k.xz", range(image["payload_start"], size_word));
    EXPECT_THAT(run({"xz", "--robot", "--list", "-vv", stream}),
                ContainsRegex("\nblock\t1\t1\t.*\tCRC32\t.*\t--arm --lzma2=dict=128MiB\nsummary"));
}

TEST_F(ImageFormat, KeepsItsPiecesInOrder)
{
    std::string previous = "boot_image_header";
    for (const char* symbol : {"boot_image_entry",    "choose_kernel_destination",
                               "resume_after_move",   "fix_got_entries",
                               "link_layout_table",   "enable_caches",
                               "cpu_cache_ops_table", "disable_caches",
                               "clean_dcache_range",  "jump_to_kernel",
                               "efi_handoff_entry",   "hyp_shim_setup",
                               "hyp_shim_vectors",    "halt_with_message",
                               "unpack_kernel_image", "lzma_crc32",
                               "decode_xz_buffer",    "memcpy",
                               "fdt_getprop",         "pick_ram_start",
                               "firmware_entry",      "boot_image_ext_table",
                               "lzma_crc32_table",    "compressed_payload"}) {
        EXPECT_LT(image[previous], image[symbol]) << symbol;
        previous = symbol;
    }
}

} // namespace
