// What the packer accepts and refuses, and what its link proves.

#include "tests/support/boot_image.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>
#include <sstream>

using testing::HasSubstr;

namespace {

struct Packer : testing::Test {
    const scratch_folder folder;
    const std::string kernel = folder.write("a kernel, $named 'oddly'", noise(0x1000));
    const std::string out = folder.write("out", bytes_of("an older image"));

    // Gives the complaint of a run that must fail and leave OUT alone.
    std::string refusal(const arguments& command) const
    {
        process program(arguments{packer} + command);
        EXPECT_NE(program.finish(), 0);
        EXPECT_EQ(read_file(out), bytes_of("an older image"));
        return program.output();
    }

    // The arguments that link one more function into the image, beside the stub.
    arguments with_function(const std::string& source, const std::string& model) const
    {
        run({"arm-none-eabi-gcc", "-march=armv4", "-O2", model, "-c", "-o", folder / "extra.o",
             folder.write("extra.c", bytes_of(source))});
        return {kernel, "0", out, "", folder / "extra.o", "-Wl,--require-defined=extra"};
    }
};

TEST_F(Packer, RefusesBadInputWithOneLine)
{
    const struct {
        std::string kernel, bss, complaint;
    } cases[] = {
        {"", "0", "no kernel given"},
        {folder / "missing", "0", "does not exist"},
        {folder / ".", "0", "not a readable file"},
        {folder.write("empty", {}), "0", "is empty"},
        {ARM_BUILD "/sample.elf", "0", "objcopy -O binary"},
        {kernel, "4K", "not a number"},
        {kernel, "-1", "not a number"},
        {kernel, "", "not a number"},
        {kernel, "0x1FFA001", "do not fit the 0x1FFB000 bytes"},
        {kernel, "18446744073709551616", "do not fit"},
    };
    for (const auto& c : cases) {
        const std::string complaint = refusal({c.kernel, c.bss, out});
        EXPECT_THAT(complaint, HasSubstr(c.complaint));
        EXPECT_EQ(std::ranges::count(complaint, '\n'), 1) << complaint;
    }
}

TEST_F(Packer, GivesTheSameBytesForTheSameInputOnly)
{
    const auto image_for = [&](const std::string& bss, const std::string& environment = "A=") {
        run({"env", environment, packer, kernel, bss, out});
        return read_file(out);
    };
    const bytes first = image_for("0x1FFA000"); // fills the room exactly
    EXPECT_EQ(image_for("033529856", "XZ_OPT=--block-size=1024"), first);
    EXPECT_NE(image_for("0"), first);

    const auto date = std::filesystem::last_write_time(kernel);
    folder.write(std::filesystem::path(kernel).filename(), bytes(0x1000));
    std::filesystem::last_write_time(kernel, date);
    EXPECT_NE(image_for("0x1FFA000"), first);
}

TEST_F(Packer, RefusesCodeThatWouldNotRunAtEveryAddress)
{
    const std::string takes_an_address = "extern char got_end[]; char* extra() { return got_end; }";
    EXPECT_THAT(refusal(with_function(takes_an_address, "-fno-pic")),
                HasSubstr("absolute address that nothing adjusts"));
    EXPECT_THAT(refusal(with_function(takes_an_address, "-fPIC")), HasSubstr("use of the GOT"));
    EXPECT_THAT(refusal(with_function("void lzma_free(); void extra() { lzma_free(); }", "-fPIE")),
                HasSubstr("prohibited cross reference"));
    EXPECT_THAT(refusal(with_function(
                    "void resume_after_move(); void extra() { resume_after_move(); }", "-fPIE")),
                HasSubstr("branch back to code that may be gone"));
    EXPECT_THAT(refusal(with_function("static int n; int extra() { return ++n; }", "-fPIE")),
                HasSubstr("data outside the stub and the unpacker"));
}

// The image leaves out what nothing calls. That code must be fit to run all the same.
TEST_F(Packer, WouldAcceptTheRoutinesThatNothingCalls)
{
    arguments command = {packer, kernel, "0", out, ""};
    std::istringstream symbols(run({"arm-none-eabi-nm", "--extern-only", "--defined-only",
                                    "--format=just-symbols", ARM_BUILD "/pieces/libefi_stub.a"}));
    for (std::string symbol; symbols >> symbol;)
        command.push_back("-Wl,--require-defined=" + symbol);
    run(command);
    EXPECT_GT(word_at(read_file(out), 0x38), sample_image()["boot_image_ext_table"]);
}

} // namespace
