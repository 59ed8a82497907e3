# The default brennik.ini for a package, written by the engine itself so
# that the text exists only in the engine's code: the engine is started
# once in an empty folder, where it writes the file and ends.
#   cmake -DENGINE=<native brennik> -DOUTPUT=<file> [-DNEWLINE=CRLF] -P default-ini.cmake
if(NOT ENGINE OR NOT OUTPUT)
  message(FATAL_ERROR "default-ini.cmake needs ENGINE and OUTPUT")
endif()
get_filename_component(work "${OUTPUT}.work" ABSOLUTE)
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
execute_process(COMMAND "${ENGINE}" WORKING_DIRECTORY "${work}" INPUT_FILE /dev/null
                OUTPUT_VARIABLE said RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT said MATCHES "NEW FILE WRITTEN" OR NOT EXISTS "${work}/brennik.ini")
  message(FATAL_ERROR "${ENGINE} wrote no default brennik.ini in ${work} (status ${status}): ${said}")
endif()
# The Windows engine writes its files with CR LF line ends; the file in the
# Windows package is the same text with the same line ends.
file(READ "${work}/brennik.ini" text)
if(NEWLINE STREQUAL "CRLF")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE "${OUTPUT}" "${text}")
file(REMOVE_RECURSE "${work}")
