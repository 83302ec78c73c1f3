# zandrel_test(NAME name SOURCES a.cpp ... LIBS lib ... LABELS label ...)
# One gtest binary per test area, run by CTest as one test; labels name the
# layer it tests (core, ui).
function(zandrel_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  zandrel_shared_pch(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zandrel_test_main GTest::gtest GTest::gmock zandrel_warnings)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
