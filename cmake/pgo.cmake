# Profile-guided optimisation of the Release core (GCC). An instrumented copy
# of the core and the tool is built beside the real one and plays
# `brennik-tool bench`; the real core is then compiled with the branch and
# call counts it recorded. The build does all of it: a changed source is
# rebuilt in the copy, the bench runs again and the changed object is
# compiled against the new counts.
include(CheckCXXCompilerFlag)
# Both builds name their profile files by the object's path below their own
# object directory, so that the real core finds the copy's counts.
check_cxx_compiler_flag(-fprofile-prefix-path=${CMAKE_BINARY_DIR} BRENNIK_HAS_PROFILE_PREFIX_PATH)
if(NOT BRENNIK_HAS_PROFILE_PREFIX_PATH)
  message(STATUS "Profile-guided optimisation needs GCC 11 or later; building without it")
  return()
endif()

set(PGO_DIR ${CMAKE_BINARY_DIR}/pgo)
set(PGO_DATA ${PGO_DIR}/profile)
set(PGO_STAMP ${PGO_DIR}/bench.done)
set(PGO_OBJECTS ${CMAKE_BINARY_DIR}/CMakeFiles)

# The copy is built layer by layer like the real core, each layer against
# the same include root, so that every header has the same path in both.
set(training_below)
foreach(layer ${BRENNIK_LAYERS})
  get_target_property(sources ${layer} SOURCES)
  get_target_property(roots ${layer} INCLUDE_DIRECTORIES)
  add_library(${layer}-training STATIC EXCLUDE_FROM_ALL ${sources})
  target_include_directories(${layer}-training PRIVATE ${roots})
  target_compile_options(${layer}-training PUBLIC -Wall -Wextra)
  target_compile_definitions(${layer}-training PUBLIC BRENNIK_VERSION="${PROJECT_VERSION}")
  target_compile_options(${layer}-training PRIVATE -fprofile-generate=${PGO_DATA} -fprofile-update=single
                         -fprofile-prefix-path=${PGO_OBJECTS}/${layer}-training.dir)
  target_link_libraries(${layer}-training PUBLIC ${training_below})
  # The counts come from the optimiser's view before inlining; the copy
  # needs no link-time optimisation.
  set_target_properties(${layer}-training PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE OFF)
  set(training_below ${layer}-training)
endforeach()
target_include_directories(${training_below} PUBLIC ${CMAKE_SOURCE_DIR}/src)
add_executable(brennik-tool-training EXCLUDE_FROM_ALL ${TOOL_SOURCES})
target_include_directories(brennik-tool-training PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(brennik-tool-training PRIVATE ${training_below})
target_link_options(brennik-tool-training PRIVATE -fprofile-generate=${PGO_DATA})
set_target_properties(brennik-tool-training PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE OFF)

add_custom_command(OUTPUT ${PGO_STAMP}
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:brennik-tool-training> -DDEPTH=${BRENNIK_PGO_BENCH_DEPTH}
          -DDATA=${PGO_DATA} -DRUN=${PGO_DIR}/run -DSTAMP=${PGO_STAMP} -P ${CMAKE_SOURCE_DIR}/cmake/pgo-train.cmake
  DEPENDS brennik-tool-training ${CMAKE_SOURCE_DIR}/cmake/pgo-train.cmake
  COMMENT "Training the profile-guided build: brennik-tool bench ${BRENNIK_PGO_BENCH_DEPTH}"
  VERBATIM)
add_custom_target(brennik-pgo-training DEPENDS ${PGO_STAMP})
# -fprofile-correction: the counters of the single-threaded run are exact,
# but it costs nothing to tolerate rounding; -Wno-missing-profile: sources
# the bench never enters (the book builder, the protocol) have no counts.
# Each layer's objects stand below its own object directory, as the copy's
# stand below the copy's.
foreach(layer ${BRENNIK_LAYERS})
  add_dependencies(${layer} brennik-pgo-training)
  target_compile_options(${layer} PRIVATE -fprofile-use=${PGO_DATA} -fprofile-correction -Wno-missing-profile
                         -fprofile-prefix-path=${PGO_OBJECTS}/${layer}.dir)
endforeach()
