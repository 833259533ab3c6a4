# What a cross build cannot take from the host's packages. GoogleTest is built from the sources
# that libgtest-dev ships; the header-only JSON library is offered from a copy of its headers,
# because the host's /usr/include must not reach the cross compiler.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(DISCPLAN_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross/include)
file(COPY /usr/include/nlohmann DESTINATION ${DISCPLAN_CROSS_INCLUDE})
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config.cmake
     "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
     "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
     "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES\n"
     "    INTERFACE_INCLUDE_DIRECTORIES ${DISCPLAN_CROSS_INCLUDE})\n"
     "endif()\n")
file(COPY /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake
     DESTINATION ${CMAKE_BINARY_DIR}/cross)
file(RENAME ${CMAKE_BINARY_DIR}/cross/nlohmann_jsonConfigVersion.cmake
     ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config-version.cmake)
