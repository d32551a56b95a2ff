#pragma once

// Disconnects the firmware's drivers from the PCI devices behind bridges, and then stops every
// bridge from mastering the bus, so that no device writes into memory before the kernel can guard
// it. Failures are printed, and the rest is still done.
void stop_bridge_bus_mastering();
