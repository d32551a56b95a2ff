// The decoder, with buffers of exactly the right size: the sanitizer sees any byte beyond them.

#include "decompressor/heap.h"
#include "decompressor/xz/decode.h"
#include "lib/address.h"
#include "tests/support/bytes.h"
#include "tests/support/crc32.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

namespace {

const arguments usual = {"--check=crc32", "--arm", "--lzma2=dict=1MiB"};
const std::string corrupt = "XZ-compressed data is corrupt";

bytes compress(const bytes& data, const arguments& options = usual)
{
    const scratch_folder folder;
    run(arguments{"xz", "--threads=1", folder.write("data", data)} + options);
    return read_file(folder / "data.xz");
}

// Repeats itself near and far, and is full of calls for the branch filter.
bytes code_like(size_t size)
{
    bytes data;
    for (const uint8_t choice : noise(size / 4 + 1))
        data =
            std::move(data) + words({choice < 64 ? 0xEB000000 + choice : 0xE1A00000 + choice % 8});
    data.resize(size);
    return data;
}

struct outcome {
    std::string error;
    bytes output;
};

outcome decode(const bytes& stream, size_t room, size_t heap_size = 0x10000)
{
    const bytes heap(heap_size, 0xA5);
    heap_start = address_of(heap.data());
    heap_end = heap_start + heap_size;
    heap_next = 0;
    heap_live_count = 0;

    static std::string error;
    error.clear();
    bytes output(room);
    const int result = decode_xz_buffer(stream.data(), stream.size(), output.data(), room,
                                        [](const char* message) { error += message; });
    EXPECT_EQ(result, error.empty() ? 0 : -1);
    EXPECT_EQ(heap_live_count, 0);
    return {error, output};
}

TEST(Xz, DecodesInPlace)
{
    const struct {
        bytes data;
        arguments options = usual;
    } cases[] = {
        {{0x42}},
        {code_like(100'003)},
        {noise(70'000) + code_like(5'000) + noise(70'000)}, // stored and packed chunks
        {bytes(3'000'000, 0xFF)},
        {code_like(20'000), usual + arguments{"--block-size=4099"}},
        {code_like(2'000), {"--check=none", "--lzma2"}},
        {code_like(2'000), {"--check=crc32", "--arm=start=4096", "--lzma2=lc=4,pb=0"}},
    };
    for (const auto& [data, options] : cases) {
        const outcome result = decode(compress(data, options) + words({0xBAD}), data.size());
        EXPECT_EQ(result.error, "");
        EXPECT_TRUE(result.output == data) << data.size() << " bytes";
    }
}

TEST(Xz, DecodesABlockThatStartsItsDictionaryAnew)
{
    // xz never writes one, so the chunks of two raw streams are joined and wrapped by hand.
    const bytes first = code_like(1), second = code_like(100);
    const auto chunks = [](const bytes& data) {
        bytes raw = compress(data, {"--format=raw", "--suffix=.xz", "--lzma2"});
        raw.pop_back(); // the end mark
        return raw;
    };
    const auto sealed = [](const bytes& part) { return part + words({crc32(part)}); };
    const bytes block = sealed({2, 0, 0x21, 1, 0, 0, 0, 0}) + chunks(first) + chunks(second) +
                        chunks(first) + bytes{0};
    ASSERT_LT(block.size(), 0x80u);
    const bytes footer = {1, 0, 0, 0, 0, 0};
    const bytes stream = bytes_of({"\3757zXZ", 6}) + sealed({0, 0}) + block +
                         bytes(-block.size() % 4) + sealed({0, 1, uint8_t(block.size()), 102}) +
                         words({crc32(footer)}) + footer + bytes_of("YZ");

    const outcome result = decode(stream, 102);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.output, first + second + first);
}

TEST(Xz, NamesWhatItCannotDecode)
{
    const bytes data = code_like(3'001);
    for (const arguments& options : {arguments{"--check=crc64"},
                                     {"--check=sha256"},
                                     {"--check=crc32", "--armthumb", "--lzma2"},
                                     {"--check=crc32", "--delta", "--lzma2"},
                                     {"--check=crc32", "--arm", "--arm", "--lzma2"}})
        EXPECT_EQ(decode(compress(data, options), data.size()).error,
                  "Input was encoded with settings that are not supported by this XZ decoder");

    EXPECT_EQ(decode(data, data.size()).error, "Input is not in the XZ format (wrong magic bytes)");

    const bytes stream = compress(data);
    for (const size_t room : {0, 1, 2'999, 3'000})
        EXPECT_EQ(decode(stream, room).error, corrupt) << room;
    for (size_t heap_size = 8; heap_size < 28'000; heap_size += heap_size < 4'000 ? 8 : 4'000)
        EXPECT_EQ(decode(stream, data.size(), heap_size).error,
                  "XZ decompressor ran out of memory");
}

TEST(Xz, NoticesEveryCutAndEveryFlippedBit)
{
    const bytes data = code_like(1'001);
    const bytes stream = compress(data);
    for (size_t size = 0; size < stream.size(); ++size)
        EXPECT_EQ(decode(bytes_at(stream.data(), size), data.size()).error, corrupt) << size;

    for (size_t bit = 0; bit < 8 * stream.size(); ++bit) {
        bytes damaged = stream;
        damaged[bit / 8] ^= 1 << bit % 8;
        const outcome result = decode(damaged, data.size());
        EXPECT_TRUE(!result.error.empty() || result.output == data) << bit;
    }
}

} // namespace
