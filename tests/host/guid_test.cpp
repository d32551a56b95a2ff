// The fake firmware shares its declarations with the stub, so a wrong GUID would agree with itself.
// These are the ones that no boot under a real firmware confirms, as their standards print them.

#include "tests/host/fake_devices.h"
#include "uefi/event_log.h"

namespace {

TEST(Guids, AreThoseOfTheStandards)
{
    const std::pair<EFI_GUID, const char*> cases[] = {
        {EFI_GLOBAL_VARIABLE, "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
        {MOK_STATE_VENDOR_GUID, "605DAB50-E046-4300-ABB6-3DD810DD8B23"},
        {EFI_CONSOLE_OUT_DEVICE_GUID, "D3B36F2C-D551-11D4-9A46-0090273FC14D"},
        {EFI_RNG_ALGORITHM_RAW, "E43176D7-B6E8-4827-B784-7FFDC4B68561"},
        {EFI_RT_PROPERTIES_TABLE_GUID, "EB66918A-7EEF-402A-842E-931D21C38AE9"},
        {EFI_CC_FINAL_EVENTS_TABLE_GUID, "DD4A4648-2DE7-4665-964D-21D9EF5FB446"},
        {EFI_CC_MEASUREMENT_PROTOCOL::guid, "96751A3D-72F4-41A6-A794-ED5D0E67AE6B"},
        {EFI_MEMORY_ATTRIBUTE_PROTOCOL::guid, "F4560CF6-40EC-4B4A-A192-BF1D57D0B189"},
    };
    for (const auto& [guid, text] : cases)
        EXPECT_EQ(text_of(guid), text);
}

} // namespace
