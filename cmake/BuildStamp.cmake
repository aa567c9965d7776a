# Writes OUT, the build's date and time for the About box as the compiler's
# __DATE__ and __TIME__ spell them ("May  6 1998", "04:20:44", UTC): from
# SOURCE_DATE_EPOCH when set, else with FROM_COMMIT (the release build) from
# the time of the last commit of ROOT, so that two builds of one commit are
# alike to the byte. Otherwise (a development build) OUT names no date and
# the compiler's own holds. OUT is rewritten only when its text changes.
# cmake -DOUT=file -DROOT=folder [-DFROM_COMMIT=ON] -P BuildStamp.cmake
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND FROM_COMMIT)
  execute_process(COMMAND git -C ${ROOT} log -1 --format=%ct
    OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc ERROR_QUIET)
  if(_rc EQUAL 0 AND _epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${_epoch})
  endif()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: $ENV{SOURCE_DATE_EPOCH}")
  endif()
  # string(TIMESTAMP) takes SOURCE_DATE_EPOCH instead of the time of day.
  string(TIMESTAMP _month "%b" UTC)
  string(TIMESTAMP _day "%d" UTC)
  string(TIMESTAMP _year "%Y" UTC)
  string(TIMESTAMP _time "%H:%M:%S" UTC)
  string(REGEX REPLACE "^0" " " _day "${_day}")
  set(_text "#define HALVO_BUILD_DATE \"${_month} ${_day} ${_year}\"\n#define HALVO_BUILD_TIME \"${_time}\"\n")
else()
  set(_text "// No fixed build date: the compiler's own date and time.\n")
endif()
set(_text "// Written by cmake/BuildStamp.cmake.\n#pragma once\n${_text}")
if(EXISTS ${OUT})
  file(READ ${OUT} _old)
endif()
if(NOT "${_old}" STREQUAL "${_text}")
  file(WRITE ${OUT} "${_text}")
endif()
