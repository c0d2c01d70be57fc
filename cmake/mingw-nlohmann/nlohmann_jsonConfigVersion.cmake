# The version of the nlohmann-json headers in /usr/include, read from the headers themselves.
set(PACKAGE_VERSION_COMPATIBLE FALSE)
set(quindo_nlohmann_header /usr/include/nlohmann/detail/abi_macros.hpp)
if(NOT EXISTS ${quindo_nlohmann_header})
  set(quindo_nlohmann_header /usr/include/nlohmann/json.hpp)
endif()
if(EXISTS ${quindo_nlohmann_header})
  file(STRINGS ${quindo_nlohmann_header} quindo_nlohmann_lines
       REGEX "#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) [0-9]+")
  foreach(part MAJOR MINOR PATCH)
    string(REGEX REPLACE ".*NLOHMANN_JSON_VERSION_${part} ([0-9]+).*" "\\1" quindo_nlohmann_${part}
           "${quindo_nlohmann_lines}")
  endforeach()
  set(PACKAGE_VERSION "${quindo_nlohmann_MAJOR}.${quindo_nlohmann_MINOR}.${quindo_nlohmann_PATCH}")
  if(PACKAGE_FIND_VERSION_MAJOR EQUAL quindo_nlohmann_MAJOR AND
     NOT PACKAGE_VERSION VERSION_LESS PACKAGE_FIND_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
  endif()
  if(PACKAGE_VERSION VERSION_EQUAL PACKAGE_FIND_VERSION)
    set(PACKAGE_VERSION_EXACT TRUE)
  endif()
endif()
