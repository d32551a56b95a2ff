#pragma once

// Installs an event_log_copy, if the firmware keeps a log of its measurements. The log itself may
// lie in memory that the kernel will take for free.
void collect_event_log();
