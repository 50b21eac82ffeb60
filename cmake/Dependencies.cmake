# Every library comes from a Debian package (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Debian ships Recast/Detour without pkg-config or CMake files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOURCROWD_LIB DetourCrowd REQUIRED)
add_library(farm_recast INTERFACE)
target_include_directories(farm_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(farm_recast INTERFACE ${DETOURCROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(farm_tweeny INTERFACE)
target_include_directories(farm_tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})

if(FARM_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(FARM_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
