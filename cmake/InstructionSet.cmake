# The x86-64 level the Release build compiles for: by default the highest of x86-64-v2 and -v3 that
# the building machine runs (./play and ./test build where they run), else the compiler's baseline.
# AVX2's three-operand forms and wider moves take about a tenth of the instructions off a battle
# step. The floats stay the same on every level: contraction into fused multiply-adds is off
# everywhere (a C file's GNU default would allow it) and nothing uses fast-math.
# -DBRAWLBOX_ARCH=<level> picks one (x86-64 is the baseline).
add_compile_options(-ffp-contract=off)

set(BRAWLBOX_ARCH "" CACHE STRING "x86-64 level to compile for (x86-64, x86-64-v2, x86-64-v3); empty: the machine's, for Release")
set(arch "${BRAWLBOX_ARCH}")
if(NOT arch AND CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/brawlbox_arch.c)
  file(WRITE ${probe} [[
#include <stdio.h>
int main(void) {
    __builtin_cpu_init();
    puts(__builtin_cpu_supports("x86-64-v3") ? "x86-64-v3" : __builtin_cpu_supports("x86-64-v2") ? "x86-64-v2" : "x86-64");
    return 0;
}
]])
  try_run(run_result compile_result ${CMAKE_BINARY_DIR}/CMakeFiles/brawlbox_arch ${probe}
    RUN_OUTPUT_VARIABLE arch)
  string(STRIP "${arch}" arch)
  if(NOT compile_result OR NOT run_result EQUAL 0)
    set(arch "")
  endif()
  message(STATUS "Instruction set: ${arch} (this machine's)")
endif()
if(arch)
  add_compile_options(-march=${arch})
endif()
