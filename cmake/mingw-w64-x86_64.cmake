# Cross-builds the Windows x64 program and its tests with Debian's mingw-w64 (the -posix thread
# model, which has std::mutex and std::thread); CTest runs the results through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(quindo_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${quindo_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${quindo_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${quindo_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${quindo_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only -static leaves out libwinpthread-1.dll; the program and every test then import system
# DLLs alone and run from any folder.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests (and GoogleTest's discovery of them) run under Wine in the project's private prefix,
# through scripts/wine-test-run (scripts/wine-run, again only when Wine itself failed).
get_filename_component(quindo_wine_test_run ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test-run
                       ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${quindo_wine_test_run})
