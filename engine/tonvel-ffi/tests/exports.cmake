# Run by CTest: the shared library's dynamic symbol table holds every
# function declared in tonvel.h and nothing but tonvel_ functions.
#   cmake -DLIBRARY=<libtonvel.so> -DHEADER=<tonvel.h> -P exports.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
  # "<address> <type> <name>"
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  if(NOT name MATCHES "^tonvel_")
    message(SEND_ERROR "libtonvel exports ${name}")
  endif()
  list(APPEND exported ${name})
endforeach()

file(READ ${HEADER} header)
string(REGEX MATCHALL "tonvel_[a-z0-9_]+\\(" declared "${header}")
list(LENGTH declared count)
if(count EQUAL 0)
  message(FATAL_ERROR "no function found in ${HEADER}")
endif()
foreach(function IN LISTS declared)
  string(REPLACE "(" "" function "${function}")
  if(NOT function IN_LIST exported)
    message(SEND_ERROR "libtonvel does not export ${function}")
  endif()
endforeach()
