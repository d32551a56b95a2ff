// liblzma's private headers, for the files here that stand in for two of its own.
#pragma once

#define restrict __restrict

extern "C" {
#include <filter_decoder.h>
#include <lz_decoder.h>
#include <lzma2_decoder.h>
#include <simple_coder.h>
#include <simple_decoder.h>
}
