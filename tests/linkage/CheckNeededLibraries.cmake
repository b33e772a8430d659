# Fails when PROGRAM records a shared library that a program which only parses must not load:
# each costs start-up time (loading, relocation, its own initialisers) before the first byte.
# cmake -DPROGRAM=<file> -DOBJDUMP=<objdump> -P CheckNeededLibraries.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "NEEDED[ \t]+[^\n]+" needed "${headers}")
string(REPLACE "NEEDED" "" needed "${needed}")
string(REGEX REPLACE "[ \t]+" "" needed "${needed}")
if(NOT needed MATCHES "libQt6Core")
  message(FATAL_ERROR "no libQt6Core among the recorded libraries (${needed}): the headers were not read")
endif()
foreach(forbidden libQt6Gui libQt6Widgets libQt6Network libQt6PrintSupport libQt6WebEngine libxslt libexslt)
  if(needed MATCHES "${forbidden}")
    message(FATAL_ERROR "the parse-only program records ${forbidden}: ${needed}")
  endif()
endforeach()
message(STATUS "recorded: ${needed}")
