/*
 * Tests the shutdown of PCI devices before the kernel takes over. Drivers are first disconnected
 * from the devices that are neither on bus 0 nor displays, and only then is bus mastering switched
 * off on the bridges. A failure at one device must not keep the others from their turn.
 */
#include "efi_stub/steps/pci_shutdown.h"
#include "tests/host/fake_devices.h"

using testing::ElementsAre;

namespace {

using PciShutdown = with_firmware;

TEST_F(PciShutdown, DisconnectsDevicesBehindBridgesAndThenStopsTheBridges)
{
    // The arguments are handle, bus, class and, for idle_bridge, the command register. Its bus
    // master bit, 0x4, is already clear, so it gets no write and three remain.
    fake_pci_device root_bridge(1, 0, 0x0604), root_card(2, 0, 0x0200), display(3, 2, 0x0300),
        stuck_bridge(4, 1, 0x0604), idle_bridge(5, 1, 0x0604, 0x0003), last_bridge(6, 1, 0x0604),
        card(7, 1, 0x0200);
    firmware.fail("DisconnectController", EFI_DEVICE_ERROR);
    // The second write is that of stuck_bridge; last_bridge must still go from bus master to
    // 0x0103.
    firmware.fail("Pci.Write", EFI_DEVICE_ERROR, 1);
    stop_bridge_bus_mastering();

    std::erase_if(firmware.calls, [](const std::string& call) {
        return !call.starts_with("Disconnect") && call != "Pci.Write";
    });
    EXPECT_THAT(firmware.calls, ElementsAre("DisconnectController 0x4", "DisconnectController 0x5",
                                            "DisconnectController 0x6", "DisconnectController 0x7",
                                            "Pci.Write", "Pci.Write", "Pci.Write"));
    EXPECT_EQ(root_bridge.config[0x04], 0x0103);
    EXPECT_EQ(last_bridge.config[0x04], 0x0103);
    EXPECT_EQ(firmware.take_console(), error("Failed to disable PCI busmastering"));
}

TEST_F(PciShutdown, DoesNothingWithoutItsHandles)
{
    // Finding no handles is normal and says nothing, unlike the failures below.
    stop_bridge_bus_mastering();
    EXPECT_THAT(firmware.calls, ElementsAre("LocateHandle"));

    const fake_pci_device bridge(1, 0, 0x0604);
    // LocateHandle is called for the size and again for the list, so the last case fails the
    // second call.
    const std::tuple<const char*, size_t, const char*> cases[] = {
        {"LocateHandle", 0, "Failed to locate PCI I/O handles'"},
        {"AllocatePool", 0, "Failed to allocate memory for 'pci_handle'"},
        {"LocateHandle", 1, "Failed to locate PCI I/O handles'"},
    };
    for (const auto& [call, passing, message] : cases) {
        firmware.fail(call, EFI_DEVICE_ERROR, passing);
        stop_bridge_bus_mastering();
        EXPECT_EQ(firmware.take_console(), error(message));
    }
    EXPECT_EQ(firmware.count("HandleProtocol"), 0u);
}

} // namespace
