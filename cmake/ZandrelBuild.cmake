# Build speed, so that a clean CI run on two cores stays short:
# one precompiled header shared by every target, sources compiled in unity
# batches, and a fast linker when the machine has one.
option(ZANDREL_UNITY "Compile each target's sources in unity batches" ON)
set(ZANDREL_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

# QtTest stays out: its headers test the QT_*_LIB macros, which differ
# between targets and would make the shared header unusable for some.
add_library(zandrel_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/zandrel_pch.cpp)
target_link_libraries(zandrel_pch PRIVATE
  Qt6::Core Qt6::Gui Qt6::Network Qt6::WebSockets Qt6::Widgets Qt6::Svg Qt6::Sql Qt6::HttpServer
  QCoro6::Core QCoro6::Network QCoro6::WebSockets GTest::gtest GTest::gmock)
target_precompile_headers(zandrel_pch PRIVATE
  <QtCore/QtCore> <QtNetwork/QtNetwork> <QtWidgets/QtWidgets> <QtWebSockets/QtWebSockets>
  <QtSql/QtSql> <QtHttpServer/QtHttpServer> <QCoroTask> <QCoroNetwork>
  <gtest/gtest.h> <gmock/gmock.h>
  <vector> <memory> <functional> <optional>)

# g++ uses a precompiled header only where every macro defined on the command
# line when it was made is defined again: each target gets the whole set.
set(ZANDREL_PCH_DEFINITIONS QT_CORE_LIB QT_GUI_LIB QT_NETWORK_LIB QT_WEBSOCKETS_LIB QT_WIDGETS_LIB
    QT_SVG_LIB QT_SQL_LIB QT_HTTPSERVER_LIB GTEST_HAS_PTHREAD=1)

# zandrel_shared_pch(target): compile with the shared header.
function(zandrel_shared_pch target)
  target_precompile_headers(${target} REUSE_FROM zandrel_pch)
  target_compile_definitions(${target} PRIVATE ${ZANDREL_PCH_DEFINITIONS})
endfunction()

# zandrel_speed_up(target): the shared header and unity batches, for the
# libraries. A batch holds up to ZANDREL_UNITY_BATCH files of one folder, so
# file-local names only meet those of the same area, and a file added in one
# folder leaves every other folder's batches as they were. Test binaries have
# few sources, each with its own file-local helpers: shared header only.
function(zandrel_speed_up target)
  zandrel_shared_pch(${target})
  if(NOT ZANDREL_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A .cpp included into a batch counts as a header to g++, which then warns
    # about coroutine frames holding file-local types.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(folder "${src}" DIRECTORY BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH folder "${CMAKE_CURRENT_SOURCE_DIR}" "${folder}")
    string(MAKE_C_IDENTIFIER "${target}_${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${ZANDREL_UNITY_BATCH}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties("${src}" PROPERTIES UNITY_GROUP "${key}_${batch}")
  endforeach()
endfunction()

include(CheckLinkerFlag)
foreach(linker mold lld)
  check_linker_flag(CXX "-fuse-ld=${linker}" ZANDREL_HAS_${linker})
  if(ZANDREL_HAS_${linker})
    add_link_options("-fuse-ld=${linker}")
    # GNU ld keeps start-up code (static initialisers, main) together in
    # .text.startup; these two would spread it over the whole program, one page
    # fault per initialiser when the program starts.
    add_link_options("LINKER:-z,keep-text-section-prefix")
    break()
  endif()
endforeach()
