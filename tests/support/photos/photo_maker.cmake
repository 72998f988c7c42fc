# The photo maker, make_photos <set> <folder> (photo_sets.h), as the tests' build, the fuzzers'
# build and the benchmark's build all make it.
get_filename_component(photo_maker_root "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
add_executable(make_photos
  ${CMAKE_CURRENT_LIST_DIR}/make_photos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/photo_sets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seed_photos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bench_photos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_photos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixtures.cpp)
# The fixtures reach the library through the program's header of release-line differences.
target_include_directories(make_photos PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${photo_maker_root}/src)
target_compile_definitions(make_photos PRIVATE TEST_DATA_DIR="${photo_maker_root}/tests/data")
target_link_libraries(make_photos PRIVATE PkgConfig::EXIV2)
