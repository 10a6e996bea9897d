# ODPI-C, Oracle's C library over the Oracle client (OCI) that loads the
# client library at run time: no Oracle file is needed to build. Its source
# comes from the npm registry, inside the package oracledb@3.0.1 (folder
# odpi/), pinned by checksum and kept in a cache outside the checkout; no copy
# of it is committed. Offline builds point NEOGRID_ODPI_TARBALL at the tarball.
set(NEOGRID_ODPI_VERSION 3.0.0)
set(NEOGRID_ODPI_PACKAGE oracledb-3.0.1.tgz)
set(NEOGRID_ODPI_URL "https://registry.npmjs.org/oracledb/-/${NEOGRID_ODPI_PACKAGE}")
set(NEOGRID_ODPI_SHA256 b0cd9983fb3fed7e208c12a339a1a887a538e03b225179dd616680989010be82)

if(DEFINED ENV{NEOGRID_ODPI_CACHE})
    set(_odpi_cache_default "$ENV{NEOGRID_ODPI_CACHE}")
elseif(DEFINED ENV{HOME})
    set(_odpi_cache_default "$ENV{HOME}/.cache/neogrid-odpi")
else()
    set(_odpi_cache_default "${CMAKE_BINARY_DIR}/odpi-cache")
endif()
set(NEOGRID_ODPI_CACHE "${_odpi_cache_default}" CACHE PATH "Folder that keeps the ODPI-C tarball between builds")
set(NEOGRID_ODPI_TARBALL "${NEOGRID_ODPI_CACHE}/${NEOGRID_ODPI_PACKAGE}" CACHE FILEPATH "The oracledb npm tarball that carries ODPI-C")

function(_neogrid_odpi_checksum_ok file result)
    set(${result} FALSE PARENT_SCOPE)
    if(EXISTS "${file}")
        file(SHA256 "${file}" sum)
        if(sum STREQUAL NEOGRID_ODPI_SHA256)
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

_neogrid_odpi_checksum_ok("${NEOGRID_ODPI_TARBALL}" _odpi_ok)
if(NOT _odpi_ok)
    message(STATUS "Downloading ODPI-C ${NEOGRID_ODPI_VERSION} (${NEOGRID_ODPI_URL})")
    get_filename_component(_odpi_dir "${NEOGRID_ODPI_TARBALL}" DIRECTORY)
    file(MAKE_DIRECTORY "${_odpi_dir}")
    # Downloaded beside the target and renamed once whole and checked.
    file(DOWNLOAD "${NEOGRID_ODPI_URL}" "${NEOGRID_ODPI_TARBALL}.part"
        EXPECTED_HASH SHA256=${NEOGRID_ODPI_SHA256} TLS_VERIFY ON STATUS _odpi_status)
    list(GET _odpi_status 0 _odpi_code)
    if(NOT _odpi_code EQUAL 0)
        file(REMOVE "${NEOGRID_ODPI_TARBALL}.part")
        message(FATAL_ERROR "ODPI-C could not be downloaded from ${NEOGRID_ODPI_URL}: ${_odpi_status}. "
                            "Set NEOGRID_ODPI_TARBALL to a copy of ${NEOGRID_ODPI_PACKAGE} (sha256 ${NEOGRID_ODPI_SHA256}).")
    endif()
    file(RENAME "${NEOGRID_ODPI_TARBALL}.part" "${NEOGRID_ODPI_TARBALL}")
endif()

set(NEOGRID_ODPI_SOURCE_DIR "${CMAKE_BINARY_DIR}/_deps/odpi-${NEOGRID_ODPI_VERSION}")
if(NOT EXISTS "${NEOGRID_ODPI_SOURCE_DIR}/odpi/embed/dpi.c")
    file(REMOVE_RECURSE "${NEOGRID_ODPI_SOURCE_DIR}")
    file(ARCHIVE_EXTRACT INPUT "${NEOGRID_ODPI_TARBALL}" DESTINATION "${NEOGRID_ODPI_SOURCE_DIR}"
        PATTERNS "package/odpi/*")
    file(RENAME "${NEOGRID_ODPI_SOURCE_DIR}/package/odpi" "${NEOGRID_ODPI_SOURCE_DIR}/odpi")
    file(REMOVE_RECURSE "${NEOGRID_ODPI_SOURCE_DIR}/package")
endif()
set(NEOGRID_ODPI_LICENSE "${NEOGRID_ODPI_SOURCE_DIR}/odpi/LICENSE.md")

# The whole library in one translation unit, as Oracle ships it for embedding.
add_library(neogrid_odpic STATIC "${NEOGRID_ODPI_SOURCE_DIR}/odpi/embed/dpi.c")
target_include_directories(neogrid_odpic SYSTEM PUBLIC "${NEOGRID_ODPI_SOURCE_DIR}/odpi/include")
set_target_properties(neogrid_odpic PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
# Its clean-up at the end of the process (freeing its OCI environment) is
# registered with atexit, which in a DLL runs when the library is unloaded,
# under the system's loader lock, where calling into the Oracle client can
# deadlock the ERP. The registration comes to the module instead
# (neogrid_odpi_atexit, src/oracle/OracleClient.cpp), which runs it at LibExit.
target_compile_definitions(neogrid_odpic PRIVATE atexit=neogrid_odpi_atexit)
# Oracle's code, built as shipped: the project's warnings are not linked to
# it; the floating-point model is the process's.
target_link_libraries(neogrid_odpic PRIVATE neogrid_float_model)
if(WIN32)
    # Its check of a client DLL's architecture reads MSVC's machine macros.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        target_compile_definitions(neogrid_odpic PRIVATE _M_AMD64=100)
    else()
        target_compile_definitions(neogrid_odpic PRIVATE _M_IX86=600)
    endif()
else()
    target_link_libraries(neogrid_odpic PUBLIC ${CMAKE_DL_LIBS} Threads::Threads)
endif()
