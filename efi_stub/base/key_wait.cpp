#include "efi_stub/base/key_wait.h"

#include "efi_stub/base/firmware.h"
#include "efi_stub/base/owner.h"

#include <iterator>

namespace {

constexpr uint64_t timer_units_per_microsecond = 10;

void close_event(EFI_EVENT event)
{
    if (event != nullptr)
        boot_services().CloseEvent(event);
}

} // namespace

EFI_STATUS wait_key_or_timeout(uint32_t microseconds, EFI_INPUT_KEY& key)
{
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* const input = firmware_system_table->ConIn;
    if (input == nullptr)
        return EFI_UNSUPPORTED;

    EFI_EVENT timer = nullptr;
    EFI_STATUS status = boot_services().CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
    if (status != EFI_SUCCESS)
        return status;
    const owner<void, close_event> timer_owner(timer);

    status =
        boot_services().SetTimer(timer, TimerRelative, microseconds * timer_units_per_microsecond);
    if (status != EFI_SUCCESS)
        return status;
    EFI_EVENT events[] = {input->WaitForKey, timer};
    UINTN signalled = 0;
    status = boot_services().WaitForEvent(std::size(events), events, &signalled);
    if (status != EFI_SUCCESS)
        return status;
    return signalled == 0 ? input->ReadKeyStroke(input, &key) : EFI_TIMEOUT;
}
