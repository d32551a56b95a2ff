// The graphics mode that the command line asks for.
#pragma once

#include <cstdint>

enum framebuffer_request_kind : uint32_t {
    request_none = 0,
    request_mode = 1,
    request_resolution = 2,
    request_auto = 3,
    request_list = 4,
};

constexpr int32_t any_pixel_format = -1;
constexpr uint8_t any_bits_per_pixel = 0;

struct framebuffer_request {
    framebuffer_request_kind kind;
    union {
        uint32_t mode_number; // for request_mode
        uint32_t width;       // for request_resolution, like all that follows
    };
    uint32_t height;
    int32_t pixel_format;
    uint8_t bits_per_pixel;
};

extern framebuffer_request requested_framebuffer;

// Reads a comma list of "mode=N", "WxH", "WxH-rgb", "WxH-bgr", "WxH-BITS", "auto" and "list". The
// last of them holds, and anything else is skipped.
void parse_framebuffer_options(const char* text);
