#pragma once

// Installs an empty reservation_list_head. A failure is printed and keeps nothing.
void install_reservation_list();
