# One place that decides how every library, plug-in, test and benchmark is built.
include(GenerateExportHeader)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)

if(TESSALY_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(TESSALY_FUZZ)
    # Coverage feedback for the fuzzer in every library the readers run through.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The build tree is the runnable program: executable, shared libraries and the
# plug-in folders all live below this directory.
set(TESSALY_RUNTIME_DIR ${PROJECT_BINARY_DIR}/bin)
set(TESSALY_INSTALL_DIR lib/tessaly)

function(_tessaly_common target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON)
endfunction()

# tessaly_add_library(Name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE_DIRS ...])
function(tessaly_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE_DIRS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    generate_export_header(${name})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
                               ${CMAKE_CURRENT_BINARY_DIR} ${ARG_INCLUDE_DIRS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    _tessaly_common(${name})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${TESSALY_RUNTIME_DIR}
        BUILD_RPATH "$ORIGIN"
        INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${name} LIBRARY DESTINATION ${TESSALY_INSTALL_DIR})
endfunction()

# tessaly_add_plugin(KIND Name [FOLDER sub-folder] SOURCES ... [LIBS ...]); KIND is RENDERER,
# TOOL, FORMAT or PLUGIN and decides the folder the core looks in; FOLDER puts the plug-in into
# a sub-folder of it (a sub-menu of the plug-in menu).
function(tessaly_add_plugin kind name)
    cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;LIBS" ${ARGN})
    set(folders RENDERER Renderers TOOL Tools FORMAT FileFormatPlugins PLUGIN Plugins)
    list(FIND folders ${kind} index)
    if(index LESS 0)
        message(FATAL_ERROR "Unknown plug-in kind ${kind}")
    endif()
    math(EXPR index "${index} + 1")
    list(GET folders ${index} folder)
    set(rpath "$ORIGIN/..")
    if(ARG_FOLDER)
        set(folder ${folder}/${ARG_FOLDER})
        set(rpath "$ORIGIN/../..")
    endif()
    add_library(${name} MODULE ${ARG_SOURCES})
    generate_export_header(${name})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                               ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    _tessaly_common(${name})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${TESSALY_RUNTIME_DIR}/${folder}
        BUILD_RPATH "${rpath}"
        INSTALL_RPATH "${rpath}")
    install(TARGETS ${name} LIBRARY DESTINATION ${TESSALY_INSTALL_DIR}/${folder})
endfunction()

# tessaly_add_program(name SOURCES ... [LIBS ...]): an executable of the runnable tree.
function(tessaly_add_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    _tessaly_common(${name})
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${TESSALY_RUNTIME_DIR}
        BUILD_RPATH "$ORIGIN"
        INSTALL_RPATH "$ORIGIN/../${TESSALY_INSTALL_DIR}")
    install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()
