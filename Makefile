# The front door. CMake does the building; README.md explains the commands and their variables.

BUILD := build
KERNEL :=
KERNEL_BSS := 0
OUT := $(BUILD)/quarn.img
TARBALLS ?=
MIRROR ?=

# These reach the recipes through the environment, so that no character in them means anything.
override KERNEL := $(value KERNEL)
override KERNEL_BSS := $(value KERNEL_BSS)
override OUT := $(value OUT)
export KERNEL KERNEL_BSS OUT TARBALLS MIRROR

.PHONY: help image run test bench lint clean packer sample benches x86_64_host
.NOTPARALLEL:
.SILENT:

# Several makes may run at once, each packing its own image. They take turns at building.
cmake = mkdir -p $(BUILD) && flock $(BUILD) cmake

# A failed download ends with advice, which CMake's call stack would bury.
up_to_advice = sed --unbuffered '0,/^error: .*TARBALLS/!d' >&2

# $(call configure,SOURCES,FOLDER,OPTIONS) and $(call build,FOLDER,TARGETS)
configure = $(cmake) -S $(1) -B $(BUILD)/$(2) -G Ninja $(3) \
	-DQUARN_LIBRARIES="$$(realpath -m $(BUILD)/libraries)" -DQUARN_MIRROR="$$MIRROR" \
	-DQUARN_TARBALLS="$${TARBALLS:+$$(realpath -m -- "$$TARBALLS")}" 2>&1 >/dev/null | $(up_to_advice)
build = $(cmake) --build $(BUILD)/$(1) --target $(2) -- --quiet | sed '/^ninja: no work/d'

SHELL := bash
.SHELLFLAGS := -o pipefail -c

help:
	echo 'make run     boot the sample kernel in QEMU'
	echo 'make image KERNEL=<raw kernel binary> [KERNEL_BSS=<bytes>] [OUT=<file>]'
	echo '             pack a kernel into a boot image'
	echo 'make test    run every test'
	echo 'make bench   measure speed and size'
	echo 'make lint    check with clang-format and clang-tidy'
	echo 'make clean   remove all that was built'

image: packer
	$(BUILD)/arm/pack-image "$$KERNEL" "$$KERNEL_BSS" "$$OUT"
	echo "Wrote $$OUT"

run: sample
	scripts/install-packages run
	scripts/run-image $(BUILD)/arm/sample.img

test: benches
	$(call build,tests,all)
	ctest --test-dir $(BUILD)/tests --parallel $$(nproc) --output-on-failure --no-tests=error

bench: benches
	$(call build,tests,benchmark)
	$(BUILD)/tests/benchmark

lint: packer
	scripts/install-packages lint
	scripts/lint $(BUILD)/arm

clean:
	rm -rf $(BUILD)/arm $(BUILD)/tests $(BUILD)/quarn.img

packer:
	scripts/install-packages image
	$(call configure,.,arm)
	$(call build,arm,all)

sample: packer
	$(call build,arm,sample_image)

benches: x86_64_host sample
	scripts/install-packages run test
	$(call configure,tests,tests,-DARM_BUILD="$$(realpath $(BUILD)/arm)")

# The host bench is built with -m32, and no other host has the packages for that.
x86_64_host:
	$(if $(filter x86_64,$(shell uname -m)),,$(error make test and make bench need an x86-64 host))
