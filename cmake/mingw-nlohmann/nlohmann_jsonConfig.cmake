# Debian's nlohmann-json for the Windows cross build. Its own package target puts /usr/include on
# the include path, which would place glibc's headers ahead of mingw's; this one offers a folder
# that holds nothing but a link to the nlohmann/ headers.
find_path(quindo_nlohmann_include nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT quindo_nlohmann_include)
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE "nlohmann/json.hpp is not in /usr/include (nlohmann-json3-dev)")
  return()
endif()
set(quindo_nlohmann_only ${CMAKE_BINARY_DIR}/nlohmann-only)
if(NOT EXISTS ${quindo_nlohmann_only}/nlohmann)
  file(MAKE_DIRECTORY ${quindo_nlohmann_only})
  file(CREATE_LINK ${quindo_nlohmann_include}/nlohmann ${quindo_nlohmann_only}/nlohmann SYMBOLIC)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES ${quindo_nlohmann_only})
endif()
