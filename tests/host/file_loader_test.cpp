/*
 * Checks how load_files_named_in_options finds file names in the boot options and joins the files
 * in one block of pages. Each test arranges volumes, limits or failures, then mostly goes through
 * expect_loaded or expect_failure, which set the options and call load. Base and size tell the
 * outcomes apart: set on success, zero when there is nothing to load, untouched on failure.
 * Changes to home and the limits stay in force for a test's later steps.
 */
#include "efi_stub/base/file_loader.h"
#include "lib/address.h"
#include "tests/host/fake_devices.h"

using testing::HasSubstr;

namespace {

// Neither zero nor a multiple of 0x1000, so it can't pass for the empty result or for the base of
// loaded pages.
constexpr uint32_t untouched = 0x12345;
const bytes a = noise(100), b = noise(200), large = noise(5000);

struct FileLoader : with_firmware {
    fake_volume home{{{u"a", a}, {u"b", b}, {u"dir\\large", large}, {u"empty", {}}}};
    uint32_t base = untouched, size = untouched;
    uint32_t soft_limit = UINT32_MAX, hard_limit = UINT32_MAX;

    EFI_STATUS load()
    {
        base = size = untouched;
        firmware.pages.clear();
        // The 4 is the length of f= in bytes, without its NUL.
        const EFI_STATUS status = load_files_named_in_options(firmware.image, u"f=", 4, soft_limit,
                                                              hard_limit, &base, &size);
        EXPECT_TRUE(firmware.pool.empty());
        EXPECT_EQ(firmware.open_objects, 0);
        return status;
    }

    void expect_loaded(std::u16string_view options, const bytes& content)
    {
        firmware.set_options(options);
        ASSERT_EQ(load(), EFI_SUCCESS) << firmware.take_console();
        EXPECT_EQ(bytes_at(pointer_at(base), size), content);
        // Just one block may remain, even if the content outgrew its first: 100 bytes fit one
        // page, 5000 more need two.
        EXPECT_THAT(firmware.pages,
                    testing::ElementsAre(testing::Pair(base, align_up(size, 0x1000))));
    }

