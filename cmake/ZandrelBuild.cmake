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
# libraries. Test binaries have few sources, each with its own file-local
# helpers, so they get the shared header only.
function(zandrel_speed_up target)
  zandrel_shared_pch(${target})
  if(ZANDREL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${ZANDREL_UNITY_BATCH})
  endif()
endfunction()

include(CheckLinkerFlag)
foreach(linker mold lld)
  check_linker_flag(CXX "-fuse-ld=${linker}" ZANDREL_HAS_${linker})
  if(ZANDREL_HAS_${linker})
    add_link_options("-fuse-ld=${linker}")
    break()
  endif()
endforeach()
