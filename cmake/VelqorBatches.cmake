# Compile batches and job pools.
#
# Sources compile in batches (one compiler run for several files) when
# CMAKE_UNITY_BUILD is on, as the presets set it. CMake's own batch files
# include every source by its absolute path, so their text differs from one
# clone to the next and the compiler cache can serve another clone only in
# its slower preprocessed mode, and not dependably. The batch files written
# here name each source by its path below the source root (found through an
# include directory added last) or, for generated sources, by its path
# relative to the batch file: a second clone of the same commit, built with
# the same preset, compiles text that is the same byte for byte, and ccache's
# direct mode (with CCACHE_BASEDIR set, scripts/ccache-env.sh) serves it.
#
# Every compile and link of our targets also runs in a Ninja job pool sized
# from the machine's memory as well as its cores, so that a build with many
# cores and little memory does not have its compiler killed.

# Memory one compile job may take at most, in MiB: a batch of test sources
# peaks near 2.5 GiB.
set(VELQOR_COMPILE_JOB_MIB 3072 CACHE STRING "Memory budget of one compile job (MiB), which sizes the job pools")
set(VELQOR_LINK_JOB_MIB 2048 CACHE STRING "Memory budget of one link job (MiB), which sizes the link pool")

# The memory this build may use, in MiB: the machine's, or less where the
# process runs under a control group with a memory limit (systemd-run -p
# MemoryMax=..., a container).
function(velqor_available_memory_mib out)
  cmake_host_system_information(RESULT _total QUERY TOTAL_PHYSICAL_MEMORY)
  set(_limit "${_total}")
  if(EXISTS "/proc/self/cgroup")
    file(STRINGS "/proc/self/cgroup" _lines)
    foreach(_line IN LISTS _lines)
      # cgroup v2: "0::/path"; v1 memory controller: "N:memory:/path".
      if(_line MATCHES "^0::(.*)$")
        set(_path "${CMAKE_MATCH_1}")
        set(_root "/sys/fs/cgroup")
        set(_file "memory.max")
      elseif(_line MATCHES "^[0-9]+:([^:]*,)?memory(,[^:]*)?:(.*)$")
        set(_path "${CMAKE_MATCH_3}")
        set(_root "/sys/fs/cgroup/memory")
        set(_file "memory.limit_in_bytes")
      else()
        continue()
      endif()
      # The tightest limit on the way from this group up to the root.
      while(TRUE)
        if(EXISTS "${_root}${_path}/${_file}")
          file(READ "${_root}${_path}/${_file}" _value)
          string(STRIP "${_value}" _value)
          if(_value MATCHES "^[0-9]+$")
            # Byte counts beyond CMake's integer range mean "no limit" anyway.
            string(LENGTH "${_value}" _digits)
            if(_digits LESS 16)
              math(EXPR _mib "${_value} / 1048576")
              if(_mib LESS _limit)
                set(_limit "${_mib}")
              endif()
            endif()
          endif()
        endif()
        if(_path STREQUAL "/" OR _path STREQUAL "")
          break()
        endif()
        get_filename_component(_path "${_path}" DIRECTORY)
      endwhile()
    endforeach()
  endif()
  set(${out} "${_limit}" PARENT_SCOPE)
endfunction()

function(velqor_define_job_pools)
  cmake_host_system_information(RESULT _cores QUERY NUMBER_OF_LOGICAL_CORES)
  velqor_available_memory_mib(_memory)
  math(EXPR _compile "${_memory} / ${VELQOR_COMPILE_JOB_MIB}")
  math(EXPR _link "${_memory} / ${VELQOR_LINK_JOB_MIB}")
  foreach(_pool _compile _link)
    if(${_pool} GREATER _cores)
      set(${_pool} "${_cores}")
    endif()
    if(${_pool} LESS 1)
      set(${_pool} 1)
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY JOB_POOLS "velqor_compile=${_compile}" "velqor_link=${_link}")
  message(STATUS "Job pools: ${_compile} compile and ${_link} link jobs at once (${_cores} cores, ${_memory} MiB)")
