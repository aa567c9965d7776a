# cmake/BuildStamp.cmake: SOURCE_DATE_EPOCH's date spelled as __DATE__ and
# __TIME__ spell it (a day below 10 padded with a space, UTC); without it and
# outside a release build no date at all, so the compiler's holds.
# cmake -DROOT=source -DWORK=folder -P build_stamp_test.cmake
set(out ${WORK}/build_stamp_test.h)
function(stamp)
  file(REMOVE ${out})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN}
    ${CMAKE_COMMAND} -DOUT=${out} -DROOT=${ROOT} -P ${ROOT}/cmake/BuildStamp.cmake
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "BuildStamp.cmake failed (${ARGN})")
  endif()
  file(READ ${out} text)
  set(text "${text}" PARENT_SCOPE)
endfunction()

stamp(SOURCE_DATE_EPOCH=894428444)
if(NOT text MATCHES "#define HALVO_BUILD_DATE \"May  6 1998\"\n#define HALVO_BUILD_TIME \"04:20:44\"\n")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH=894428444 gave:\n${text}")
endif()
stamp(SOURCE_DATE_EPOCH=1700000000)
if(NOT text MATCHES "\"Nov 14 2023\"\n.*\"22:13:20\"")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH=1700000000 gave:\n${text}")
endif()
stamp(--unset=SOURCE_DATE_EPOCH)
if(text MATCHES "HALVO_BUILD_DATE")
  message(FATAL_ERROR "a development build without SOURCE_DATE_EPOCH got a fixed date:\n${text}")
endif()
file(REMOVE ${out})
