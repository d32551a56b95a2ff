// Byte strings, and the files that hold them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using bytes = std::vector<uint8_t>;

bytes operator+(bytes front, const bytes& back);
bytes bytes_of(std::string_view text);
bytes bytes_at(const void* start, size_t size);

// Bytes that do not compress, the same for the same size.
bytes noise(size_t size);

// All numbers are little-endian.
bytes words(const std::vector<uint32_t>& values);
bytes halves(const std::vector<uint16_t>& values);
uint32_t word_at(std::span<const uint8_t> data, size_t offset);
void put_word(std::span<uint8_t> data, size_t offset, uint32_t value);

// As in "0x1f".
std::string hex(uint64_t value);

bytes read_file(const std::filesystem::path& path);

// A folder that goes away with all that is in it.
class scratch_folder {
public:
    scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    ~scratch_folder();

    std::string operator/(const std::string& name) const { return path_ / name; }

    // Gives the path of the new file.
    std::string write(const std::string& name, const bytes& content) const;

private:
    std::filesystem::path path_;
};
