# libfdt and liblzma, compiled from their unchanged release tarballs. A distribution's binaries do
# not suit an ARMv4 image without relocations.

set(QUARN_TARBALLS "" CACHE PATH "A folder that already holds the two tarballs")
set(QUARN_MIRROR "" CACHE STRING "The Debian mirror to fetch them from, in place of apt's")
set(QUARN_LIBRARIES ${CMAKE_BINARY_DIR}/libraries CACHE PATH "Where they are unpacked")

# Unpacks the given folders of a tarball in Debian's pool, once.
function(unpack_tarball pool_path sha256)
    set(stamp ${QUARN_LIBRARIES}/${sha256}.unpacked)
    if(EXISTS ${stamp})
        return()
    endif()

    cmake_path(GET pool_path FILENAME name)
    if(QUARN_TARBALLS)
        set(tarball ${QUARN_TARBALLS}/${name})
    else()
        set(tarball ${QUARN_LIBRARIES}/${name})
        execute_process(
            COMMAND ${QUARN_ROOT}/scripts/fetch-tarball
                    ${pool_path} ${sha256} ${tarball} ${QUARN_MIRROR}
            COMMAND_ERROR_IS_FATAL ANY)
    endif()

    if(NOT EXISTS ${tarball})
        message(FATAL_ERROR "${tarball} is missing")
    endif()
    file(SHA256 ${tarball} found)
    if(NOT found STREQUAL sha256)
        message(FATAL_ERROR "${tarball} has the SHA-256 ${found}, not ${sha256}")
    endif()
    file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${QUARN_LIBRARIES} PATTERNS ${ARGN})
    file(TOUCH ${stamp})
endfunction()

# libfdt

unpack_tarball(pool/main/d/device-tree-compiler/device-tree-compiler_1.7.2.orig.tar.xz
    92d8ca769805ae1f176204230438fe52808f4e1c7944053c9eec0e649b237539
    dtc-1.7.2/libfdt)
set(fdt_folder ${QUARN_LIBRARIES}/dtc-1.7.2/libfdt)

set(fdt_sources fdt.c fdt_ro.c fdt_rw.c fdt_sw.c fdt_wip.c fdt_empty_tree.c)
list(TRANSFORM fdt_sources PREPEND ${fdt_folder}/)
add_library(fdt STATIC ${fdt_sources})
target_include_directories(fdt SYSTEM PUBLIC ${fdt_folder})
target_link_libraries(fdt PRIVATE without_got)

# liblzma. Its lz_decoder.c and filter_decoder.c have stand-ins in decompressor/xz.

unpack_tarball(pool/main/x/xz-utils/xz-utils_5.8.1.orig.tar.xz
    0b54f79df85912504de0b14aec7971e3f964491af1812d83447005807513cd9e
    xz-5.8.1/src/liblzma xz-5.8.1/src/common)
set(lzma_folder ${QUARN_LIBRARIES}/xz-5.8.1/src/liblzma)

set(lzma_headers ../common api check common lz lzma rangecoder simple)
list(TRANSFORM lzma_headers PREPEND ${lzma_folder}/)
add_library(lzma_private INTERFACE)
target_include_directories(lzma_private SYSTEM INTERFACE ${lzma_headers})
target_compile_definitions(lzma_private INTERFACE
    HAVE_STDBOOL_H HAVE_STDINT_H HAVE_INTTYPES_H SIZEOF_SIZE_T=4 HAVE_VISIBILITY=0 NDEBUG
    HAVE_DECODERS HAVE_DECODER_LZMA2 HAVE_DECODER_ARM HAVE_CHECK_CRC32
    LZMA_LZ_DECODER_CONFIG=0) # most matches are too short to be worth a call to memcpy

set(lzma_sources
    check/check.c check/crc32_fast.c
    common/block_decoder.c common/block_header_decoder.c common/block_util.c common/common.c
    common/filter_common.c common/filter_flags_decoder.c common/index_hash.c
    common/stream_buffer_decoder.c common/stream_decoder.c common/stream_flags_common.c
    common/stream_flags_decoder.c common/vli_decoder.c common/vli_size.c
    lzma/lzma2_decoder.c lzma/lzma_decoder.c
    simple/arm.c simple/simple_coder.c simple/simple_decoder.c)
list(TRANSFORM lzma_sources PREPEND ${lzma_folder}/)
add_library(lzma STATIC ${lzma_sources})
target_include_directories(lzma SYSTEM PUBLIC ${lzma_folder}/api)
target_link_libraries(lzma PRIVATE lzma_private without_got)

# A boot spends nearly all its time in these three; everything else is built for size. Turning these
# four passes off saves 9% of the instructions that `make bench` counts.
if(CMAKE_CROSSCOMPILING)
    set(for_speed -O2 -mtune=cortex-a15 -fno-schedule-insns -fno-tree-fre -fno-tree-sink -fno-gcse)
    set_source_files_properties(
        ${lzma_folder}/lzma/lzma_decoder.c ${lzma_folder}/check/crc32_fast.c
        ${lzma_folder}/simple/arm.c
        PROPERTIES COMPILE_OPTIONS "${for_speed}")
endif()
