#include "tests/support/bytes.h"

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

bytes operator+(bytes front, const bytes& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

bytes bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

bytes bytes_at(const void* start, size_t size)
{
    const auto* first = static_cast<const uint8_t*>(start);
    return {first, first + size};
}

bytes noise(size_t size)
{
    std::mt19937 generator(size);
    bytes result(size);
    for (uint8_t& byte : result)
        byte = generator();
    return result;
}

bytes words(const std::vector<uint32_t>& values)
{
    return bytes_at(values.data(), values.size() * sizeof(uint32_t));
}

bytes halves(const std::vector<uint16_t>& values)
{
    return bytes_at(values.data(), values.size() * sizeof(uint16_t));
}

uint32_t word_at(std::span<const uint8_t> data, size_t offset)
{
    uint32_t value = 0;
    if (offset + sizeof(value) > data.size())
        throw std::out_of_range("no word at " + hex(offset));
    memcpy(&value, &data[offset], sizeof(value));
    return value;
}

void put_word(std::span<uint8_t> data, size_t offset, uint32_t value)
{
    memcpy(&data[offset], &value, sizeof(value));
}

std::string hex(uint64_t value)
{
    return (std::ostringstream() << "0x" << std::hex << value).str();
}

bytes read_file(const std::filesystem::path& path)
{
    bytes content(std::filesystem::file_size(path));
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(content.data()), std::ssize(content));
    return content;
}

scratch_folder::scratch_folder()
{
    std::string pattern = std::filesystem::temp_directory_path() / "quarn.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make " + pattern);
    path_ = pattern;
}

scratch_folder::~scratch_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string scratch_folder::write(const std::string& name, const bytes& content) const
{
    std::ofstream(path_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), std::ssize(content));
    return path_ / name;
}