endfunction()

# Every build-system target of a directory and the directories below it.
function(velqor_targets_below dir out)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    velqor_targets_below("${_subdir}" _below)
    list(APPEND _targets ${_below})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Replaces CMake's batching of one target by batch files that include their
# sources by relative paths.
function(velqor_batch_target target)
  get_target_property(_unity ${target} UNITY_BUILD)
  if(NOT _unity)
    return()
  endif()
  get_target_property(_size ${target} UNITY_BUILD_BATCH_SIZE)
  if(NOT _size)
    set(_size 8)
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  get_target_property(_binary_dir ${target} BINARY_DIR)
  set(_batch_dir "${_binary_dir}/${target}_batches")

  set(_batched)
  foreach(_source IN LISTS _sources)
    if(_source MATCHES "^\\$<")
      continue()
    endif()
    if(NOT _source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    if(IS_ABSOLUTE "${_source}")
      set(_path "${_source}")
    elseif(EXISTS "${_source_dir}/${_source}")
      set(_path "${_source_dir}/${_source}")
    else()
      set(_path "${_binary_dir}/${_source}")
    endif()
    # What CMake's batching leaves out, this leaves out too.
    set(_alone FALSE)
    foreach(_property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS
                      COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(_value "${_path}" TARGET_DIRECTORY ${target} ${_property})
      if(_value AND NOT _value STREQUAL "NOTFOUND")
        set(_alone TRUE)
      endif()
    endforeach()
    get_source_file_property(_language "${_path}" TARGET_DIRECTORY ${target} LANGUAGE)
    if(_language AND NOT _language STREQUAL "NOTFOUND" AND NOT _language STREQUAL "CXX")
      set(_alone TRUE)
    endif()
    if(NOT _alone)
      list(APPEND _batched "${_path}")
    endif()
  endforeach()

  set(_batch_files)
  set(_index 0)
  set(_count 0)
  set(_content "")
  list(LENGTH _batched _total)
  set(_seen 0)
  foreach(_entry IN LISTS _batched)
    set(_path "${_entry}")
    string(FIND "${_path}" "${CMAKE_BINARY_DIR}/" _in_build_tree)
    file(RELATIVE_PATH _relative "${PROJECT_SOURCE_DIR}" "${_path}")
    if(_in_build_tree EQUAL 0 OR _relative MATCHES "^[.][.]/")
      file(RELATIVE_PATH _relative "${_batch_dir}" "${_path}")
    endif()
    string(APPEND _content "#include \"${_relative}\"\n")
    set_source_files_properties("${_path}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR _count "${_count} + 1")
    math(EXPR _seen "${_seen} + 1")
    if(_count EQUAL _size OR _seen EQUAL _total)
      set(_file "${_batch_dir}/batch_${_index}.cpp")
      # Rewritten only when its text changes, so an unchanged batch is not rebuilt.
      file(CONFIGURE OUTPUT "${_file}" CONTENT "/* One compile of these sources. */\n${_content}" @ONLY)
      list(APPEND _batch_files "${_file}")
      math(EXPR _index "${_index} + 1")
      set(_count 0)
      set(_content "")
    endif()
  endforeach()
  if(_batch_files)
    target_sources(${target} PRIVATE ${_batch_files})
    target_include_directories(${target} AFTER PRIVATE "${PROJECT_SOURCE_DIR}")
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
endfunction()

# Runs once every directory has added its targets (Qt's own deferred steps
# included): batches and pools for every target of the project.
function(velqor_finish_targets)
  velqor_targets_below("${PROJECT_SOURCE_DIR}" _targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(_imported ${_target} IMPORTED)
    if(_imported)
      continue()
    endif()
    velqor_batch_target(${_target})
    set_target_properties(${_target} PROPERTIES JOB_POOL_COMPILE velqor_compile JOB_POOL_LINK velqor_link)
  endforeach()
endfunction()
