# The bare-metal toolchain, held to the oldest processor that the image runs on.

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Set outright, so that flags which the environment holds for the host do not reach the image.
set(ARM_FLAGS "-march=armv4 -marm")
set(CMAKE_ASM_FLAGS "${ARM_FLAGS}")
set(CMAKE_C_FLAGS "${ARM_FLAGS} -ffreestanding -fbuiltin -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS "${CMAKE_C_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")

# libgcc returns with bx, which ARMv4 lacks.
set(CMAKE_EXE_LINKER_FLAGS
    "-nostdlib -Wl,--fix-v4bx,--gc-sections,--fatal-warnings,--no-warn-rwx-segments")
