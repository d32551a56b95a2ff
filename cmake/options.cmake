# How the sources are compiled, for the image and for the host tests alike.

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH QUARN_ROOT)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(warnings INTERFACE)
target_compile_options(warnings INTERFACE -Wall -Wextra -Wshadow -Wundef -Wno-psabi -Werror)

add_library(own_code INTERFACE)
target_include_directories(own_code INTERFACE ${QUARN_ROOT} ${QUARN_ROOT}/include)
target_link_libraries(own_code INTERFACE warnings)

# Code is position-independent in one of two ways. Only the unpacker can wait for the GOT.
add_library(with_got INTERFACE)
add_library(without_got INTERFACE)
if(CMAKE_CROSSCOMPILING)
    target_compile_options(with_got INTERFACE -fPIC)
    target_compile_options(without_got INTERFACE
        -fPIE "SHELL:-include \"${QUARN_ROOT}/cmake/hidden.h\"")
endif()
