#include "tests/support/device_tree.h"

#include "tests/support/process.h"

bytes compile_tree(const std::string& root, const std::string& preamble)
{
    const scratch_folder folder;
    const bytes source = bytes_of("/dts-v1/; " + preamble + " / { " + root + " };");
    run({"dtc", "--quiet", "--force", "--out", folder / "tree.dtb",
         folder.write("tree.dts", source)});
    return read_file(folder / "tree.dtb");
}

bytes tree_with_memory(uint32_t base, uint32_t size)
{
    return compile_tree("memory { device_type = \"memory\"; reg = <" + hex(base) + " " + hex(size) +
                        ">; };");
}

bytes with_gap_before(tree_field block, uint32_t size, bytes tree)
{
    const auto read = [&](tree_field field) {
        return __builtin_bswap32(word_at(tree, static_cast<size_t>(field)));
    };
    const uint32_t gap = read(block);
    tree.insert(tree.begin() + gap, size, 0);

    using enum tree_field;
    for (const tree_field field : {total_size, structure, strings, reservations})
        if (read(field) >= gap)
            put_word(tree, static_cast<size_t>(field), __builtin_bswap32(read(field) + size));
    return tree;
}

bytes tree_with_endless_reservations()
{
    bytes tree = compile_tree("model = \"endless\";");
    tree.at(55) ^= 1;
    return tree;
}
