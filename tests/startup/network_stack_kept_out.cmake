# cmake -DPROGRAM=<client> -DMODULE=<network module> -P network_stack_kept_out.cmake
# Fails when the client loads Qt Network at start, or when the module does not
# (a check that would pass for any name it never finds is worth nothing).
function(libraries_of file out)
  file(GET_RUNTIME_DEPENDENCIES
       EXECUTABLES ${file}
       RESOLVED_DEPENDENCIES_VAR resolved
       UNRESOLVED_DEPENDENCIES_VAR unresolved)
  if(unresolved)
    message(FATAL_ERROR "${file}: cannot find ${unresolved}")
  endif()
  set(${out} "${resolved}" PARENT_SCOPE)
endfunction()

libraries_of("${MODULE}" module_libraries)
list(FILTER module_libraries INCLUDE REGEX "libQt6Network")
if(NOT module_libraries)
  message(FATAL_ERROR "the network module does not load Qt Network: the check below would see nothing")
endif()

libraries_of("${PROGRAM}" program_libraries)
list(FILTER program_libraries INCLUDE REGEX "libQt6(Network|WebSockets)|libQCoro6(Network|WebSockets)")
if(program_libraries)
  message(FATAL_ERROR "the client loads the network stack at start: ${program_libraries}")
endif()
message(STATUS "the client starts without the network stack")