    void expect_failure(std::u16string_view options, EFI_STATUS status, const std::string& message)
    {
        firmware.set_options(options);
        EXPECT_EQ(load(), status);
        EXPECT_EQ(firmware.take_console(), message);
        EXPECT_TRUE(base == untouched && size == untouched && firmware.pages.empty());
    }
};

TEST_F(FileLoader, JoinsTheFilesInTheOrderOfTheOptions)
{
    // The option also counts at the end of a longer word, and leading slashes of both kinds are
    // dropped.
    expect_loaded(u"x f=b\nf=empty otherf=/\\a", b + a);
    EXPECT_EQ(firmware.count("AllocatePages"), 1u);
    EXPECT_EQ(firmware.count("LocateProtocol"), 3u); // it is not there, and is looked for again

    home.longest_read = 999;
    expect_loaded({u"f=a\0f=dir/large f=b", 19}, a + large + b);

    const std::u16string longest(255, u'n');
    home.files[longest] = b;
    // A name ends after 255 characters and the search resumes right there, so f=a is found without
    // a space before it.
    expect_loaded(u"f=" + longest + u"f=a", b + a);
}

TEST_F(FileLoader, IsNotReadyWithoutAByteToLoad)
{
    for (const auto* options : {u"", u"F=a f", u"x f=", u"f=empty"}) {
        firmware.set_options(options);
        EXPECT_EQ(load(), EFI_NOT_READY);
        EXPECT_TRUE(base == 0 && size == 0);
    }
    firmware.image.LoadOptions = nullptr; // with a size
    EXPECT_EQ(load(), EFI_NOT_READY);
    EXPECT_EQ(load_files_named_in_options(firmware.image, u"f=", 4, 0, 0, &base, nullptr),
              EFI_INVALID_PARAMETER);
}

TEST_F(FileLoader, TriesTheHardLimitOnlyWhenTheSoftOneHasNoRoom)
{
    soft_limit = 0x7FFFFFFF;
    hard_limit = 0x8000FFFF;
    expect_loaded(u"f=a", a);
    EXPECT_THAT(firmware.take_calls(),
                HasSubstr("AllocatePages 1 below 0x7fffffff; AllocatePages 1 below 0x8000ffff"));

    // The failure is planned for one call, so a second try at the hard limit would succeed. This
    // status must end the load instead.
    firmware.fail("AllocatePages", EFI_NOT_FOUND);
    expect_failure(u"f=a", EFI_NOT_FOUND, error("Failed to allocate memory for files"));

    soft_limit = UINT32_MAX;
    expect_loaded(u"f=a", a);
    // A soft limit above the hard one gives no more room: this is the last page below 0x80010000.
    EXPECT_EQ(base, 0x8000F000);
}

TEST_F(FileLoader, GivesAllBackWhenALaterFileFails)
{
    const std::pair<const char*, const char*> cases[] = {
        {"HandleProtocol", "Failed to handle fs_proto"},
        {"OpenVolume", "Failed to open volume"},
        {"Open", "Failed to open file: dir\\large"},
        {"GetInfo", "Failed to get file info"},
        {"AllocatePages", "Failed to allocate memory for files"},
        {"Read", "Failed to read file"},
    };
    for (const auto& [call, message] : cases) {
        // Letting one call pass puts the failure in the second file, when the first already holds
        // pages.
        firmware.fail(call, EFI_DEVICE_ERROR, 1);
        expect_failure(u"f=a f=dir/large", EFI_DEVICE_ERROR, error(message));
    }
    expect_failure(u"f=a\tb", EFI_NOT_FOUND, error("Failed to open file: a\tb"));
    // The slashes are dropped and the empty name is still opened, whereas an f= that ends the
    // options is ignored.
    expect_failure(u"f=//", EFI_NOT_FOUND, error("Failed to open file: "));
}

TEST_F(FileLoader, RefusesAFolderUnlessItsNameIsEmpty)
{
    home.files[u""] = {};
    home.folders = {u"dir\\large", u"empty", u""};
    expect_failure(u"f=a f=dir/large", EFI_LOAD_ERROR, error("Failed to open file: dir\\large"));
    expect_failure(u"f=empty", EFI_LOAD_ERROR, error("Failed to open file: empty"));
    expect_loaded(u"f= f=a", a);
}

TEST_F(FileLoader, DistrustsTheSizesThatTheFirmwareClaims)
{
    // For a file of 100 bytes, 0 is a read without progress and 101 is more than was asked for.
    for (const UINTN count : {0, 101}) {
        home.claimed_count = count;
        expect_failure(u"f=a", EFI_DEVICE_ERROR, error("Failed to read file"));
    }
    home.claimed_count.reset();
    // The first size doesn't fit 32 bits, the second overflows once the 100 bytes of a are added,
    // and the third gives 0xFFFFF001, which overflows when rounded up to a page.
    for (const uint64_t file_size : {0x100000001ULL, 0xFFFFFFFFULL, 0xFFFFF000ULL - 99}) {
        home.claimed_sizes[u"b"] = file_size;
        expect_failure(u"f=a f=b", EFI_OUT_OF_RESOURCES,
                       error("Failed to allocate memory for files"));
    }
}

TEST_F(FileLoader, FollowsTheTextOfADevicePath)
{
    fake_volume other({{u"x\\a", large}}, pointer_at(1));
    fake_path_converter converter;
    converter.known = {
        {u"there", other.path() + file_node({u"x/a", 4})},
        {u"there-b", other.path() + file_node({u"b", 2})},
        {u"bare", other.path()},
        {u"open-ended", other.path() + file_node(u"x/a")},
        {u"long", other.path() + file_node(std::u16string(256, u'n') + u'\0')},
        {u"short", other.path() + bytes{4, 4, 2, 0}},
    };

    expect_loaded(u"f=there f=a", large + a);
    EXPECT_EQ(firmware.count("LocateProtocol"), 1u);

    firmware.fail("OpenVolume", EFI_UNSUPPORTED);
    expect_loaded(u"f=there-b", b); // the node's name, on the image's own volume
    EXPECT_EQ(firmware.take_console(), error("Failed to open volume"));
    // Unlike EFI_UNSUPPORTED, this status must not lead to the image's own volume, where b would
    // load.
    firmware.fail("OpenVolume", EFI_DEVICE_ERROR);
    expect_failure(u"f=there-b", EFI_DEVICE_ERROR, error("Failed to open volume"));

    expect_failure(u"f=bare", EFI_LOAD_ERROR,
                   warning("Unexpected device path node type: (7f, ff)"));
    for (const auto* options : {u"f=a f=open-ended", u"f=long", u"f=short"})
        expect_failure(options, EFI_LOAD_ERROR, error("Invalid file name in device path"));
}

} // namespace
