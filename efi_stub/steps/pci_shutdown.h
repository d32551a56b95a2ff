#pragma once

// Disconnects the firmware's drivers from the PCI devices behind bridges, VGA controllers apart,
// and then stops every bridge from mastering the bus, so that no device writes into memory before
// the kernel can guard it. A device that cannot be examined is skipped.
void stop_bridge_bus_mastering();
