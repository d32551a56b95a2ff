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
