/*
 * Feeds collect_event_log with logs and final-events tables built byte by byte, and compares the
 * table it installs with the expected block. A test makes a fake_tpm, which enters itself in the
 * fake firmware, may offer final events, and calls collect, which returns the installed bytes or
 * nothing. Several sizes lie near UINT32_MAX, so that a sum which wraps around would pass for a
 * small one.
 */
#include "efi_stub/steps/event_log.h"
#include "kernel/tables.h"
#include "tests/host/fake_devices.h"
#include "uefi/event_log.h"

namespace {

// The two words and the format byte take 9 bytes, the log follows at once, and three zero bytes
// end the block, so a copy is 12 bytes longer than its log.
bytes copy_of(const bytes& log, uint8_t format, uint32_t final_events_size = 0)
{
    return words({log.size(), final_events_size}) + bytes{format} + log + bytes(3);
}

bytes with_word(bytes data, size_t offset, uint32_t value)
{
    put_word(data, offset, value);
    return data;
}

// Three words, then 2 + 32 and 2 + 20 bytes for the digests: 12 + 34 + 22 = 68. With the size word
// the header takes 72 bytes.
constexpr size_t data_size_offset = 68; // in an agile_event

struct EventLog : with_firmware {
    bytes final_events;

    // Gives the copy that is made of a log with that last event.
    bytes collect(fake_tpm& tpm, const bytes& front, const bytes& last)
    {
        tpm.log = front + last;
        tpm.last_entry = front.size();
        return collect();
    }

    bytes collect()
    {
        // Removes the table of an earlier call, so that a refusal cannot be mistaken for that
        // older copy.
        firmware.install(QUARN_EFI_EVENT_LOG_COPY_GUID, nullptr);
        collect_event_log();
        return firmware.table_bytes(QUARN_EFI_EVENT_LOG_COPY_GUID);
    }

    void offer_final_events(const EFI_GUID& guid, uint32_t count, const bytes& events)
    {
        final_events = words({1, 0, count, 0}) + events;
        firmware.install(guid, final_events.data());
    }
};

TEST_F(EventLog, IsCopiedWithTheSizeOfTheFinalEvents)
{
    fake_tpm tpm;
    const bytes front = spec_id_event() + agile_event(5), last = agile_event(0);
    const bytes two = agile_event(100 - 72) + agile_event(120 - 72);
    // The events in two take 100 and 120 bytes. Twelve zero bytes end the walk early, and a third
    // event of UINT32_MAX bytes is left out, as adding it to 220 would overflow 32 bits.
    const std::tuple<uint32_t, bytes, uint32_t> cases[] = {
        {0, two, 0},
        {1, two, 100},
        {2, two, 220},
        {UINT32_MAX, two + bytes(12), 220},
        {3, two + with_word(last, data_size_offset, UINT32_MAX - 72), 220},
    };
    for (const auto& [count, events, size] : cases) {
        offer_final_events(EFI_TCG2_FINAL_EVENTS_TABLE_GUID, count, events);
        EXPECT_EQ(collect(tpm, front, last), copy_of(front + last, 2, size));
    }
}

TEST_F(EventLog, EndsBeforeALastEventThatCannotBeSized)
{
    fake_tpm tpm;
    const bytes spec = spec_id_event(), event = agile_event(9);
    // The size in the last case gives 72 + UINT32_MAX - 70 = 2^32 + 1, which wraps to 1 in 32
    // bits.
    const std::pair<bytes, bytes> cases[] = {
        {with_word(spec, 0, 1), event},                   // not PCR 0
        {with_word(spec, 4, 4), event},                   // not EV_NO_ACTION
        {with_word(spec, 24, 1 << 24), event},            // has a digest
        {with_word(spec, 44, 0x21333074), event},         // the signature lacks its NUL
        {with_word(spec, 56, 0), with_word(event, 8, 0)}, // no algorithms
        {spec, with_word(event, 8, 1)},                   // too few digests
        {spec, with_word(event, 46, 0x0C)},               // an unknown algorithm
        {spec, agile_event(0, 0)},                        // blank
        {spec, with_word(event, data_size_offset, UINT32_MAX - 70)},
    };
    for (const auto& [first, last] : cases)
        EXPECT_EQ(collect(tpm, first, last), copy_of(first, 2));
}

TEST_F(EventLog, IsEmptyWithoutALastEntryAndRefusedWithAnImpossibleOne)
{
    fake_tpm tpm;
    EXPECT_EQ(collect(), bytes()); // no location
    // The spec event has 69 bytes, so the log would have 69 + 72 + UINT32_MAX - 150 = UINT32_MAX -
    // 9. That fits in 32 bits, but not with the copy's 12 further bytes.
    EXPECT_EQ(collect(tpm, spec_id_event(),
                      with_word(agile_event(0), data_size_offset, UINT32_MAX - 150)),
              bytes());
    tpm.last_entry = -1;
    EXPECT_EQ(collect(), bytes());
    EXPECT_EQ(firmware.count("AllocatePool"), 0u);

    tpm.last_entry.reset();
    EXPECT_EQ(collect(), copy_of({}, 2));
    firmware.fail("AllocatePool", EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(collect(), bytes());
    EXPECT_EQ(firmware.take_console(), error("Unable to allocate memory for event log"));
}

TEST_F(EventLog, FallsBackToTheOlderFormat)
{
    fake_tpm tpm;
    tpm.log_format = 1;
    offer_final_events(EFI_TCG2_FINAL_EVENTS_TABLE_GUID, 1, agile_event(1));
    const bytes front = spec_id_event(), last = noise(28) + words({3}) + noise(3);

    EXPECT_EQ(collect(tpm, front, last), copy_of(front + last, 1));
    // The failure hits the request for format 2, so format 1 is tried after an error as well as
    // after a zero location. The event's 32 + UINT32_MAX - 30 bytes wrap to 1, hence the copy of
    // front alone.
    firmware.fail("GetEventLog", EFI_INVALID_PARAMETER);
    EXPECT_EQ(collect(tpm, front, with_word(last, 28, UINT32_MAX - 30)), copy_of(front, 1));
}

TEST_F(EventLog, ComesFromConfidentialComputingOnlyWithoutATpm)
{
    fake_tpm confidential(EFI_CC_MEASUREMENT_PROTOCOL_GUID);
    offer_final_events(EFI_CC_FINAL_EVENTS_TABLE_GUID, 1, agile_event(8));
    EXPECT_EQ(collect(confidential, spec_id_event(), agile_event(1)),
              copy_of(spec_id_event() + agile_event(1), 2, 80));

    // A TPM without a log still takes precedence: the confidential log, though plugged in, is not
    // used.
    const fake_tpm without_a_log;
    EXPECT_EQ(collect(), bytes());
}

} // namespace
