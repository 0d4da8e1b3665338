# Collects the sources of one directory tree. New files are picked up at the
# next build (CONFIGURE_DEPENDS), so adding a class needs no CMake edit.
function(velqor_collect_sources out dir)
  file(GLOB_RECURSE _found CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.h")
  list(SORT _found)
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

function(velqor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
